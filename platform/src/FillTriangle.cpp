// The triangle filler: the rule that GPUs use, so that every frame is exactly
// reproducible and triangles that share an edge neither overlap nor leave gaps.
//
// Corners are snapped to fixed point with 8 fractional bits. A pixel (i, j) is
// sampled at its centre (256 i + 128, 256 j + 128) and is covered when every
// edge function is positive there, or zero on a top or left edge.
//
// The filler walks the triangle's rows. On each row every sloped edge bounds
// the covered columns from one side: the bound is the floor of a linear
// function of the row, stepped from row to row as quotient and remainder, so
// the work per row is a few additions without branches and one std::fill over
// the span. A level edge only decides whether the row at its height is in.
#include <View.h>

#include <Bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>


namespace {

// Corners further out than this are not filled; it keeps every product of the
// edge functions within 64 bits.
constexpr double kMaxCoordinate = 4194304.0; // 2^22

constexpr int64 kSubPixels = 256;
constexpr int64 kHalfPixel = 128;
// Beyond any column, on both sides.
constexpr int64 kUnbounded = int64(1) << 62;


struct FixedPoint
{
	int64 x;
	int64 y;
};


bool
snap(float c, int64& q)
{
	const double value = c;
	if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate)
		return false;
	// floor() without a library call: |t| < 2^31, where truncation is exact.
	const double t = value * 256.0 + 0.5;
	q = int64(t);
	if (double(q) > t)
		q--;
	return true;
}


// floor(n / d) for d > 0, with the remainder in [0, d).
void
floor_divide(int64 n, int64 d, int64& quotient, int64& remainder)
{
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

	void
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

	// A walk that bounds nothing, on either side.
	void
	StartUnbounded()
	{
		quotient = kUnbounded;
		remainder = 0;
		divisor = 1;
		quotientStep = 0;
		remainderStep = 0;
	}

	void
	NextRow()
	{
		quotient += quotientStep;
		remainder += remainderStep;
		// Without a branch: the carry is as good as random from row to row.
		const int64 carry = remainder >= divisor ? 1 : 0;
		quotient += carry;
		remainder -= carry * divisor;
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
	BBitmap* bitmap = TargetBitmap();
	if (bitmap == nullptr || bitmap->Bits() == nullptr)
		return;

	const BPoint origin = _Origin();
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

	const BRect clip = _Clip();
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

	// Each sloped edge bounds the columns from one side.
	EdgeWalk lower[2];
	EdgeWalk upper[2];
	int32 lowerCount = 0;
	int32 upperCount = 0;
	for (int32 k = 0; k < 3; k++) {
		const FixedPoint a = v[k];
		const FixedPoint b = v[(k + 1) % 3];
		if (b.y < a.y)
			lower[lowerCount++].Start(a, b, firstRow);
		else if (b.y > a.y)
			upper[upperCount++].Start(a, b, firstRow);
	}
	// A triangle has one or two edges on each side; the place of a missing
	// second one takes a walk that bounds nothing, so that the row loop has no
	// branches on the edge count.
	if (lowerCount == 1)
		lower[1].StartUnbounded();
	if (upperCount == 1)
		upper[1].StartUnbounded();

	const uint32 word = pixel_word(p.data[0] != 0 ? fHighColor : fLowColor);
	uint32* const bits = static_cast<uint32*>(bitmap->Bits());
	const size_t wordsPerRow = size_t(bitmap->BytesPerRow() / 4);

	for (int64 row = firstRow; row <= lastRow; row++) {
		const int64 first
			= std::max({clipLeft, -lower[0].quotient, -lower[1].quotient});
		const int64 last = std::min({clipRight, upper[0].quotient, upper[1].quotient});
		lower[0].NextRow();
		lower[1].NextRow();
		upper[0].NextRow();
		upper[1].NextRow();
		if (first <= last) {
			uint32* line = bits + size_t(row) * wordsPerRow;
			std::fill(line + first, line + last + 1, word);
		}
	}
}
