#include "render/RVBuffer.h"

#include "fill/TriangleFiller.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"

#include <Point.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>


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


void
fill_flat(const fill::PixelTarget& target, const BPoint corner[3], rgb_color color)
{
	fill::fill_triangle(target, {corner[0].x, corner[0].y}, {corner[1].x, corner[1].y},
		{corner[2].x, corner[2].y}, pixel_of(color));
}

} // namespace


RVBuffer::RVBuffer(BRect bounds, float scale) :
	BBitmap(bounds, B_RGB32, true, false),
	pixels(static_cast<uint32*>(Bits())),
	scale(scale),
	width(truncated_extent(bounds.left, bounds.right) + 1),
	height(truncated_extent(bounds.top, bounds.bottom) + 1)
{
	_ForgetReached();
}


RVBuffer::RVBuffer(BRect bounds) :
	BBitmap(bounds, B_RGB32, true, false),
	pixels(static_cast<uint32*>(Bits())),
	scale(1),
	width(truncated_extent(bounds.left, bounds.right)),
	height(truncated_extent(bounds.top, bounds.bottom))
{
	_ForgetReached();
}


RVBuffer::~RVBuffer() = default;


void
RVBuffer::SetScale(float s)
{
	if (s > 0)
		scale = s;
}


void
RVBuffer::Clear()
{
	// Whatever was pending would be cleared away.
	fPending = false;
	fClearPending = false;
	fPendingTriangles.clear();
	// Afterwards only what is drawn next differs from 0.
	fClearedBits = Bits();
	fReachedAll = false;
	fClearedAll = true;
	fCleared = PixelRect();
	_ForgetReached();
	if (Bits() == nullptr || width <= 0 || height <= 0)
		return;
	// The first width x height words, which are whole rows when the rows are
	// width words apart; never beyond the bitmap.
	const size_t words
		= std::min(size_t(width) * size_t(height), size_t(BitsLength()) / sizeof(uint32));
	// Plain stores, not streamed ones: the frame's fill comes next and finds
	// the lines in the cache.
	std::memset(Bits(), 0, words * sizeof(uint32));
}


void
RVBuffer::ClearDrawn()
{
	_StartClear(false);
}


void
RVBuffer::StartFrame()
{
	_StartClear(true);
	fPending = true;
}


BRect
RVBuffer::ChangedRect() const
{
	PixelRect drawn;
	if (fClearedAll || !_DrawnRect(drawn))
		return BRect(Bounds().LeftTop(), Bounds().RightBottom());
	PixelRect changed = drawn;
	if (fCleared.left <= fCleared.right && fCleared.top <= fCleared.bottom) {
		if (changed.left > changed.right || changed.top > changed.bottom)
			changed = fCleared;
		else {
			changed.left = std::min(changed.left, fCleared.left);
			changed.top = std::min(changed.top, fCleared.top);
			changed.right = std::max(changed.right, fCleared.right);
			changed.bottom = std::max(changed.bottom, fCleared.bottom);
		}
	}
	if (changed.left > changed.right || changed.top > changed.bottom)
		return BRect();
	const BPoint origin = Bounds().LeftTop();
	return BRect(origin.x + float(changed.left), origin.y + float(changed.top),
		origin.x + float(changed.right), origin.y + float(changed.bottom));
}


void
RVBuffer::_StartClear(bool withTheBands)
{
	_DrawPending();
	PixelRect drawn;
	if (!_DrawnRect(drawn)) {
		Clear();
		return;
	}
	if (!withTheBands)
		_ClearRows(drawn, drawn.top, drawn.bottom);
	fCleared = drawn;
	fClearedAll = false;
	fClearPending = withTheBands;
	_ForgetReached();
}


bool
RVBuffer::_DrawnRect(PixelRect& drawn) const
{
	// The words Clear zeroes are a rectangle of whole rows only where the
	// rows are width words apart.
	if (fReachedAll || Bits() != fClearedBits || int64(BytesPerRow()) != 4 * int64(width))
		return false;
	drawn = PixelRect();
	const PixelArea area(*this);
	if (!(fReachedLeft <= fReachedRight && fReachedTop <= fReachedBottom) || area.Columns() <= 0
		|| area.Rows() <= 0)
		return true;
	// A covered pixel's centre lies within the corners once they are snapped
	// to 1/256 of a pixel, so one pixel more on either side holds every
	// pixel the filler wrote (clamped before the conversion, so that it is
	// defined).
	const auto span = [](float low, float high, int64 count, int64& first, int64& last) {
		first = int64(std::clamp(std::floor(low), 1.0f, float(count))) - 1;
		last = int64(std::clamp(std::floor(high), -1.0f, float(count - 2))) + 1;
	};
	span(fReachedLeft, fReachedRight, area.Columns(), drawn.left, drawn.right);
	span(fReachedTop, fReachedBottom, area.Rows(), drawn.top, drawn.bottom);
	return true;
}


void
RVBuffer::_ClearRows(const PixelRect& rect, int64 fromRow, int64 toRow)
{
	if (rect.left > rect.right)
		return;
	uint32* const bits = static_cast<uint32*>(Bits());
	const size_t bytes = size_t(rect.right - rect.left + 1) * sizeof(uint32);
	for (int64 row = std::max(fromRow, rect.top); row <= std::min(toRow, rect.bottom); row++)
		std::memset(bits + row * width + rect.left, 0, bytes);
}


void
RVBuffer::DrawDot(RVTriangle& triangle)
{
	_DrawPending();
	fReachedAll = true;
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
	_DrawPending();
	fReachedAll = true;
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

	_DrawPending();
	fReachedAll = true;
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
	// A NaN corner is never the smaller or larger one, which does no harm:
	// the filler fills no triangle with a NaN corner.
	fReachedLeft = std::min({fReachedLeft, corners[0].x, corners[1].x, corners[2].x});
	fReachedRight = std::max({fReachedRight, corners[0].x, corners[1].x, corners[2].x});
	fReachedTop = std::min({fReachedTop, corners[0].y, corners[1].y, corners[2].y});
	fReachedBottom = std::max({fReachedBottom, corners[0].y, corners[1].y, corners[2].y});
	if (!fPending) {
		fill_flat(whole_bitmap(*this), corners, color);
		return;
	}
	// A mesh of any size is drawn in parts of at most this many triangles,
	// so that what waits for the bands stays small beside the mesh.
	constexpr size_t kMostPending = 65536;
	if (fPendingTriangles.size() == kMostPending) {
		_DrawPending();
		fPending = true;
	}
	fPendingTriangles.push_back({{corners[0], corners[1], corners[2]}, color, 0, -1});
}


void
RVBuffer::_DrawPending()
{
	if (!fPending)
		return;
	fPending = false;
	// Rows of the bitmap, which the filler draws into, and of the cleared
	// words.
	fill::PixelTarget target = whole_bitmap(*this);
	const int64 wordsPerRow = target.wordsPerRow;
	const int64 rows = target.bottom + 1;
	if (rows <= 0) {
		fPendingTriangles.clear();
		fClearPending = false;
		return;
	}
	// Bands of about kBandBytes of the rows' reached columns, which the
	// cache holds while the band is cleared and filled: a power of two of
	// at least 16 rows, so that a row's band is a shift away.
	constexpr int64 kBandBytes = 256 * 1024;
	const int64 columns = fReachedLeft <= fReachedRight
		? int64(std::clamp(fReachedRight - fReachedLeft + 3, 1.0f, float(wordsPerRow)))
		: wordsPerRow;
	int32 bandShift = 4;
	while (bandShift < 30 && (int64(3) << bandShift) <= 2 * kBandBytes / (4 * columns))
		bandShift++;
	const int64 bandRows = int64(1) << bandShift;
	const int64 bands = (rows + bandRows - 1) >> bandShift;

	// The triangles of each band, in drawing order. A triangle covers the
	// rows whose centres lie between its snapped corners, which are all
	// within the rows of its corners; corners that the filler does not fill
	// (NaN, infinite) put it in no band.
	fBandStart.assign(size_t(bands) + 1, 0);
	for (PendingTriangle& pending : fPendingTriangles) {
		const BPoint* c = pending.corner;
		const float top = std::min({c[0].y, c[1].y, c[2].y});
		const float bottom = std::max({c[0].y, c[1].y, c[2].y});
		if (!(std::isfinite(c[0].y) && std::isfinite(c[1].y) && std::isfinite(c[2].y)) || bottom < 0
			|| top >= float(rows))
			continue;
		pending.firstBand = int32(int64(std::max(0.0f, std::floor(top))) >> bandShift);
		pending.lastBand = int32(int64(std::floor(std::min(bottom, float(rows - 1)))) >> bandShift);
		for (int64 band = pending.firstBand; band <= pending.lastBand; band++)
			fBandStart[size_t(band) + 1]++;
	}
	for (int64 band = 0; band < bands; band++)
		fBandStart[size_t(band) + 1] += fBandStart[size_t(band)];
	// Room for some more than this frame needs, so that later frames, whose
	// triangles cross a few more bands, need no more.
	const size_t listed = size_t(fBandStart[size_t(bands)]);
	if (fBandTriangles.size() < listed)
		fBandTriangles.resize(listed + listed / 2);
	fBandNext.assign(fBandStart.begin(), fBandStart.end() - 1);
	for (size_t i = 0; i < fPendingTriangles.size(); i++) {
		const PendingTriangle& pending = fPendingTriangles[i];
		for (int64 band = pending.firstBand; band <= pending.lastBand; band++)
			fBandTriangles[size_t(fBandNext[size_t(band)]++)] = int32(i);
	}

	for (int64 band = 0; band < bands; band++) {
		const int64 first = band * bandRows;
		const int64 last = std::min(rows, first + bandRows) - 1;
		if (fClearPending)
			_ClearRows(fCleared, first, last);
		target.top = first;
		target.bottom = last;
		for (int64 k = fBandStart[size_t(band)]; k < fBandStart[size_t(band) + 1]; k++) {
			const PendingTriangle& pending = fPendingTriangles[size_t(fBandTriangles[size_t(k)])];
			fill_flat(target, pending.corner, pending.color);
		}
	}
	fPendingTriangles.clear();
	fClearPending = false;
}


void
RVBuffer::MakeReady()
{
	_DrawPending();
}


void
RVBuffer::_ForgetReached()
{
	fReachedLeft = std::numeric_limits<float>::infinity();
	fReachedRight = -std::numeric_limits<float>::infinity();
	fReachedTop = std::numeric_limits<float>::infinity();
	fReachedBottom = -std::numeric_limits<float>::infinity();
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
