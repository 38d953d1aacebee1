// Drawing the surface into a frame buffer: which triangles each mode hands
// to the buffer, shown by the pixels they leave.
#include <gtest/gtest.h>

#include "render/RVBuffer.h"
#include "surface/RVParser.h"

#include <Rect.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>;
using Operation = void (RVBuffer::*)(RVTriangle&);

const BRect kBounds(0, 0, 255, 255);
const float kScale = 100;


Pixels
snapshot(const RVBuffer& buffer)
{
	const std::uint32_t* words = static_cast<const std::uint32_t*>(buffer.Bits());
	return Pixels(words, words + buffer.BitsLength() / 4);
}


bool
is_black(const Pixels& pixels)
{
	for (std::uint32_t word : pixels) {
		if (word != 0)
			return false;
	}
	return true;
}


class SurfaceDraw : public testing::Test
{
protected:
	SurfaceDraw() : buffer(kBounds, kScale), surface("", &buffer, 2) { Create(&surface, 1); }

	// Gives every triangle a colour of its own, so that a wire or a dot
	// shows which triangle drew it.
	void ColourEach()
	{
		for (int i = 0; i < surface.count; i++)
			SetColor(surface.triangles[i].color, 40 + i, 255 - i, i * 7);
	}

	Pixels Drawn(int mode)
	{
		buffer.Clear();
		surface.SetMode(mode);
		surface.Draw();
		buffer.MakeReady();
		return snapshot(buffer);
	}

	// The picture of the given triangles drawn one by one, in index order,
	// with the buffer operation, leaving out the triangle `skipped`.
	Pixels Expected(Operation operation, const std::vector<int>& indices, int skipped = -1)
	{
		RVBuffer other(kBounds, kScale);
		for (int i : indices) {
			if (i != skipped)
				(other.*operation)(surface.triangles[i]);
		}
		other.MakeReady();
		return snapshot(other);
	}

	std::vector<int> All() const
	{
		std::vector<int> indices(surface.count);
		for (int i = 0; i < surface.count; i++)
			indices[i] = i;
		return indices;
	}

	RVBuffer buffer;
	Vozo surface;
};

} // namespace


TEST_F(SurfaceDraw, TiltedFlatMeshDrawsEveryTriangleInModesOneAndTwo)
{
	ColourEach();
	surface.Roteer(-15, 10, 0);
	const std::vector<int> all = All();
	ASSERT_EQ(all.size(), 200u);

	struct Case
	{
		int mode;
		Operation operation;
	};
	const Case cases[] = {{1, &RVBuffer::DrawWire}, {2, &RVBuffer::DrawFlat}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.mode);
		const Pixels drawn = Drawn(c.mode);
		ASSERT_FALSE(is_black(drawn));
		EXPECT_EQ(drawn, Expected(c.operation, all));
		// Each triangle leaves a mark of its own: without it the picture differs.
		for (int skipped = 0; skipped < surface.count; skipped++)
			EXPECT_NE(drawn, Expected(c.operation, all, skipped)) << "triangle " << skipped;
	}
}


TEST_F(SurfaceDraw, ModeZeroDrawsTheCornersOfEveryTriangle)
{
	ColourEach();
	surface.Roteer(-15, 10, 0);
	const Pixels front = Drawn(0);
	ASSERT_FALSE(is_black(front));
	EXPECT_EQ(front, Expected(&RVBuffer::DrawDot, All()));

	// Dots do not look at the normal.
	surface.Roteer(180, 0, 0);
	const Pixels back = Drawn(0);
	ASSERT_FALSE(is_black(back));
	EXPECT_EQ(back, Expected(&RVBuffer::DrawDot, All()));
}


TEST_F(SurfaceDraw, MeshTurnedAwayDrawsNothingInModesOneToThree)
{
	surface.Roteer(180, 0, 0);
	for (int mode : {1, 2, 3}) {
		EXPECT_TRUE(is_black(Drawn(mode))) << mode;
		EXPECT_EQ(buffer.drawingView, nullptr) << mode;
	}
}


TEST_F(SurfaceDraw, FrontFacingMeansNormalZAtMostZero)
{
	ColourEach();
	surface.Roteer(180, 0, 0);
	surface.triangles[3].normal.z = -0.0f;
	surface.triangles[4].normal = RVVertex(0, 0, 0);
	surface.triangles[5].normal.z = std::numeric_limits<float>::quiet_NaN();
	surface.triangles[6].normal.z = 0.0f;
	surface.triangles[7].normal.z = -1e-30f;
	EXPECT_EQ(Drawn(1), Expected(&RVBuffer::DrawWire, {3, 4, 6, 7}));
}


TEST_F(SurfaceDraw, ModeThreeChangesNoPixel)
{
	surface.Roteer(-15, 10, 0);
	surface.SetMode(2);
	surface.Draw();
	buffer.MakeReady();
	const Pixels before = snapshot(buffer);
	ASSERT_FALSE(is_black(before));

	surface.SetMode(3);
	surface.Draw();
	buffer.MakeReady();
	EXPECT_EQ(snapshot(buffer), before);
	EXPECT_EQ(buffer.drawingView, nullptr);
}


TEST_F(SurfaceDraw, EmptyMeshDrawsNothing)
{
	Create(&surface, 0);
	for (int mode : {0, 1, 2, 3})
		EXPECT_TRUE(is_black(Drawn(mode))) << mode;
}
