// RVBuffer::StartFrame and ChangedRect: a frame of flat triangles drawn band
// of rows by band of rows at MakeReady, and the part of it that changed.
#include <gtest/gtest.h>

#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "render/RVBuffer.h"

#include <cstring>
#include <limits>
#include <random>
#include <vector>


namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();


// A triangle facing the viewer, given in pixels of a buffer of scale 100
// whose centre is (centreX, centreY).
RVTriangle
pixel_triangle(const float corners[6], float centreX, float centreY, rgb_color color)
{
	RVVertex model[3];
	for (int k = 0; k < 3; k++) {
		model[k]
			= RVVertex((corners[2 * k] - centreX) / 100, (corners[2 * k + 1] - centreY) / 100, 0);
	}
	RVTriangle triangle(model[0], model[1], model[2], color);
	triangle.normal = RVVertex(0, 0, -1);
	return triangle;
}


// Frames of random triangles around a place that moves from frame to frame:
// small and tall ones (across many bands), some partly or wholly outside
// the bitmap, some with NaN or far corners; one frame of more triangles
// than are held back at once.
std::vector<std::vector<RVTriangle>>
random_frames(int width, int height)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> unit(0, 1);
	std::vector<std::vector<RVTriangle>> frames;
	for (int frame = 0; frame < 6; frame++) {
		const int count = frame == 3 ? 70000 : 3000;
		const float size = frame == 3 ? 3 : 700;
		const float placeX = width * (0.2f + 0.15f * frame);
		std::vector<RVTriangle> triangles;
		for (int i = 0; i < count; i++) {
			const float x = placeX + (unit(random) - 0.5f) * width * 0.5f;
			const float y = (unit(random) * 1.4f - 0.2f) * height;
			float corners[6];
			for (int k = 0; k < 3; k++) {
				corners[2 * k] = x + unit(random) * size * 0.3f;
				corners[2 * k + 1] = y + unit(random) * size;
			}
			if (i % 500 == 1)
				corners[1] = kNaN;
			if (i % 500 == 2)
				corners[4] = 1e30f;
			const rgb_color color = {uint8(random()), uint8(random()), uint8(random() | 1), 255};
			triangles.push_back(pixel_triangle(corners, width / 2, height / 2, color));
		}
		frames.push_back(triangles);
	}
	return frames;
}


std::vector<uint32>
pixels_of(const RVBuffer& buffer)
{
	const auto* bits = static_cast<const uint32*>(buffer.Bits());
	return std::vector<uint32>(bits, bits + buffer.BitsLength() / 4);
}

} // namespace


// The same frames through StartFrame and through ClearDrawn with the
// triangles filled at once give the same pixels after each MakeReady, and
// ChangedRect holds every pixel that differs from the frame before.
TEST(RenderFrame, AStartedFrameDrawsAtMakeReadyWhatClearDrawnAndEachFillWould)
{
	const int width = 500;
	const int height = 2400;
	const BRect bounds(0, 0, width - 1, height - 1);
	RVBuffer banded(bounds, 100);
	RVBuffer direct(bounds, 100);
	std::vector<uint32> before = pixels_of(banded);
	for (const std::vector<RVTriangle>& frame : random_frames(width, height)) {
		SCOPED_TRACE(frame.size());
		banded.StartFrame();
		direct.ClearDrawn();
		for (RVTriangle triangle : frame) {
			banded.DrawFlat(triangle);
			direct.DrawFlat(triangle);
		}
		banded.MakeReady();
		direct.MakeReady();
		const std::vector<uint32> now = pixels_of(banded);
		ASSERT_TRUE(now == pixels_of(direct));

		const BRect changed = banded.ChangedRect();
		EXPECT_EQ(changed, direct.ChangedRect());
		for (int row = 0; row < height; row++) {
			for (int column = 0; column < width; column++) {
				if (now[row * width + column] != before[row * width + column]) {
					ASSERT_TRUE(changed.Contains(BPoint(float(column), float(row))))
						<< column << ", " << row;
				}
			}
		}
		before = now;
	}
	// The first frame cleared everything; the others only what was drawn.
	EXPECT_LT(banded.ChangedRect().Width(), bounds.Width());
}


// A dot, a line or a clear between the triangles of a started frame comes
// after the triangles before it and before the ones after it, and makes the
// whole bitmap changed.
TEST(RenderFrame, OtherDrawingAmongTheTrianglesKeepsItsPlace)
{
	const BRect bounds(0, 0, 199, 199);
	const float first[6] = {20, 20, 180, 30, 60, 170};
	const float second[6] = {100, 10, 190, 190, 90, 150};
	const rgb_color red = {255, 0, 0, 255};
	const rgb_color blue = {0, 0, 255, 255};
	const struct
	{
		const char* name;
		void (*between)(RVBuffer& buffer);
	} cases[] = {
		{"a dot",
			[](RVBuffer& buffer) {
				buffer.DrawDot(0, 0, 0, {0, 255, 0, 255});
			}},
		{"a line",
			[](RVBuffer& buffer) {
				buffer.Line(0, 100, 199, 101, {0, 255, 0, 255});
			}},
		{"a clear", [](RVBuffer& buffer) { buffer.Clear(); }},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		RVBuffer banded(bounds, 100);
		RVBuffer direct(bounds, 100);
		// A frame before, so that the frame under test clears only a part.
		for (RVBuffer* buffer : {&banded, &direct}) {
			RVTriangle triangle = pixel_triangle(first, 100, 100, blue);
			buffer->ClearDrawn();
			buffer->DrawFlat(triangle);
			buffer->MakeReady();
			buffer->ClearDrawn();
			buffer->DrawFlat(triangle);
			buffer->MakeReady();
		}
		banded.StartFrame();
		direct.ClearDrawn();
		for (RVBuffer* buffer : {&banded, &direct}) {
			RVTriangle one = pixel_triangle(first, 100, 100, red);
			RVTriangle two = pixel_triangle(second, 100, 100, blue);
			buffer->DrawFlat(one);
			c.between(*buffer);
			buffer->DrawFlat(two);
			buffer->MakeReady();
		}
		EXPECT_TRUE(pixels_of(banded) == pixels_of(direct));
		EXPECT_EQ(banded.ChangedRect(), bounds);
	}
}
