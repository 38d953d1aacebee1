// RVBuffer::Line with end points within +-65536 on a small buffer: the words
// it sets are exactly those of the integer line walk, clipped to the buffer's
// width and height; every other word keeps its guard value, and
// AddressSanitizer catches writes beyond the bitmap's memory.
#include "render/RVBuffer.h"
#include "tests/support/reference_line.h"

#include <GraphicsDefs.h>
#include <Rect.h>

#include <BitmapPrivate.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>


namespace {

const uint32_t kGuard = 0xa5c3e10f;
// Size bytes, constructor and mode bits, colour, then four end point coordinates.
const size_t kInputSize = 2 + 1 + 3 + 4 * 4;
const int64_t kReach = 65536;


// A coordinate anywhere in -65536..65536, or near the buffer.
int
random_coordinate(const uint8_t* bytes, bool near)
{
	if (near)
		return static_cast<int8_t>(bytes[0]) / 4;
	uint32_t raw;
	std::memcpy(&raw, bytes, sizeof(raw));
	return static_cast<int>(raw % (2 * kReach + 1)) - static_cast<int>(kReach);
}


// The words the line sets within the buffer.
void
walk_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, std::vector<bool>& set, int64_t width,
	int64_t height)
{
	reference::WalkLine(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
		if (x >= 0 && x < width && y >= 0 && y < height)
			set[y * width + x] = true;
	});
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	uint8_t bytes[kInputSize] = {};
	std::memcpy(bytes, data, size < kInputSize ? size : kInputSize);

	const int32 columns = 1 + bytes[0] % 24;
	// Height 16 makes the pixel count a multiple of 16 words, so that the
	// bitmap's memory ends right after its last pixel.
	const int32 rows = bytes[1] & 0x80 ? 16 : 1 + bytes[1] % 24;
	const bool withScale = bytes[2] & 1;
	const rgb_color colour = {bytes[3], bytes[4], bytes[5], 255};
	int end[4];
	for (int n = 0; n < 4; n++)
		end[n] = random_coordinate(bytes + 6 + 4 * n, (bytes[2] >> (n + 1)) & 1);

	// Without a scale the buffer draws one column and one row fewer than it has.
	const BRect bounds(0, 0, columns - 1, rows - 1);
	const std::unique_ptr<RVBuffer> made
		= withScale ? std::make_unique<RVBuffer>(bounds, 1.0f) : std::make_unique<RVBuffer>(bounds);
	RVBuffer& buffer = *made;
	const int32 width = withScale ? columns : columns - 1;
	const int32 height = withScale ? rows : rows - 1;
	if (buffer.BytesPerRow() != 4 * columns || buffer.width != width || buffer.height != height)
		std::abort();
	uint32_t* words = static_cast<uint32_t*>(buffer.Bits());
	for (int32 i = 0; i < columns * rows; i++)
		words[i] = kGuard;

	buffer.Line(end[0], end[1], end[2], end[3], colour);

	std::vector<bool> set(static_cast<size_t>(width > 0 && height > 0 ? width * height : 0));
	walk_line(end[0], end[1], end[2], end[3], set, width, height);
	for (int32 j = 0; j < rows; j++) {
		for (int32 i = 0; i < columns; i++) {
			const bool drawn = i < width && j < height && set[j * width + i];
			const uint32_t expected = drawn ? pixel_word(colour) : kGuard;
			if (words[j * columns + i] != expected) {
				std::fprintf(stderr,
					"pixel (%d, %d) of %dx%d (drawing %dx%d) is 0x%08x, expected 0x%08x; "
					"line (%d, %d) to (%d, %d)\n",
					int(i), int(j), int(columns), int(rows), int(width), int(height),
					unsigned(words[j * columns + i]), unsigned(expected), end[0], end[1], end[2],
					end[3]);
				std::abort();
			}
		}
	}
	return 0;
}
