// The triangle filler: the rule that GPUs use, so that every frame is exactly
// reproducible and triangles that share an edge neither overlap nor leave gaps.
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
#include <View.h>

#include <Bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace {

// Corners further out than this are not filled; it keeps every product of the
// edge functions within 64 bits.
constexpr double kMaxCoordinate = 4194304.0; // 2^22

constexpr int64 kSubPixels = 256;
constexpr int64 kHalfPixel = 128;


struct FixedPoint
{
	int64 x;
	int64 y;
};


bool
snap(float c, int64& q)
{
	const double value = c;
	// NaN and the infinities fail the comparison as well.
	if (!(std::fabs(value) <= kMaxCoordinate))
		return false;
	// floor() without a library call: |t| < 2^31, where truncation is exact.
	const double t = value * 256.0 + 0.5;
	q = int64(t);
	if (double(q) > t)
		q--;
	return true;
}


// floor(n / d) for d > 0, with the remainder in [0, d).
inline void
floor_divide(int64 n, int64 d, int64& quotient, int64& remainder)
{
	// Below 2^52 both operands are exact as doubles and the rounded quotient
	// is within one of the floor, which the remainder then corrects. A double
	// division is several times cheaper than a 64-bit integer one.
	constexpr int64 kExact = int64(1) << 52;
	if (n > -kExact && n < kExact && d < kExact) {
		const double q = double(n) / double(d);
		quotient = int64(q);
		if (double(quotient) > q)
			quotient--;
		remainder = n - quotient * d;
		if (remainder < 0) {
			quotient--;
			remainder += d;
		} else if (remainder >= d) {
			quotient++;
			remainder -= d;
		}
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
	int64 quotient;
	int64 remainder;
	int64 divisor;
	int64 quotientStep;
	int64 remainderStep;

	inline void
	Start(FixedPoint a, FixedPoint b, int64 firstRow)
	{
		const int64 dx = b.x - a.x;
		const int64 dy = b.y - a.y;
		const int64 bias = dy < 0 ? 0 : 1;
		const int64 absDy = dy > 0 ? dy : -dy;
		const int64 numerator = dx * (kSubPixels * firstRow + kHalfPixel - a.y) - bias
			+ dy * (a.x - kHalfPixel);
		divisor = kSubPixels * absDy;
		floor_divide(numerator, divisor, quotient, remainder);
		floor_divide(kSubPixels * dx, divisor, quotientStep, remainderStep);
	}

	void
	NextRow()
	{
		quotient += quotientStep;
		remainder += remainderStep;
		// Without a branch: the carry is as good as random from row to row.
		// All ones when the remainder reached the divisor, else zero.
		const int64 carry = ~((remainder - divisor) >> 63);
		quotient -= carry;
		remainder -= divisor & carry;
	}
};


// The pixel indices in [low, high] of a clip edge pair, within [0, count - 1];
// false when none is left.
bool
clip_range(float low, float high, int32 count, int64& first, int64& last)
{
	const double from = std::max(double(low), 0.0);
	const double to = std::min(double(high), double(count) - 1);
	if (!(from <= to))
		return false;
	// ceil and floor of values in [0, count - 1].
	first = int64(from);
	if (double(first) < from)
		first++;
	last = int64(to);
	return first <= last;
}


// Writes `word` into the `count` > 0 words from `line` on. Spans of the
// saver's triangles are a few to a few dozen words long, so a short span is
// covered by a fixed set of stores that overlap in its middle: the branches
// depend only on the span's size class, which changes seldom from row to row.
inline void
store_span(uint32* line, int64 count, uint32 word)
{
#if defined(__SSE2__)
	const __m128i words = _mm_set1_epi32(int32(word));
	const auto four = [&](uint32* at) {
		_mm_storeu_si128(reinterpret_cast<__m128i*>(at), words);
	};
	const auto two = [&](uint32* at) {
		_mm_storel_epi64(reinterpret_cast<__m128i*>(at), words);
	};
	uint32* const end = line + count;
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
	for (int64 i = 0; i < count; i++)
		line[i] = word;
#endif
}


// Fills `rows` rows from `line` on between the two walks, within the clip
// columns unless the triangle lies well inside them, and returns the line
// after them. The walks and the line are worked on as locals: the span stores
// may alias anything, and would make the compiler load and store them again
// around every row.
template<bool kClip>
uint32*
fill_rows(uint32* line, size_t wordsPerRow, int64 rows, int64 clipLeft, int64 clipRight,
	EdgeWalk& leftWalk, EdgeWalk& rightWalk, uint32 word)
{
	EdgeWalk left = leftWalk;
	EdgeWalk right = rightWalk;
	for (int64 row = 0; row < rows; row++) {
		const int64 first = kClip ? std::max(clipLeft, -left.quotient) : -left.quotient;
		const int64 last = kClip ? std::min(clipRight, right.quotient) : right.quotient;
		left.NextRow();
		right.NextRow();
		if (first <= last)
			store_span(line + first, last - first + 1, word);
		line += wordsPerRow;
	}
	leftWalk = left;
	rightWalk = right;
	return line;
}


// floor(n / 256) for the row range; an arithmetic shift is a floor division.
int64
floor_pixels(int64 n)
{
	return n >> 8;
}

} // namespace


void
BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	// A view attached to the bitmap itself (the saver's drawing view) is its
	// own clip: no walk up the tree for the bitmap and the clip.
	BBitmap* bitmap = fParent == nullptr ? fBitmap : TargetBitmap();
	if (bitmap == nullptr || bitmap->Bits() == nullptr)
		return;
	const BPoint origin = _Origin();
	const BRect clip
		= fParent == nullptr ? Bounds().OffsetByCopy(origin.x, origin.y) : _Clip();

	if (origin.x != 0 || origin.y != 0) {
		p1 = p1 + origin;
		p2 = p2 + origin;
		p3 = p3 + origin;
	}

	FixedPoint v[3];
	if (!snap(p1.x, v[0].x) || !snap(p1.y, v[0].y) || !snap(p2.x, v[1].x)
		|| !snap(p2.y, v[1].y) || !snap(p3.x, v[2].x) || !snap(p3.y, v[2].y))
		return;

	// Twice the signed area; with |coordinates| <= 2^30 both products and
	// their difference fit in 64 bits.
	const int64 area
		= (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
	if (area == 0)
		return;
	if (area < 0)
		std::swap(v[1], v[2]);

	int64 clipLeft;
	int64 clipRight;
	int64 clipTop;
	int64 clipBottom;
	if (!clip_range(clip.left, clip.right, bitmap->PixelWidth(), clipLeft, clipRight)
		|| !clip_range(clip.top, clip.bottom, bitmap->PixelHeight(), clipTop, clipBottom))
		return;

	// Rows whose centre 256 j + 128 lies between the lowest and highest corner.
	const int64 minY = std::min({v[0].y, v[1].y, v[2].y});
	const int64 maxY = std::max({v[0].y, v[1].y, v[2].y});
	int64 firstRow = std::max(clipTop, -floor_pixels(kHalfPixel - minY));
	int64 lastRow = std::min(clipBottom, floor_pixels(maxY - kHalfPixel));
	if (firstRow > lastRow)
		return;

	// A level edge only decides whether the row at its height is in.
	for (int32 k = 0; k < 3; k++) {
		const FixedPoint a = v[k];
		const FixedPoint b = v[(k + 1) % 3];
		if (b.y != a.y)
			continue;
		if (b.x > a.x) {
			// A top edge: rows whose centre lies on it are in.
			firstRow = std::max(firstRow, -floor_pixels(kHalfPixel - a.y));
		} else {
			// A bottom edge: they are not.
			lastRow = std::min(lastRow, floor_pixels(a.y - 1 - kHalfPixel));
		}
	}
	if (firstRow > lastRow)
		return;

	// Each sloped edge bounds the columns from one side: one edge bounds one
	// side, one or two the other. Two on one side meet at the middle corner;
	// rows down to its height take their bound from the edge above it, the
	// rows below from the edge below it. At the corner's own height the two
	// give the same bound: both lines pass through the corner and, lying on
	// one side, share the tie rule. Elsewhere an edge whose rows these are not
	// bounds nothing that the others leave in.
	struct Edge
	{
		FixedPoint a;
		FixedPoint b;
	};
	Edge lower[2];
	Edge upper[2];
	int32 lowerCount = 0;
	int32 upperCount = 0;
	for (int32 k = 0; k < 3; k++) {
		const FixedPoint a = v[k];
		const FixedPoint b = v[(k + 1) % 3];
		if (b.y < a.y)
			lower[lowerCount++] = {a, b};
		else if (b.y > a.y)
			upper[upperCount++] = {a, b};
	}

	const uint32 word = pixel_word(p.data[0] != 0 ? fHighColor : fLowColor);
	uint32* line = static_cast<uint32*>(bitmap->Bits()) + size_t(firstRow) * size_t(
		bitmap->BytesPerRow() / 4);
	const size_t wordsPerRow = size_t(bitmap->BytesPerRow() / 4);

	EdgeWalk left;
	EdgeWalk right;
	// On a row an edge bounds the columns where it crosses the row, which is
	// between its ends: within a column of the triangle's box. Two columns
	// inside the clip on both sides, clipping can change nothing.
	const int64 minX = std::min({v[0].x, v[1].x, v[2].x});
	const int64 maxX = std::max({v[0].x, v[1].x, v[2].x});
	const bool clipColumns = floor_pixels(minX - kHalfPixel) < clipLeft + 2
		|| floor_pixels(maxX - kHalfPixel) > clipRight - 2;
	const auto fillRows = [&](int64 from, int64 to) {
		line = clipColumns
			? fill_rows<true>(line, wordsPerRow, to - from + 1, clipLeft, clipRight, left, right,
				word)
			: fill_rows<false>(line, wordsPerRow, to - from + 1, clipLeft, clipRight, left,
				right, word);
	};

	if (lowerCount == 1 && upperCount == 1) {
		left.Start(lower[0].a, lower[0].b, firstRow);
		right.Start(upper[0].a, upper[0].b, firstRow);
		fillRows(firstRow, lastRow);
		return;
	}

	// The side with two edges: the first of them reaches the top corner.
	const bool twoLower = lowerCount == 2;
	Edge* pair = twoLower ? lower : upper;
	if (std::min(pair[1].a.y, pair[1].b.y) < std::min(pair[0].a.y, pair[0].b.y))
		std::swap(pair[0], pair[1]);
	const int64 middleY = std::max(pair[0].a.y, pair[0].b.y);
	const int64 splitRow = std::min(lastRow, floor_pixels(middleY - kHalfPixel));

	EdgeWalk& single = twoLower ? right : left;
	EdgeWalk& changing = twoLower ? left : right;
	const Edge& other = twoLower ? upper[0] : lower[0];
	single.Start(other.a, other.b, firstRow);
	if (firstRow <= splitRow) {
		changing.Start(pair[0].a, pair[0].b, firstRow);
		fillRows(firstRow, splitRow);
	}
	const int64 restRow = std::max(firstRow, splitRow + 1);
	if (restRow <= lastRow) {
		changing.Start(pair[1].a, pair[1].b, restRow);
		fillRows(restRow, lastRow);
	}
}
