// FrameBands: frames drawn band by band into runs, kept under their keys and
// written again from them, against the same triangles filled one by one on
// black.
#include <gtest/gtest.h>

#include "fill/TriangleFiller.h"
#include "render/FrameBands.h"

#include <Point.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>


namespace {

using Triangle = std::vector<BPoint>;

struct Frame
{
	std::vector<Triangle> triangles;
	std::vector<uint32> words;
};


// Frames of random triangles around a place that differs from frame to
// frame: small and tall ones (across many bands), some partly or wholly
// outside the canvas, some with NaN or far corners, and grey words as a
// face's are.
std::vector<Frame>
random_frames(int count, int width, int height, int triangles)
{
	std::mt19937 random(11);
	std::uniform_real_distribution<float> unit(0, 1);
	std::vector<Frame> frames;
	for (int frame = 0; frame < count; frame++) {
		Frame made;
		const float placeX = width * (0.2f + 0.6f * unit(random));
		for (int i = 0; i < triangles; i++) {
			const float x = placeX + (unit(random) - 0.5f) * width * 0.6f;
			const float y = (unit(random) * 1.4f - 0.2f) * height;
			const float size = i % 7 == 0 ? height * 0.8f : 12;
			Triangle corners;
			for (int k = 0; k < 3; k++)
				corners.push_back(BPoint(x + unit(random) * size * 0.5f, y + unit(random) * size));
			if (i % 300 == 1)
				corners[1].x = std::numeric_limits<float>::quiet_NaN();
			if (i % 300 == 2)
				corners[2].y = 1e30f;
			const uint32 grey = uint32(random() % 256);
			made.triangles.push_back(corners);
			// Black ones too: a run of 0 inside a row is still drawn.
			made.words.push_back(i % 50 == 3 ? 0 : grey << 16 | grey << 8 | grey);
		}
		frames.push_back(made);
	}
	return frames;
}


struct Canvas
{
	Canvas(int width, int height) : width(width), height(height), words(size_t(width) * height, 0)
	{
	}

	FrameBands::Canvas Target()
	{
		FrameBands::Canvas canvas;
		canvas.pixels = {words.data(), width, 0, 0, width - 1, height - 1};
		canvas.byParts = true;
		return canvas;
	}

	int width;
	int height;
	std::vector<uint32> words;
};


// The frame's triangles filled one by one on black.
std::vector<uint32>
reference(const Frame& frame, int width, int height)
{
	Canvas canvas(width, height);
	const fill::PixelTarget target = canvas.Target().pixels;
	for (size_t i = 0; i < frame.triangles.size(); i++) {
		const Triangle& t = frame.triangles[i];
		fill::fill_triangle(
			target, {t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}, frame.words[i]);
	}
	return canvas.words;
}


// Draws the frame through the bands, kept under `key` unless it is null;
// true when it was written from what was kept.
bool
draw(FrameBands& bands, Canvas& canvas, const Frame& frame, const FrameKey* key)
{
	const FrameBands::Canvas target = canvas.Target();
	bands.DrawPending(target);
	const bool whole = bands.MustClearAll(target);
	if (whole) {
		std::fill(canvas.words.begin(), canvas.words.end(), 0);
		bands.Cleared(target);
	}
	const bool kept = bands.StartFrame(target, key, whole);
	if (!kept) {
		for (size_t i = 0; i < frame.triangles.size(); i++)
			bands.Add(target, frame.triangles[i].data(), frame.words[i]);
	}
	bands.FinishFrame(target);
	return kept;
}


FrameKey
key_of(int frame)
{
	return FrameKey{uint32(frame), 200, 2};
}


// Every pixel that differs from the last frame lies in the changed part.
void
expect_changed_part_holds(
	const FrameBands& bands, Canvas& canvas, const std::vector<uint32>& before)
{
	PixelRect changed;
	if (!bands.ChangedRect(canvas.Target(), changed))
		return;
	for (int row = 0; row < canvas.height; row++) {
		for (int column = 0; column < canvas.width; column++) {
			const size_t i = size_t(row) * canvas.width + column;
			if (canvas.words[i] != before[i]) {
				ASSERT_TRUE(column >= changed.left && column <= changed.right && row >= changed.top
					&& row <= changed.bottom)
					<< column << ", " << row;
			}
		}
	}
}

} // namespace


// Frames that come back, as the face's amplitudes do, are written from what
// was kept and equal the triangles filled one by one on black, whatever the
// frame before them was; so does each frame when nothing can be kept, or
// when it is drawn without a key.
TEST(RenderFrameBands, KeptFramesAreWrittenAgainExactly)
{
	const int width = 300;
	const int height = 700;
	const std::vector<Frame> frames = random_frames(5, width, height, 1500);
	std::vector<std::vector<uint32>> expected;
	for (const Frame& frame : frames)
		expected.push_back(reference(frame, width, height));
	// Up and down and up, as the amplitude goes, with a jump.
	const int order[] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 4, 0, 0, 3, 1};

	const struct
	{
		const char* name;
		size_t bound;
		bool keyed;
		int kept;
	} cases[] = {
		{"kept", FrameBands::kKeptBytes, true, 5},
		{"nothing fits", 16, true, 0},
		{"without a key", FrameBands::kKeptBytes, false, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		FrameBands bands(c.bound);
		Canvas canvas(width, height);
		int written = 0;
		for (int frame : order) {
			SCOPED_TRACE(frame);
			const std::vector<uint32> before = canvas.words;
			const FrameKey key = key_of(frame);
			written += draw(bands, canvas, frames[size_t(frame)], c.keyed ? &key : nullptr);
			ASSERT_TRUE(canvas.words == expected[size_t(frame)]);
			expect_changed_part_holds(bands, canvas, before);
		}
		EXPECT_EQ(bands.KeptFrames(), size_t(c.kept));
		EXPECT_EQ(written, c.kept == 0 ? 0 : int(std::size(order)) - c.kept);
		EXPECT_LE(bands.KeptBytes(), c.bound);
	}
}


// With room for some frames only, those that fit first are kept and written
// again, the others drawn each time, all of them exact.
TEST(RenderFrameBands, PastTheBoundKeepsWhatFits)
{
	const int width = 256;
	const int height = 256;
	const std::vector<Frame> frames = random_frames(4, width, height, 800);
	// What the first two frames take, found by keeping them.
	size_t two = 0;
	{
		FrameBands bands;
		Canvas canvas(width, height);
		for (int frame : {0, 1}) {
			const FrameKey key = key_of(frame);
			draw(bands, canvas, frames[size_t(frame)], &key);
		}
		two = bands.KeptBytes();
	}
	FrameBands bands(two);
	Canvas canvas(width, height);
	for (int round = 0; round < 3; round++) {
		for (int frame = 0; frame < 4; frame++) {
			SCOPED_TRACE(frame);
			const FrameKey key = key_of(frame);
			const bool kept = draw(bands, canvas, frames[size_t(frame)], &key);
			EXPECT_EQ(kept, round > 0 && frame < 2);
			ASSERT_TRUE(canvas.words == reference(frames[size_t(frame)], width, height));
		}
	}
	EXPECT_EQ(bands.KeptFrames(), 2u);
	EXPECT_EQ(bands.KeptBytes(), two);
}


// A key of another kind (mesh or mode), another canvas, or DropKept forgets
// what was kept: the same amplitude's bits then draw afresh.
TEST(RenderFrameBands, KeptFramesAreForgottenWhenWhatTheyAreKeptOnChanges)
{
	const int width = 200;
	const int height = 200;
	const std::vector<Frame> frames = random_frames(2, width, height, 400);
	const struct
	{
		const char* name;
		FrameKey key;
		bool otherCanvas;
		bool drop;
	} cases[] = {
		{"another mesh", {0, 800, 2}, false, false},
		{"another mode", {0, 200, 1}, false, false},
		{"another canvas", key_of(0), true, false},
		{"dropped", key_of(0), false, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		FrameBands bands;
		Canvas canvas(width, height);
		Canvas other(width, height);
		const FrameKey first = key_of(0);
		EXPECT_FALSE(draw(bands, canvas, frames[0], &first));
		EXPECT_TRUE(draw(bands, canvas, frames[0], &first));
		if (c.drop)
			bands.DropKept();
		// Drawn with the other frame's triangles under the key: kept
		// pixels would be the first frame's.
		Canvas& target = c.otherCanvas ? other : canvas;
		EXPECT_FALSE(draw(bands, target, frames[1], &c.key));
		EXPECT_TRUE(target.words == reference(frames[1], width, height));
	}
}


// A frame that is not one piece of flat triangles, drawn in parts or with
// other drawing among them, is not kept.
TEST(RenderFrameBands, AFrameInPartsOrWithOtherDrawingIsNotKept)
{
	const int width = 100;
	const int height = 100;
	// More than are held back at once.
	const Frame large = random_frames(1, width, height, 70000)[0];
	const Frame small = random_frames(1, width, height, 100)[0];
	const FrameKey key = key_of(0);
	{
		FrameBands bands;
		Canvas canvas(width, height);
		draw(bands, canvas, large, &key);
		EXPECT_EQ(bands.KeptFrames(), 0u);
		EXPECT_FALSE(draw(bands, canvas, large, &key));
		EXPECT_TRUE(canvas.words == reference(large, width, height));
	}
	{
		FrameBands bands;
		Canvas canvas(width, height);
		const FrameBands::Canvas target = canvas.Target();
		bands.Cleared(target);
		bands.StartFrame(target, &key, true);
		bands.Add(target, small.triangles[0].data(), small.words[0]);
		bands.DrawOther(target);
		bands.FinishFrame(target);
		EXPECT_EQ(bands.KeptFrames(), 0u);
	}
}
