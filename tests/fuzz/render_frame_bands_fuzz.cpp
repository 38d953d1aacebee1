// FrameBands on a small canvas: frames of a few triangles, under keys that
// come back, each kept or written again from what was kept, equal the same
// triangles filled one by one on black, with every pixel that changed within
// the changed part; AddressSanitizer catches writes beyond the canvas.
#include "fill/TriangleFiller.h"
#include "render/FrameBands.h"

#include <Point.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>


namespace {

// Canvas size, bound; then per frame a key and a count, and per triangle a
// word and six coordinates.
const size_t kHeader = 3;
const int kMostFrames = 12;
const int kMostTriangles = 8;


float
coordinate(uint8_t byte, int extent)
{
	// Mostly on and around the canvas, in fractions of a pixel; now and then
	// far outside.
	if (byte == 255)
		return 1e9f;
	return (float(byte) - 32.0f) * float(extent + 64) / 192.0f;
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < kHeader)
		return 0;
	const int width = 1 + data[0] % 48;
	const int height = 1 + data[1] % 48;
	// No room, room for a few rows, or for everything.
	const size_t bound = data[2] % 3 == 0 ? 0 : data[2] % 3 == 1 ? 200 : size_t(1) << 20;
	std::vector<uint32_t> words(size_t(width) * height, 0);
	std::vector<uint32_t> reference(words.size());
	FrameBands bands(bound);
	FrameBands::Canvas canvas;
	canvas.pixels = {words.data(), width, 0, 0, width - 1, height - 1};
	canvas.byParts = true;

	std::vector<std::vector<uint8_t>> framesOfKey(4);
	size_t at = kHeader;
	for (int frame = 0; frame < kMostFrames && at + 2 <= size; frame++) {
		const int key = data[at] % 4;
		const int count = data[at + 1] % (kMostTriangles + 1);
		at += 2;
		// A key's frame is what it first came with.
		std::vector<uint8_t>& triangles = framesOfKey[size_t(key)];
		if (triangles.empty()) {
			const size_t bytes = std::min(size - at, size_t(count) * 7);
			triangles.assign(data + at, data + at + bytes);
			triangles.push_back(0);
			at += bytes;
		}

		const std::vector<uint32_t> before = words;
		bands.FinishFrame(canvas);
		const bool whole = bands.MustClearAll(canvas);
		if (whole) {
			std::fill(words.begin(), words.end(), 0);
			bands.Cleared(canvas);
		}
		const FrameKey frameKey = {uint32_t(key), 200, 2};
		const bool kept = bands.StartFrame(canvas, &frameKey, whole);
		std::fill(reference.begin(), reference.end(), 0);
		const fill::PixelTarget target = {reference.data(), width, 0, 0, width - 1, height - 1};
		for (size_t t = 0; t + 7 <= triangles.size(); t += 7) {
			const uint8_t* b = triangles.data() + t;
			const uint32_t word = uint32_t(b[0]) * 0x010101u;
			BPoint corner[3];
			for (int k = 0; k < 3; k++)
				corner[k]
					= BPoint(coordinate(b[1 + 2 * k], width), coordinate(b[2 + 2 * k], height));
			fill::fill_triangle(target, {corner[0].x, corner[0].y}, {corner[1].x, corner[1].y},
				{corner[2].x, corner[2].y}, word);
			if (!kept)
				bands.Add(canvas, corner, word);
		}
		bands.FinishFrame(canvas);
		if (words != reference) {
			std::fprintf(
				stderr, "frame %d (key %d, %s) differs\n", frame, key, kept ? "kept" : "drawn");
			std::abort();
		}
		PixelRect changed;
		if (bands.ChangedRect(canvas, changed)) {
			for (int row = 0; row < height; row++) {
				for (int column = 0; column < width; column++) {
					const size_t i = size_t(row) * width + column;
					if (words[i] != before[i]
						&& !(column >= changed.left && column <= changed.right && row >= changed.top
							&& row <= changed.bottom)) {
						std::fprintf(
							stderr, "frame %d: %d, %d changed outside\n", frame, column, row);
						std::abort();
					}
				}
			}
		}
		if (bands.KeptBytes() > bound)
			std::abort();
	}
	return 0;
}
