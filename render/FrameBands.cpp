#include "render/FrameBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>


namespace {

// A mesh of any size is drawn in parts of at most this many triangles, so
// that what waits for the bands stays small beside the mesh.
constexpr size_t kMostPending = 65536;

// Bands of about this many bytes of the rows' reached columns, which the
// cache holds while the band is filled and written out.
constexpr int64 kBandBytes = 256 * 1024;

// The band of its own holds at least 16 whole rows, and more up to this.
constexpr int64 kLargestBandBytes = 1024 * 1024;

// More frames than a rise and fall has, with the first rise's besides.
constexpr size_t kMostKept = 64;


void
fill_flat(const fill::PixelTarget& target, const BPoint corner[3], uint32_t word)
{
	fill::fill_triangle(target, {corner[0].x, corner[0].y}, {corner[1].x, corner[1].y},
		{corner[2].x, corner[2].y}, word);
}


void
clear_words(uint32_t* line, int64 from, int64 to)
{
	if (from <= to)
		std::memset(line + from, 0, size_t(to - from + 1) * sizeof(uint32_t));
}


// The rows of either range; an empty one is top > bottom.
void
join_rows(int64& top, int64& bottom, int64 otherTop, int64 otherBottom)
{
	if (otherTop > otherBottom)
		return;
	if (top > bottom) {
		top = otherTop;
		bottom = otherBottom;
		return;
	}
	top = std::min(top, otherTop);
	bottom = std::max(bottom, otherBottom);
}

} // namespace


FrameBands::FrameBands(size_t keptBytes) : fKeptCapacity(keptBytes / sizeof(uint32_t))
{
	_ForgetReached();
}


void
FrameBands::Cleared(const Canvas& canvas)
{
	// Whatever was pending would be cleared away.
	fPending = false;
	fFirstPart = false;
	fPendingTriangles.clear();
	_StopKeeping();
	// Afterwards only what is drawn next differs from 0.
	fClearedBits = canvas.pixels.bits;
	fReachedAll = false;
	fClearedAll = true;
	fCleared = PixelRect();
	_ForgetReached();
	_EmptyRows(canvas);
}


void
FrameBands::DrawOther(const Canvas& canvas)
{
	DrawPending(canvas);
	_StopKeeping();
	fReachedAll = true;
}


bool
FrameBands::MustClearAll(const Canvas& canvas) const
{
	return fReachedAll || canvas.pixels.bits != fClearedBits || !canvas.byParts;
}


void
FrameBands::ClearDrawn(const Canvas& canvas)
{
	const PixelRect drawn = _Reach(canvas);
	if (!drawn.IsEmpty()) {
		const size_t bytes = size_t(drawn.right - drawn.left + 1) * sizeof(uint32_t);
		for (int64 row = drawn.top; row <= drawn.bottom; row++)
			std::memset(
				canvas.pixels.bits + row * canvas.pixels.wordsPerRow + drawn.left, 0, bytes);
	}
	fCleared = drawn;
	fClearedAll = false;
	_ForgetReached();
	_EmptyRows(canvas);
}


bool
FrameBands::StartFrame(const Canvas& canvas, const FrameKey* key, bool wholeCleared)
{
	fKeeping = Keeping::kNo;
	if (!wholeCleared) {
		fCleared = _Reach(canvas);
		fClearedAll = false;
		if (!fRowsKnown)
			_RowsFrom(fCleared);
	}
	_ForgetReached();
	fPending = true;
	fFirstPart = canvas.byParts;
	if (key == nullptr || !canvas.byParts)
		return false;

	// The kept frames are of one kind and one canvas.
	const fill::PixelTarget& pixels = canvas.pixels;
	if (key->triangles != fKeptKind.triangles || key->mode != fKeptKind.mode
		|| pixels.bits != fKeptCanvas.bits || pixels.wordsPerRow != fKeptCanvas.wordsPerRow
		|| pixels.bottom != fKeptCanvas.bottom) {
		DropKept();
		fKeptKind = *key;
		fKeptCanvas = pixels;
	}
	for (const KeptFrame& kept : fKept) {
		if (kept.key == *key) {
			fPending = false;
			fFirstPart = false;
			_Replay(canvas, kept);
			return true;
		}
	}
	// Taken once, for the first frame that is kept; pages that nothing is
	// written to take no memory.
	if (fKeptWords == nullptr && fKeptCapacity > 0) {
		fKeptWords.reset(new uint32_t[fKeptCapacity]);
		fKept.reserve(kMostKept);
	}
	if (!fKeptFull && fKept.size() < kMostKept && fKeptWords != nullptr) {
		fKeeping = Keeping::kOpen;
		fKeepingKey = *key;
	}
	return false;
}


bool
FrameBands::Hold(const BPoint corner[3], uint32_t word)
{
	if (!fPending || fPendingTriangles.size() == kMostPending)
		return false;
	_Extend(corner);
	fPendingTriangles.push_back({{corner[0], corner[1], corner[2]}, word, 0, -1});
	return true;
}


void
FrameBands::Add(const Canvas& canvas, const BPoint corner[3], uint32_t word)
{
	if (Hold(corner, word))
		return;
	// Drawn in parts, or after its end, a frame is not kept.
	_StopKeeping();
	if (fPending) {
		DrawPending(canvas);
		fPending = true;
		Hold(corner, word);
		return;
	}
	_Extend(corner);
	fill_flat(canvas.pixels, corner, word);
	fRowsKnown = false;
}


void
FrameBands::DrawPending(const Canvas& canvas)
{
	if (!fPending)
		return;
	fPending = false;
	const bool firstPart = fFirstPart;
	fFirstPart = false;
	const fill::PixelTarget& pixels = canvas.pixels;
	const int64 wordsPerRow = pixels.wordsPerRow;
	const int64 rows = pixels.bottom + 1;
	if (rows <= 0 || wordsPerRow <= 0) {
		fPendingTriangles.clear();
		_StopKeeping();
		return;
	}
	const PixelRect reach = _Reach(canvas);

	// Bands of about kBandBytes of the reached columns: a power of two of at
	// least 16 rows, so that a row's band is a shift away, and no more than
	// the band of its own holds.
	const int64 columns = reach.IsEmpty() ? wordsPerRow : reach.right - reach.left + 1;
	int32 bandShift = 4;
	while (bandShift < 30 && (int64(3) << bandShift) <= 2 * kBandBytes / (4 * columns))
		bandShift++;
	if (firstPart) {
		if (fBand.empty()) {
			fBand.assign(size_t(std::max(16 * wordsPerRow, kLargestBandBytes / 4)), 0);
			fRowRuns.resize(size_t(wordsPerRow));
		}
		while (bandShift > 4 && (wordsPerRow << bandShift) > int64(fBand.size()))
			bandShift--;
	}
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
	const auto fillBand = [&](const fill::PixelTarget& target, int64 band) {
		for (int64 k = fBandStart[size_t(band)]; k < fBandStart[size_t(band) + 1]; k++) {
			const PendingTriangle& pending = fPendingTriangles[size_t(fBandTriangles[size_t(k)])];
			fill_flat(target, pending.corner, pending.word);
		}
	};

	if (!firstPart) {
		// Drawn over what the first part drew.
		fill::PixelTarget target = pixels;
		for (int64 band = 0; band < bands; band++) {
			target.top = band * bandRows;
			target.bottom = std::min(rows, target.top + bandRows) - 1;
			fillBand(target, band);
		}
		fPendingTriangles.clear();
		fRowsKnown = false;
		return;
	}

	// The rows that the last frame or this one drew.
	int64 top = fRowsTop;
	int64 bottom = fRowsBottom;
	join_rows(top, bottom, reach.top, reach.bottom);
	size_t keptStart = fKeptUsed;
	for (int64 band = top >> bandShift; band <= bottom >> bandShift && top <= bottom; band++) {
		const int64 first = band * bandRows;
		const int64 last = std::min(rows, first + bandRows) - 1;
		fill::PixelTarget target
			= {fBand.data(), wordsPerRow, 0, first, wordsPerRow - 1, last, first};
		fillBand(target, band);
		for (int64 row = std::max(first, top); row <= std::min(last, bottom); row++) {
			if (row < reach.top || row > reach.bottom) {
				_ClearBeyond(canvas, row, 0, -1);
				continue;
			}
			uint32_t* line = fBand.data() + (row - first) * wordsPerRow;
			int64 left = reach.left;
			int64 right = reach.right;
			while (left <= right && line[left] == 0)
				left++;
			while (right >= left && line[right] == 0)
				right--;
			int64 count = 0;
			if (left <= right) {
				const size_t bytes = size_t(right - left + 1) * sizeof(uint32_t);
				std::memcpy(pixels.bits + row * wordsPerRow + left, line + left, bytes);
				if (fKeeping == Keeping::kOpen)
					count = fill::find_runs(line + left, right - left + 1, fRowRuns.data());
				std::memset(line + left, 0, bytes);
			}
			_ClearBeyond(canvas, row, left, right);
			if (fKeeping != Keeping::kOpen)
				continue;
			if (fKeptCapacity - fKeptUsed < size_t(count) + 2) {
				// Past the bound: what is kept stays, nothing more is.
				fKeptFull = true;
				fKeeping = Keeping::kNo;
				fKeptUsed = keptStart;
				continue;
			}
			uint32_t* kept = fKeptWords.get() + fKeptUsed;
			kept[0] = uint32_t(left);
			kept[1] = uint32_t(count);
			std::copy_n(fRowRuns.data(), count, kept + 2);
			fKeptUsed += size_t(count) + 2;
		}
	}
	fPendingTriangles.clear();
	fRowsKnown = true;
	fRowsTop = reach.top;
	fRowsBottom = reach.bottom;
	if (fKeeping == Keeping::kOpen) {
		KeptFrame kept = {fKeepingKey, keptStart, fKeptUsed, reach.top,
			reach.IsEmpty() ? 0 : reach.bottom - reach.top + 1, {}};
		std::copy_n(fReached, 4, kept.reached);
		fKept.push_back(kept);
		fKeeping = Keeping::kWritten;
	}
}


void
FrameBands::FinishFrame(const Canvas& canvas)
{
	DrawPending(canvas);
	fKeeping = Keeping::kNo;
}


bool
FrameBands::ChangedRect(const Canvas& canvas, PixelRect& changed) const
{
	if (fClearedAll || MustClearAll(canvas))
		return false;
	changed = _Reach(canvas);
	if (changed.IsEmpty())
		changed = fCleared;
	else if (!fCleared.IsEmpty()) {
		changed.left = std::min(changed.left, fCleared.left);
		changed.top = std::min(changed.top, fCleared.top);
		changed.right = std::max(changed.right, fCleared.right);
		changed.bottom = std::max(changed.bottom, fCleared.bottom);
	}
	return true;
}


size_t
FrameBands::KeptBytes() const
{
	return fKeptUsed * sizeof(uint32_t);
}


void
FrameBands::_Extend(const BPoint corner[3])
{
	// A NaN corner is never the smaller or larger one, which does no harm:
	// the filler fills no triangle with a NaN corner.
	fReached[0] = std::min({fReached[0], corner[0].x, corner[1].x, corner[2].x});
	fReached[1] = std::min({fReached[1], corner[0].y, corner[1].y, corner[2].y});
	fReached[2] = std::max({fReached[2], corner[0].x, corner[1].x, corner[2].x});
	fReached[3] = std::max({fReached[3], corner[0].y, corner[1].y, corner[2].y});
}


void
FrameBands::_ForgetReached()
{
	fReached[0] = std::numeric_limits<float>::infinity();
	fReached[1] = std::numeric_limits<float>::infinity();
	fReached[2] = -std::numeric_limits<float>::infinity();
	fReached[3] = -std::numeric_limits<float>::infinity();
}


PixelRect
FrameBands::_Reach(const Canvas& canvas) const
{
	PixelRect reach;
	const int64 columns = canvas.pixels.right + 1;
	const int64 rows = canvas.pixels.bottom + 1;
	if (!(fReached[0] <= fReached[2] && fReached[1] <= fReached[3]) || columns <= 0 || rows <= 0)
		return reach;
	// A covered pixel's centre lies within the corners once they are snapped
	// to 1/256 of a pixel, so one pixel more on either side holds every
	// pixel the filler wrote (clamped before the conversion, so that it is
	// defined).
	const auto span = [](float low, float high, int64 count, int64& first, int64& last) {
		first = int64(std::clamp(std::floor(low), 1.0f, float(count))) - 1;
		last = int64(std::clamp(std::floor(high), -1.0f, float(count - 2))) + 1;
	};
	span(fReached[0], fReached[2], columns, reach.left, reach.right);
	span(fReached[1], fReached[3], rows, reach.top, reach.bottom);
	return reach;
}


void
FrameBands::_EmptyRows(const Canvas& canvas)
{
	const size_t rows = size_t(std::max<int64>(canvas.pixels.bottom + 1, 0));
	if (fRows.size() != rows)
		fRows.assign(rows, RowSpan());
	else {
		for (int64 row = std::max<int64>(fRowsTop, 0); row <= fRowsBottom && size_t(row) < rows;
			 row++)
			fRows[size_t(row)] = RowSpan();
	}
	fRowsTop = 0;
	fRowsBottom = -1;
	fRowsKnown = true;
}


void
FrameBands::_RowsFrom(const PixelRect& rect)
{
	for (int64 row = fRowsTop; row <= fRowsBottom; row++)
		fRows[size_t(row)] = RowSpan();
	for (int64 row = rect.top; row <= rect.bottom; row++)
		fRows[size_t(row)] = {int32(rect.left), int32(rect.right)};
	fRowsTop = rect.top;
	fRowsBottom = rect.bottom;
	fRowsKnown = true;
}


void
FrameBands::_ClearBeyond(const Canvas& canvas, int64 row, int64 left, int64 right)
{
	uint32_t* line = canvas.pixels.bits + row * canvas.pixels.wordsPerRow;
	const RowSpan last = fRows[size_t(row)];
	if (left > right) {
		clear_words(line, last.left, last.right);
		fRows[size_t(row)] = RowSpan();
		return;
	}
	clear_words(line, last.left, std::min<int64>(last.right, left - 1));
	clear_words(line, std::max<int64>(last.left, right + 1), last.right);
	fRows[size_t(row)] = {int32(left), int32(right)};
}


void
FrameBands::_Replay(const Canvas& canvas, const KeptFrame& frame)
{
	const uint32_t* kept = fKeptWords.get() + frame.start;
	int64 top = fRowsTop;
	int64 bottom = fRowsBottom;
	join_rows(top, bottom, frame.top, frame.top + frame.rows - 1);
	for (int64 row = top; row <= bottom; row++) {
		if (row < frame.top || row >= frame.top + frame.rows) {
			_ClearBeyond(canvas, row, 0, -1);
			continue;
		}
		const int64 left = kept[0];
		const int64 count = kept[1];
		const int64 words = count > 0
			? fill::store_runs(
				canvas.pixels.bits + row * canvas.pixels.wordsPerRow + left, kept + 2, count)
			: 0;
		_ClearBeyond(canvas, row, left, left + words - 1);
		kept += count + 2;
	}
	fRowsKnown = true;
	fRowsTop = frame.top;
	fRowsBottom = frame.top + frame.rows - 1;
	std::copy_n(frame.reached, 4, fReached);
}


void
FrameBands::DropKept()
{
	fKept.clear();
	fKeptUsed = 0;
	fKeptFull = false;
	fKeeping = Keeping::kNo;
}


void
FrameBands::_StopKeeping()
{
	if (fKeeping == Keeping::kWritten) {
		fKeptUsed = fKept.back().start;
		fKept.pop_back();
	}
	fKeeping = Keeping::kNo;
}
