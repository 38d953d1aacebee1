// The triangle filler.
//
// Corners are snapped to fixed point with 8 fractional bits. A pixel (i, j) is
// sampled at its centre (256 i + 128, 256 j + 128) and is covered when every
// edge function is positive there, or zero on a top or left edge.
//
// The filler walks the triangle's rows. On each row one sloped edge bounds the
// covered columns from the left and one from the right: the bound is the
// floor of a linear function of the row, stepped from row to row as quotient
// and remainder, so the work per row is a few additions without branches and
// one store of the span. A level edge only decides whether the row at its
// height is in.
//
// A frame of the saver fills thousands of triangles of a few rows each, so
// the set-up counts as much as the rows: the divisions that start the edge
// walks go through the floating-point unit where their operands allow it.
#include "fill/TriangleFiller.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The SSE2 snapping and span stores and the x86-64 row step below make the whole frame
// 10 % faster than their portable branches (1920x1080 detail 5: 0.875 against 0.974 ms,
// bench/compare, best of 5), so they stay. ZZ_PORTABLE_PATHS builds the portable branches
// instead, so that they are compiled and tested on these machines too. The SSE2 snapping
// hands each corner over as one 64-bit word, so it needs x86-64 as well.
#if defined(__SSE2__) && defined(__x86_64__) && !defined(ZZ_PORTABLE_PATHS)
#define ZZ_SSE2_PATHS 1
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && !defined(ZZ_PORTABLE_PATHS)
#define ZZ_X86_64_PATHS 1
#endif


namespace fill {

namespace {

// Corners further out than this are not filled; it keeps every product of the
// edge functions within 64 bits.
constexpr double kMaxCoordinate = 4194304.0; // 2^22

constexpr int64_t kSubPixels = 256;
constexpr int64_t kHalfPixel = 128;


struct FixedPoint
{
	int64_t x;
	int64_t y;
};


// Corners this close to the origin (2^16 pixels) keep every numerator of the
// edge walks below 2^52, where the divisions that start them are exact enough
// in double; one check per triangle instead of one per division.
constexpr double kExactCoordinate = 65536.0;


// A snapped corner in one word: y in the upper 32 bits, x in the lower ones
// (|coordinates| <= 2^30). As signed words, corners compare as their heights
// do, ties broken by x, so the sort by height moves one word per corner in a
// register; whole corners swapped in memory were loaded 16 bytes at a time
// just after the snapping stored them 8 bytes at a time, which the processor
// cannot forward.
using PackedCorner = int64_t;


FixedPoint
unpack_corner(PackedCorner corner)
{
	return {int32_t(uint32_t(uint64_t(corner))), corner >> 32};
}


// Snaps the three corners, or returns false when one is not filled. `exact`
// tells whether all six coordinates lie within kExactCoordinate.
bool
snap_corners(Corner p1, Corner p2, Corner p3, PackedCorner v[3], bool& exact)
{
#if defined(ZZ_SSE2_PATHS)
	// Two coordinates at a time: the same double operations as one at a time,
	// in a third of the instructions.
	const __m128d scale = _mm_set1_pd(256.0);
	const __m128d half = _mm_set1_pd(0.5);
	const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
	const __m128d c[3] = {_mm_cvtps_pd(_mm_setr_ps(p1.x, p1.y, 0, 0)),
		_mm_cvtps_pd(_mm_setr_ps(p2.x, p2.y, 0, 0)), _mm_cvtps_pd(_mm_setr_ps(p3.x, p3.y, 0, 0))};
	const __m128d size[3]
		= {_mm_and_pd(c[0], magnitude), _mm_and_pd(c[1], magnitude), _mm_and_pd(c[2], magnitude)};
	// NaN fails the comparisons as well.
	const __m128d limit = _mm_set1_pd(kMaxCoordinate);
	const __m128d inRange = _mm_and_pd(_mm_cmple_pd(size[0], limit),
		_mm_and_pd(_mm_cmple_pd(size[1], limit), _mm_cmple_pd(size[2], limit)));
	if (_mm_movemask_pd(inRange) != 3)
		return false;
	const __m128d largest = _mm_max_pd(_mm_max_pd(size[0], size[1]), size[2]);
	exact = _mm_movemask_pd(_mm_cmplt_pd(largest, _mm_set1_pd(kExactCoordinate))) == 3;
	for (int32_t k = 0; k < 3; k++) {
		// floor() of |t| < 2^31: truncate, then step down where that went up.
		const __m128d t = _mm_add_pd(_mm_mul_pd(c[k], scale), half);
		__m128i q = _mm_cvttpd_epi32(t);
		const __m128i up = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(q), t));
		q = _mm_add_epi32(q, _mm_shuffle_epi32(up, _MM_SHUFFLE(3, 3, 2, 0)));
		// x and y side by side are the packed corner.
		v[k] = _mm_cvtsi128_si64(q);
	}
	return true;
#else
	const float coordinates[6] = {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y};
	int64_t q[6];
	exact = true;
	for (int32_t k = 0; k < 6; k++) {
		const double value = coordinates[k];
		// NaN and the infinities fail the comparison as well.
		if (!(std::fabs(value) <= kMaxCoordinate))
			return false;
		exact = exact && std::fabs(value) < kExactCoordinate;
		// floor() without a library call: |t| < 2^31, where truncation is exact.
		const double t = value * 256.0 + 0.5;
		q[k] = int64_t(t);
		if (double(q[k]) > t)
			q[k]--;
	}
	for (int32_t k = 0; k < 3; k++)
		v[k] = PackedCorner(uint64_t(q[2 * k + 1]) << 32 | uint32_t(q[2 * k]));
	return true;
#endif
}


// floor(n / d) for d > 0, with the remainder in [0, d). `exact`: |n| and d
// are below 2^52, so both are exact as doubles, and the truncated rounded
// quotient is the floor or one above it, which the remainder then corrects. A
// double division is several times cheaper than a 64-bit integer one.
inline void
floor_divide(int64_t n, int64_t d, bool exact, int64_t& quotient, int64_t& remainder)
{
	if (exact) {
		quotient = int64_t(double(n) / double(d));
		remainder = n - quotient * d;
		// All ones when the quotient was one too large, else zero.
		const int64_t over = remainder >> 63;
		quotient += over;
		remainder += d & over;
		return;
	}
	quotient = n / d;
	remainder = n % d;
	if (remainder < 0) {
		quotient--;
		remainder += d;
	}
}


// A sloped edge a->b on the rows of the triangle. With dy = b.y - a.y and
// dx = b.x - a.x, column i of row j is on the inner side when
//   dy (256 i + 128 - a.x) <= dx (256 j + 128 - a.y) - bias,
// bias 0 for a top-left edge and 1 otherwise (E > 0 is E >= 1 in integers).
// For dy > 0 this bounds i from above by floor(N(j) / (256 dy)); for dy < 0 it
// bounds i from below by -floor(M(j) / (256 |dy|)). N and M grow by 256 dx per
// row, so the bound is stepped as quotient and remainder.
struct EdgeWalk
{
	int64_t quotient;
	int64_t remainder;
	int64_t divisor;
	int64_t quotientStep;
	int64_t remainderStep;

	inline void Start(FixedPoint a, FixedPoint b, int64_t firstRow, bool exact)
	{
		const int64_t dx = b.x - a.x;
		const int64_t dy = b.y - a.y;
		const int64_t bias = dy < 0 ? 0 : 1;
		const int64_t absDy = dy > 0 ? dy : -dy;
		const int64_t numerator
			= dx * (kSubPixels * firstRow + kHalfPixel - a.y) - bias + dy * (a.x - kHalfPixel);
		divisor = kSubPixels * absDy;
		floor_divide(numerator, divisor, exact, quotient, remainder);
		floor_divide(kSubPixels * dx, divisor, exact, quotientStep, remainderStep);
	}
};


// Writes `word` into the `count` > 0 words from `line` on. Spans of the
// saver's triangles are a few to a few dozen words long, so a short span is
// covered by a fixed set of stores that overlap in its middle: the branches
// depend only on the span's size class, which changes seldom from row to row.
inline void
store_span(uint32_t* line, int64_t count, uint32_t word)
{
#if defined(ZZ_SSE2_PATHS)
	const __m128i words = _mm_set1_epi32(int32_t(word));
	const auto four
		= [&](uint32_t* at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), words); };
	const auto two = [&](uint32_t* at) { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), words); };
	uint32_t* const end = line + count;
	if (count <= 8) {
		if (count >= 4) {
			four(line);
			four(end - 4);
		} else if (count >= 2) {
			two(line);
			two(end - 2);
		} else
			line[0] = word;
		return;
	}
	if (count <= 16) {
		four(line);
		four(line + 4);
		four(end - 8);
		four(end - 4);
		return;
	}
	for (; line + 16 <= end; line += 16) {
		four(line);
		four(line + 4);
		four(line + 8);
		four(line + 12);
	}
	if (line < end) {
		four(end - 16);
		four(end - 12);
		four(end - 8);
		four(end - 4);
	}
#else
	for (int64_t i = 0; i < count; i++)
		line[i] = word;
#endif
}


// One row's step of a walk's bound kept as a word index into the bitmap: the
// row's words plus the quotient step, and one more word (kCarry) when the
// remainder reached the divisor. The caller folds kCarry into `indexStep`,
// so that no carry is a borrow taken back: a subtraction, a conditional move
// and an add or subtract with borrow, with no branch on a carry that is as
// good as random from row to row.
template <int64_t kCarry>
inline void
step_bound(
	int64_t& index, int64_t& remainder, int64_t indexStep, int64_t remainderStep, int64_t divisor)
{
	index += indexStep;
	remainder += remainderStep;
	// Remainder and divisor are at least 0: the unsigned borrow is the carry
	// taken back.
#if defined(ZZ_X86_64_PATHS)
	// One subtraction whose borrow both picks the remainder and moves the
	// index; compilers spell it with two comparisons and a flag in a register.
	int64_t reduced = remainder;
	if constexpr (kCarry > 0)
		asm("sub %[divisor], %[reduced]\n\t"
			"cmovae %[reduced], %[remainder]\n\t"
			"sbb $0, %[index]"
			: [reduced] "+&r"(reduced), [remainder] "+r"(remainder), [index] "+r"(index)
			: [divisor] "r"(divisor)
			: "cc");
	else
		asm("sub %[divisor], %[reduced]\n\t"
			"cmovae %[reduced], %[remainder]\n\t"
			"adc $0, %[index]"
			: [reduced] "+&r"(reduced), [remainder] "+r"(remainder), [index] "+r"(index)
			: [divisor] "r"(divisor)
			: "cc");
#else
	const bool borrow = uint64_t(remainder) < uint64_t(divisor);
	remainder = borrow ? remainder : int64_t(uint64_t(remainder) - uint64_t(divisor));
	index -= kCarry * int64_t(borrow);
#endif
}


// Fills `rows` rows from word `row` (the index of a row's column 0) on
// between the two walks, within the clip columns unless the triangle lies
// well inside them, and returns the index of the row after them. The bounds
// are worked on as word indices in locals: then the row loop needs neither
// the row's index nor the walks' quotients, and the span stores, which may
// alias anything, do not make the compiler load and store them around every
// row.
template <bool kClip>
int64_t
fill_rows(uint32_t* bits, int64_t row, int64_t wordsPerRow, int64_t rows, int64_t clipLeft,
	int64_t clipRight, EdgeWalk& left, EdgeWalk& right, uint32_t word)
{
	// The left bound is the negated quotient of its walk.
	int64_t first = row - left.quotient;
	int64_t last = row + right.quotient;
	int64_t leftRemainder = left.remainder;
	int64_t rightRemainder = right.remainder;
	const int64_t leftStep = wordsPerRow - left.quotientStep - 1;
	const int64_t rightStep = wordsPerRow + right.quotientStep + 1;
	for (int64_t k = rows; k > 0; k--) {
		const int64_t from = kClip ? std::max(first, row + clipLeft) : first;
		const int64_t to = kClip ? std::min(last, row + clipRight) : last;
		if (from <= to)
			store_span(bits + from, to - from + 1, word);
		step_bound<-1>(first, leftRemainder, leftStep, left.remainderStep, left.divisor);
		step_bound<1>(last, rightRemainder, rightStep, right.remainderStep, right.divisor);
		if (kClip)
			row += wordsPerRow;
	}
	if (!kClip)
		row += rows * wordsPerRow;
	left.quotient = row - first;
	left.remainder = leftRemainder;
	right.quotient = last - row;
	right.remainder = rightRemainder;
	return row;
}


// floor(n / 256) for the row range; an arithmetic shift is a floor division.
int64_t
floor_pixels(int64_t n)
{
	return n >> 8;
}

} // namespace


void
fill_triangle(const PixelTarget& target, Corner p1, Corner p2, Corner p3, uint32_t word)
{
	if (target.right < target.left || target.bottom < target.top || target.bits == nullptr)
		return;
	PackedCorner v[3];
	bool exact;
	if (!snap_corners(p1, p2, p3, v, exact))
		return;

	// The corners from top to bottom; ties in any order.
	if (v[1] < v[0])
		std::swap(v[0], v[1]);
	if (v[2] < v[1])
		std::swap(v[1], v[2]);
	if (v[1] < v[0])
		std::swap(v[0], v[1]);
	const FixedPoint top = unpack_corner(v[0]);
	const FixedPoint middle = unpack_corner(v[1]);
	const FixedPoint bottom = unpack_corner(v[2]);

	// Which side of the long edge top-bottom the middle corner lies on: with
	// the triangle turned to positive area, the long edge runs up on the left
	// (a top-left edge) and the two short ones down on the right, or the long
	// edge down on the right and the short ones up on the left. With
	// |coordinates| <= 2^30 both products and their difference fit in 64 bits.
	const int64_t side
		= (bottom.x - top.x) * (middle.y - top.y) - (bottom.y - top.y) * (middle.x - top.x);
	if (side == 0)
		return;
	const bool middleRight = side < 0;

	const int64_t clipLeft = target.left;
	const int64_t clipRight = target.right;
	const int64_t clipTop = target.top;
	const int64_t clipBottom = target.bottom;

	// Rows whose centre 256 j + 128 lies between the top and bottom corner. A
	// level edge at the top (a top edge) takes the rows whose centre lies on
	// it, one at the bottom does not.
	const int64_t firstRow = std::max(clipTop, -floor_pixels(kHalfPixel - top.y));
	const int64_t lastRow = std::min(
		clipBottom, floor_pixels(bottom.y - kHalfPixel - (middle.y == bottom.y ? 1 : 0)));
	if (firstRow > lastRow)
		return;
	// Rows above the middle corner take the short edge above it, the others
	// the one below it. At the corner's own height the two give the same
	// bound: both lines pass through the corner and, lying on one side, share
	// the tie rule. A level short edge so bounds no row.
	const int64_t splitRow = std::min(lastRow, floor_pixels(middle.y - 1 - kHalfPixel));
	const int64_t restRow = std::max(firstRow, splitRow + 1);

	uint32_t* const bits = target.bits;
	const int64_t wordsPerRow = target.wordsPerRow;
	int64_t row = (firstRow - target.bitsRow) * wordsPerRow;

	// On a row an edge bounds the columns where it crosses the row, which is
	// between its ends: within a column of the triangle's box. Two columns
	// inside the clip on both sides, clipping can change nothing.
	const int64_t minX = std::min({top.x, middle.x, bottom.x});
	const int64_t maxX = std::max({top.x, middle.x, bottom.x});
	const bool clipColumns = floor_pixels(minX - kHalfPixel) < clipLeft + 2
		|| floor_pixels(maxX - kHalfPixel) > clipRight - 2;

	// The walks start on the first row of their part; an edge's direction
	// decides its side and its tie rule.
	EdgeWalk left;
	EdgeWalk right;
	EdgeWalk& along = middleRight ? left : right;
	EdgeWalk& across = middleRight ? right : left;
	if (middleRight)
		along.Start(bottom, top, firstRow, exact);
	else
		along.Start(top, bottom, firstRow, exact);
	const auto fillRows = [&](int64_t from, int64_t to) {
		row = clipColumns ? fill_rows<true>(
				  bits, row, wordsPerRow, to - from + 1, clipLeft, clipRight, left, right, word)
						  : fill_rows<false>(bits, row, wordsPerRow, to - from + 1, clipLeft,
							  clipRight, left, right, word);
	};
	if (firstRow <= splitRow) {
		if (middleRight)
			across.Start(top, middle, firstRow, exact);
		else
			across.Start(middle, top, firstRow, exact);
		fillRows(firstRow, splitRow);
	}
	if (restRow <= lastRow) {
		if (middleRight)
			across.Start(middle, bottom, restRow, exact);
		else
			across.Start(bottom, middle, restRow, exact);
		fillRows(restRow, lastRow);
	}
}


int64_t
find_runs(const uint32_t* line, int64_t count, uint32_t* runs)
{
	uint32_t* run = runs;
	int64_t start = 0;
	// The run from `start` up to `end`, in runs of kLongestRun at most.
	const auto end_run = [&](int64_t end) {
		const uint32_t word = line[start];
		int64_t length = end - start;
		for (; length > int64_t(kLongestRun); length -= kLongestRun)
			*run++ = word | kLongestRun << 24;
		*run++ = word | uint32_t(length) << 24;
		start = end;
	};
	// Where a word differs from the one before it, a run ends.
	int64_t i = 1;
#if defined(ZZ_SSE2_PATHS)
	// Sixteen words at a time: one branch per run and one per sixteen
	// words, where one word at a time takes one per word. It makes a frame
	// that is kept 17 % faster at 1920x1080 detail 10 (2.40 against
	// 2.88 ms), 36 % at 3840x2160 detail 5, so it stays.
	for (; i + 16 <= count; i += 16) {
		uint32_t ends = 0;
		for (int32_t k = 0; k < 4; k++) {
			const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 4 * k));
			const __m128i before
				= _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 4 * k - 1));
			const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, before)));
			ends |= uint32_t(~same & 15) << (4 * k);
		}
		for (; ends != 0; ends &= ends - 1)
			end_run(i + __builtin_ctz(ends));
	}
#endif
	for (; i < count; i++) {
		if (line[i] != line[i - 1])
			end_run(i);
	}
	end_run(count);
	return run - runs;
}


int64_t
store_runs(uint32_t* line, const uint32_t* runs, int64_t count)
{
	int64_t words = 0;
	for (int64_t k = 0; k < count; k++)
		words += runs[k] >> 24;
	int64_t k = 0;
#if defined(ZZ_SSE2_PATHS)
	// Each run in stores of sixteen words, while they end within the row:
	// the runs after it overwrite what is too many, and the stores do not
	// wait on branches on the run's length. At 1920x1080 detail 10 a frame
	// written from its runs takes 0.24 ms, against 0.45 ms one exact span
	// at a time, so it stays.
	uint32_t* const end = line + words;
	for (; k < count; k++) {
		const int64_t length = runs[k] >> 24;
		if (line + ((length + 15) & ~int64_t(15)) > end)
			break;
		const __m128i word = _mm_set1_epi32(int32_t(runs[k] & 0xffffff));
		for (uint32_t* at = line; at < line + length; at += 16) {
			_mm_storeu_si128(reinterpret_cast<__m128i*>(at), word);
			_mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), word);
			_mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), word);
			_mm_storeu_si128(reinterpret_cast<__m128i*>(at + 12), word);
		}
		line += length;
	}
#endif
	for (; k < count; k++) {
		const int64_t length = runs[k] >> 24;
		store_span(line, length, runs[k] & 0xffffff);
		line += length;
	}
	return words;
}

} // namespace fill
