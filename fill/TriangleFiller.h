// The triangle filler of every flat fill: the rule that GPUs use, so that
// every frame is exactly reproducible and triangles that share an edge
// neither overlap nor leave gaps. It knows nothing but 32-bit pixel words, so
// that both the saver, which fills its own bitmap, and the platform's views
// can use it.
#ifndef FILL_TRIANGLE_FILLER_H
#define FILL_TRIANGLE_FILLER_H

#include <cstdint>

namespace fill {

// Where a fill may write: the word of column i, row j is
// bits[(j - bitsRow) * wordsPerRow + i]; the columns left to right and the
// rows top to bottom, both ends included, lie within the bits (none when
// right < left or bottom < top). A band of rows of its own starts at bitsRow.
struct PixelTarget
{
	uint32_t* bits = nullptr;
	int64_t wordsPerRow = 0;
	int64_t left = 0;
	int64_t top = 0;
	int64_t right = -1;
	int64_t bottom = -1;
	int64_t bitsRow = 0;
};

// A corner in pixels: pixel (i, j) covers [i, i + 1) x [j, j + 1).
struct Corner
{
	float x;
	float y;
};

// Writes `word` into every pixel of the target whose centre the triangle
// covers. Corners are snapped to 1/256 pixel (floor(256 c + 0.5)); a centre
// on a top or left edge is covered, one on a bottom or right edge is not. A
// triangle of no area, or with a corner that is not finite or lies beyond
// 2^22, is not filled.
void fill_triangle(const PixelTarget& target, Corner p1, Corner p2, Corner p3, uint32_t word);

// A row's pixels in a compact form: runs of one word, each the word (whose
// top byte is 0, as a B_RGB32 word's is) in the low 24 bits and its length,
// 1 to kLongestRun pixels, in the top 8.
constexpr uint32_t kLongestRun = 255;

// The runs of the `count` > 0 words from `line` on, into `runs` (room for
// `count`); returns how many.
int64_t find_runs(const uint32_t* line, int64_t count, uint32_t* runs);

// Writes the `count` runs from `line` on; returns how many words.
int64_t store_runs(uint32_t* line, const uint32_t* runs, int64_t count);

} // namespace fill

#endif
