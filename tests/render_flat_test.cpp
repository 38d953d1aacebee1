// RVBuffer::DrawFlat and MakeReady: the shade, the filled corners, and a
// fill that goes through no view of the platform's.
#include <gtest/gtest.h>

#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "render/RVBuffer.h"
#include "tests/support/reference_filler.h"

#include <BitmapPrivate.h>

#include <cmath>
#include <cstring>
#include <memory>


using BPrivate::BitmapPrivate;


namespace {

constexpr rgb_color kWhite = {255, 255, 255, 255};


uint32
pixel_at(RVBuffer& buffer, int column, int row)
{
	return static_cast<uint32*>(buffer.Bits())[row * (buffer.BytesPerRow() / 4) + column];
}


// A triangle over the centre of a 640 x 480 buffer of scale 240, with the
// given normal in place of the computed one.
RVTriangle
centre_triangle(rgb_color color, RVVertex normal)
{
	RVTriangle triangle(
		RVVertex(-0.5f, -0.5f, 0), RVVertex(0.5f, -0.5f, 0), RVVertex(0, 0.5f, 0), color);
	triangle.normal = normal;
	return triangle;
}

} // namespace


TEST(RenderFlat, ShadesTheColourByTheNormalsAngleToTheLight)
{
	// The light direction, (1.5, 0.5, -2) made unit length.
	RVVertex light;
	light.Normalize(RVVertex(1.5f, 0.5f, -2.0f));
	RVVertex away = light;
	away.Inverse();

	struct Case
	{
		RVVertex normal;
		rgb_color color;
		rgb_color shaded;
	};
	const Case cases[] = {
		{RVVertex(0, 0, -1), kWhite, {149, 149, 149, 255}},
		{RVVertex(0, 0, 1), kWhite, {149, 149, 149, 255}},
		{RVVertex(1, 0, 0), kWhite, {121, 121, 121, 255}},
		{RVVertex(0, 1, 0), kWhite, {121, 121, 121, 255}},
		{light, kWhite, kWhite},
		{away, kWhite, kWhite},
		{RVVertex(0, 0, 0), kWhite, kWhite},
		{RVVertex(0, 0, -1), {200, 100, 50, 255}, {117, 58, 29, 255}},
		// Alpha takes no part in the pixel.
		{RVVertex(0, 0, 0), {10, 20, 30, 40}, {10, 20, 30, 40}},
		{RVVertex(0, 0, -1), {0, 1, 2, 0}, {0, 0, 1, 0}},
	};
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.normal.x << ", " << c.normal.y << ", " << c.normal.z
										<< " colour " << int(c.color.red));
		buffer.Clear();
		RVTriangle triangle = centre_triangle(c.color, c.normal);
		buffer.DrawFlat(triangle);
		EXPECT_EQ(pixel_at(buffer, 320, 240), pixel_word(c.shaded));
		buffer.MakeReady();
	}
}


TEST(RenderFlat, KeepsTheLowEightBitsOfAShadeOutsideZeroToOne)
{
	// A normal longer than 1 gives a negative shade: 1 - |w| / 1.5 with
	// |w| = 2 sin(angle). The channel keeps trunc(shade x value) mod 256.
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	RVTriangle triangle = centre_triangle(kWhite, RVVertex(0, 0, -4));
	buffer.DrawFlat(triangle);
	RVVertex light;
	light.Normalize(RVVertex(1.5f, 0.5f, -2.0f));
	const RVVertex w = triangle.normal * light;
	const float shade = float(1.0 - std::sqrt(double(w.x) * w.x + double(w.y) * w.y) / 1.5);
	ASSERT_LT(shade, 0.0f);
	const uint8 channel = uint8(int(double(shade) * 255) & 0xff);
	EXPECT_EQ(pixel_at(buffer, 320, 240), pixel_word({channel, channel, channel, 255}));
	buffer.MakeReady();
}


TEST(RenderFlat, FillsTheUnroundedProjectionOfTheCorners)
{
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	RVTriangle triangle(
		RVVertex(0.001f, 0.5f, 0), RVVertex(-0.61f, -0.93f, 0), RVVertex(-0.97f, 0.37f, 0), kWhite);
	triangle.normal = RVVertex(0, 0, 0);
	buffer.DrawFlat(triangle);
	buffer.MakeReady();

	// The corner (0.001, 0.5) lies at (320.24, 360), between pixel centres:
	// rounding or truncating it would change the covered pixels along the
	// two long edges that meet there.
	const BPoint first(320.24f, 360);
	const BPoint second(float(240.0 * -0.61f + 320), float(240.0 * -0.93f + 240));
	const BPoint third(float(240.0 * -0.97f + 320), float(240.0 * 0.37f + 240));
	const auto expected = reference::Prepare(first, second, third);
	const auto truncated = reference::Prepare(BPoint(320, 360), second, third);
	ASSERT_TRUE(expected && truncated);
	int covered = 0;
	int differences = 0;
	for (int row = 0; row < 480; row++) {
		for (int column = 0; column < 640; column++) {
			const bool inside = expected->Covers(column, row);
			covered += inside;
			differences += inside != truncated->Covers(column, row);
			ASSERT_EQ(pixel_at(buffer, column, row), inside ? 0x00FFFFFFu : 0u)
				<< column << ", " << row;
		}
	}
	EXPECT_GT(covered, 10000);
	EXPECT_GT(differences, 0);
}


TEST(RenderFlat, FillsTheBitsThemselvesWithoutAViewALockOrASync)
{
	// A platform whose views fill differently, and later, has no part in the
	// frame: the buffer fills its bits itself, at once or band by band.
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	RVTriangle triangle = centre_triangle(kWhite, RVVertex(0, 0, -1));
	const RVTriangle before = triangle;
	const auto untouched = [&] {
		EXPECT_EQ(buffer.drawingView, nullptr);
		EXPECT_EQ(buffer.CountChildren(), 0);
		EXPECT_EQ(BitmapPrivate::LockCount(buffer), 0);
		EXPECT_EQ(BitmapPrivate::SyncCount(buffer), 0);
	};

	for (const bool banded : {false, true, true, false}) {
		SCOPED_TRACE(banded ? "band by band" : "at once");
		if (banded)
			buffer.StartFrame();
		else
			buffer.Clear();
		buffer.DrawFlat(triangle);
		buffer.DrawFlat(triangle);
		untouched();
		buffer.MakeReady();
		untouched();
		EXPECT_EQ(pixel_at(buffer, 320, 240), 0x00959595u);
		// A second one in a row changes nothing.
		buffer.MakeReady();
		untouched();
		EXPECT_EQ(pixel_at(buffer, 320, 240), 0x00959595u);
	}

	// The triangle is read, not changed.
	EXPECT_EQ(std::memcmp(&before, &triangle, sizeof(triangle)), 0);
}


TEST(RenderFlat, BufferDestroyedInTheMiddleOfAFrameLeavesNothingBehind)
{
	// Left to the leak checker of the sanitizer build.
	auto buffer = std::make_unique<RVBuffer>(BRect(0, 0, 63, 47), 20);
	RVTriangle triangle = centre_triangle(kWhite, RVVertex(0, 0, -1));
	buffer->StartFrame();
	buffer->DrawFlat(triangle);
	buffer.reset();
}
