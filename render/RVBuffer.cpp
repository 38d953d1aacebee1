#include "render/RVBuffer.h"

#include "fill/TriangleFiller.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"

#include <Point.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>


namespace {

// trunc(high - low) of a bitmap extent, the difference taken in double, and
// saturated where the bitmap has no pixels anyway (NaN, and far beyond its
// largest size), so that the conversion and the + 1 after it are defined.
int32
truncated_extent(float low, float high)
{
	const double extent = double(high) - low;
	if (std::isnan(extent))
		return 0;
	return int32(std::clamp(extent, -1073741824.0, 1073741824.0));
}


// trunc(value) when it fits in a 32-bit int; false for NaN and beyond.
bool
truncate_to_int(double value, int& result)
{
	if (!(value > -2147483649.0 && value < 2147483648.0))
		return false;
	result = int(value);
	return true;
}


// The column and row of a model point: the projection sums truncated once.
bool
project(const RVBuffer& buffer, const RVVertex& point, int& column, int& row)
{
	return truncate_to_int(double(buffer.scale) * point.x + buffer.width / 2, column)
		&& truncate_to_int(double(buffer.scale) * point.y + buffer.height / 2, row);
}


// The B_RGB32 word of a colour: blue in the low byte, then green, then red,
// the top byte 0.
uint32
pixel_of(rgb_color color)
{
	return uint32(color.red) << 16 | uint32(color.green) << 8 | uint32(color.blue);
}


// The buffer's pixels as its own operations see them: width x height pixels,
// never more than the bitmap holds, rows BytesPerRow apart.
class PixelArea
{
public:
	explicit PixelArea(const RVBuffer& buffer) :
		fBits(static_cast<uint32*>(buffer.Bits())),
		fWordsPerRow(buffer.BytesPerRow() / 4),
		fColumns(0),
		fRows(0)
	{
		if (fBits == nullptr || fWordsPerRow <= 0)
			return;
		fColumns = std::min<int64>(buffer.width, fWordsPerRow);
		fRows = std::min<int64>(buffer.height, buffer.BitsLength() / buffer.BytesPerRow());
	}

	int64 Columns() const { return fColumns; }
	int64 Rows() const { return fRows; }

	void Plot(int64 column, int64 row, uint32 word)
	{
		if (column >= 0 && column < fColumns && row >= 0 && row < fRows)
			fBits[row * fWordsPerRow + column] = word;
	}

private:
	uint32* fBits;
	int64 fWordsPerRow;
	int64 fColumns;
	int64 fRows;
};


// The error-term walk of a line, with the driving coordinate stepping once per
// pixel. Step k (0 <= k < steps) plots
//   major0 + majorSign k,  minor0 + minorSign ceil((2 minorDelta k - majorDelta)
//                                                  / (2 majorDelta)),
// which is what the error term D = 2 minorDelta - majorDelta, stepped with
// "D > 0: the minor coordinate moves", produces. Only the steps whose driving
// coordinate lies inside the area are walked, with the error term worked out
// for the first of them, so a line of any length ends at once and plots
// exactly the pixels, in the order, of the full walk.
struct LineWalk
{
	int64 major0;
	int64 majorSign;
	int64 majorDelta;
	int64 minor0;
	int64 minorSign;
	int64 minorDelta;

	template <typename PlotFunction> void Run(int64 majorLimit, PlotFunction plot) const
	{
		const int64 steps = majorDelta;
		// Steps whose major coordinate lies in [0, majorLimit).
		int64 first = majorSign > 0 ? -major0 : major0 - (majorLimit - 1);
		int64 last = majorSign > 0 ? majorLimit - 1 - major0 : major0;
		first = std::max<int64>(first, 0);
		last = std::min(last, steps - 1);
		if (first > last)
			return;

		// The minor offset at step `first` is
		//   ceil((2 minorDelta first - majorDelta) / (2 majorDelta))
		//     = q + (2 r > majorDelta ? 1 : 0)
		// with q and r the quotient and remainder of minorDelta first by
		// majorDelta. That product stays below 2^64 for any two 32-bit end
		// points, so unsigned 64 bits hold it exactly.
		const uint64 product = uint64(minorDelta) * uint64(first);
		const int64 quotient = int64(product / uint64(majorDelta));
		const int64 remainder = int64(product % uint64(majorDelta));
		const bool roundsUp = 2 * remainder > majorDelta;
		// The error term after step `first`, 2 minorDelta (first + 1)
		// - majorDelta - 2 majorDelta offset, with the large parts cancelled.
		int64 error = 2 * remainder + 2 * minorDelta - majorDelta - (roundsUp ? 2 * majorDelta : 0);
		int64 minor = minor0 + minorSign * (quotient + (roundsUp ? 1 : 0));

		for (int64 k = first; k <= last; k++) {
			plot(major0 + majorSign * k, minor);
			if (error > 0) {
				error += 2 * (minorDelta - majorDelta);
				minor += minorSign;
			} else
				error += 2 * minorDelta;
		}
	}
};


// The shaded value of one colour channel: trunc(shade x value), low 8 bits.
uint8
shaded_channel(float shade, uint8 value)
{
	// A shade between 0 and 1, the only kind a unit normal gives, needs no
	// wrapping.
	const double exact = double(shade) * value;
	if (exact >= 0 && exact < 256)
		return uint8(exact);
	const double product = std::trunc(exact);
	if (!std::isfinite(product))
		return 0;
	return uint8(int64(std::fmod(product, 256.0)) & 0xff);
}

// The bitmap's pixels, every column of every row, as a view over the whole
// bitmap would reach them.
fill::PixelTarget
whole_bitmap(const BBitmap& bitmap)
{
	fill::PixelTarget target;
	const int64 wordsPerRow = bitmap.BytesPerRow() / 4;
	if (bitmap.Bits() == nullptr || wordsPerRow <= 0)
		return target;
	target.bits = static_cast<uint32_t*>(bitmap.Bits());
	target.wordsPerRow = wordsPerRow;
	target.right = wordsPerRow - 1;
	target.bottom = int64(bitmap.BitsLength()) / bitmap.BytesPerRow() - 1;
	return target;
}

} // namespace


RVBuffer::RVBuffer(BRect bounds, float scale) :
	BBitmap(bounds, B_RGB32, true, false),
	pixels(static_cast<uint32*>(Bits())),
	scale(scale),
	width(truncated_extent(bounds.left, bounds.right) + 1),
	height(truncated_extent(bounds.top, bounds.bottom) + 1)
{
}


RVBuffer::RVBuffer(BRect bounds) :
	BBitmap(bounds, B_RGB32, true, false),
	pixels(static_cast<uint32*>(Bits())),
	scale(1),
	width(truncated_extent(bounds.left, bounds.right)),
	height(truncated_extent(bounds.top, bounds.bottom))
{
}


RVBuffer::~RVBuffer() = default;


void
RVBuffer::SetScale(float s)
{
	if (s > 0 && s != scale) {
		scale = s;
		// The kept frames were drawn at the old scale.
		fFrame.DropKept();
	}
}


void
RVBuffer::Clear()
{
	fFrame.Cleared(_Canvas());
	if (Bits() == nullptr || width <= 0 || height <= 0)
		return;
	// The first width x height words, which are whole rows when the rows are
	// width words apart; never beyond the bitmap.
	const size_t words
		= std::min(size_t(width) * size_t(height), size_t(BitsLength()) / sizeof(uint32));
	// Plain stores, not streamed ones: the frame's rows come next and find
	// the lines in the cache.
	std::memset(Bits(), 0, words * sizeof(uint32));
}


void
RVBuffer::ClearDrawn()
{
	const FrameBands::Canvas canvas = _Canvas();
	fFrame.FinishFrame(canvas);
	if (fFrame.MustClearAll(canvas))
		Clear();
	else
		fFrame.ClearDrawn(canvas);
}


void
RVBuffer::StartFrame()
{
	_StartFrame(nullptr);
}


bool
RVBuffer::StartFrame(const FrameKey& key)
{
	return _StartFrame(&key);
}


bool
RVBuffer::_StartFrame(const FrameKey* key)
{
	const FrameBands::Canvas canvas = _Canvas();
	fFrame.FinishFrame(canvas);
	const bool wholeCleared = fFrame.MustClearAll(canvas);
	if (wholeCleared)
		Clear();
	return fFrame.StartFrame(canvas, key, wholeCleared);
}


BRect
RVBuffer::ChangedRect() const
{
	PixelRect changed;
	if (!fFrame.ChangedRect(_Canvas(), changed))
		return BRect(Bounds().LeftTop(), Bounds().RightBottom());
	if (changed.IsEmpty())
		return BRect();
	const BPoint origin = Bounds().LeftTop();
	return BRect(origin.x + float(changed.left), origin.y + float(changed.top),
		origin.x + float(changed.right), origin.y + float(changed.bottom));
}


FrameBands::Canvas
RVBuffer::_Canvas() const
{
	FrameBands::Canvas canvas;
	canvas.pixels = whole_bitmap(*this);
	canvas.byParts = canvas.pixels.bits != nullptr && width > 0
		&& canvas.pixels.wordsPerRow == int64(width) && canvas.pixels.bottom + 1 == int64(height)
		&& int64(BytesPerRow()) == 4 * int64(width);
	return canvas;
}


void
RVBuffer::DrawDot(RVTriangle& triangle)
{
	fFrame.DrawOther(_Canvas());
	PixelArea area(*this);
	const uint32 word = pixel_of(triangle.color);
	for (const RVVertex& corner : triangle.vertex) {
		int column;
		int row;
		if (project(*this, corner, column, row))
			area.Plot(column, row, word);
	}
}


void
RVBuffer::DrawDot(float x, float y, float, rgb_color color)
{
	fFrame.DrawOther(_Canvas());
	int column;
	int row;
	if (truncate_to_int(double(width / 2) + x, column)
		&& truncate_to_int(double(height / 2) + y, row))
		PixelArea(*this).Plot(column, row, pixel_of(color));
}


void
RVBuffer::Line(int x0, int y0, int x1, int y1, rgb_color color)
{
	// The absolute differences as 32-bit values: the one difference whose
	// absolute value does not fit, -2^31, is reported when rows would drive.
	const int32 dx32 = int32(uint32(x1) - uint32(x0));
	const int32 dy32 = int32(uint32(y1) - uint32(y0));
	const int32 ax32 = dx32 < 0 ? int32(0u - uint32(dx32)) : dx32;
	const int32 ay32 = dy32 < 0 ? int32(0u - uint32(dy32)) : dy32;
	if (ay32 > ax32 && (ax32 < 0 || ay32 < 0))
		printf("jongen daar klop gene klood van abs\n");

	// The walk itself uses the exact differences. Where the 32-bit ones
	// overflow (a difference of -2^31), or the error term's steps of twice
	// their difference do (lines of 2^30 pixels and more), a 32-bit walk would
	// head off in another direction than its end point, a column for a nearly
	// level line; this one always runs towards the end point.
	const int64 dx = int64(x1) - x0;
	const int64 dy = int64(y1) - y0;
	const int64 sx = dx < 0 ? -1 : 1;
	const int64 sy = dy < 0 ? -1 : 1;
	const int64 ax = dx < 0 ? -dx : dx;
	const int64 ay = dy < 0 ? -dy : dy;

	fFrame.DrawOther(_Canvas());
	PixelArea area(*this);
	const uint32 word = pixel_of(color);
	area.Plot(x0, y0, word);
	if (ay > ax) {
		const LineWalk walk = {y0, sy, ay, x0, sx, ax};
		walk.Run(area.Rows(), [&](int64 y, int64 x) { area.Plot(x, y, word); });
	} else if (ax > 0) {
		const LineWalk walk = {x0, sx, ax, y0, sy, ay};
		walk.Run(area.Columns(), [&](int64 x, int64 y) { area.Plot(x, y, word); });
	}
}


void
RVBuffer::DrawWire(RVTriangle& triangle)
{
	int columns[3];
	int rows[3];
	bool projected[3];
	for (int k = 0; k < 3; k++)
		projected[k] = project(*this, triangle.vertex[k], columns[k], rows[k]);

	// An edge with an end that has no pixel position is left out.
	const int edges[3][2] = {{0, 1}, {1, 2}, {0, 2}};
	for (const auto& edge : edges) {
		const int from = edge[0];
		const int to = edge[1];
		if (projected[from] && projected[to])
			Line(columns[from], rows[from], columns[to], rows[to], triangle.color);
	}
}


void
RVBuffer::DrawGourand(RVTriangle&)
{
}


void
RVBuffer::DrawFlat(RVTriangle& triangle)
{
	// The same unit vector on every call, so it is worked out once.
	static const RVVertex light = [] {
		RVVertex unit;
		unit.Normalize(RVVertex(1.5f, 0.5f, -2.0f));
		return unit;
	}();
	// w.z takes no part.
	const RVVertex w = triangle.normal * light;
	const float shade = float(1.0 - std::sqrt(double(w.x) * w.x + double(w.y) * w.y) / 1.5);

	rgb_color color = triangle.color;
	color.red = shaded_channel(shade, color.red);
	color.green = shaded_channel(shade, color.green);
	color.blue = shaded_channel(shade, color.blue);

	BPoint corners[3];
	for (int k = 0; k < 3; k++) {
		const RVVertex& v = triangle.vertex[k];
		corners[k] = BPoint(
			float(double(scale) * v.x + width / 2), float(double(scale) * v.y + height / 2));
	}
	const uint32 word = pixel_of(color);
	if (!fFrame.Hold(corners, word))
		fFrame.Add(_Canvas(), corners, word);
}


void
RVBuffer::MakeReady()
{
	fFrame.FinishFrame(_Canvas());
}


int
InvalideLambda(float l1, float l2, float l3)
{
	const float epsilon = 1e-15f;
	if (l1 < epsilon || l1 > 1)
		return 1;
	if (l2 < epsilon || l2 > 1)
		return 2;
	if (l3 < epsilon || l3 > 1)
		return 3;
	if (l1 <= epsilon || l1 >= 1)
		return 1;
	if (l2 <= epsilon || l2 >= 1)
		return 2;
	if (l3 <= epsilon || l3 >= 1)
		return 3;
	return -1;
}
