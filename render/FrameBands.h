// The frames of a buffer that only flat triangles draw into, as the saver's.
// A frame's triangles are held back and drawn at its end, band of rows by
// band, into a band of its own; each row is then written over the last
// frame's pixels as runs of one pixel word, and what the last frame drew
// beyond them is cleared, so that each pixel is written once. A frame started
// with a key is kept as those runs, and a frame of a key kept before is
// written from them instead of drawn.
#ifndef RENDER_FRAME_BANDS_H
#define RENDER_FRAME_BANDS_H

#include "fill/TriangleFiller.h"

#include <Point.h>
#include <SupportDefs.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What a frame's pixels are made of besides the buffer's size and scale.
struct FrameKey
{
	// The amplitude's bits.
	uint32_t amplitude = 0;
	int32 triangles = 0;
	int32 mode = 0;

	bool operator==(const FrameKey& other) const = default;
};

// Pixel columns and rows, inclusive; right < left or bottom < top for none.
struct PixelRect
{
	int64 left = 0;
	int64 top = 0;
	int64 right = -1;
	int64 bottom = -1;

	bool IsEmpty() const { return right < left || bottom < top; }
};

class FrameBands
{
public:
	// What the kept frames may take: the 21 frames of a rise and fall take
	// 18 MiB at 3840x2160 detail 10 and 6 MiB at 1920x1080 detail 5, and the
	// first rise's 18, which are kept too, about as much again; at 7680x4320
	// detail 10 the bound keeps 14 of the 21.
	static constexpr size_t kKeptBytes = size_t(64) << 20;

	// The bitmap that the frames are drawn into.
	struct Canvas
	{
		// Every pixel of it, from row 0.
		fill::PixelTarget pixels;
		// Its rows are the buffer's width apart and as many as its height:
		// a whole clear zeroes all of them, and a frame can be cleared by
		// parts.
		bool byParts = false;
	};

	explicit FrameBands(size_t keptBytes = kKeptBytes);

	// The buffer zeroed all its pixels: what was pending is dropped.
	void Cleared(const Canvas& canvas);
	// Other drawing than flat triangles follows: anything may differ from 0.
	void DrawOther(const Canvas& canvas);
	// Whether the whole bitmap must be cleared before a frame: after other
	// drawing, when the bits moved, or when it cannot be cleared by parts.
	bool MustClearAll(const Canvas& canvas) const;
	// Clears at once what the flat triangles reached since the last clear,
	// with no frame pending, unless MustClearAll.
	void ClearDrawn(const Canvas& canvas);
	// Starts a frame whose triangles are held back until FinishFrame (or
	// any other drawing), after MustClearAll's clear when `wholeCleared`.
	// With a key: true when a frame of that key was kept, which is then
	// written at once, with nothing to draw; otherwise what is drawn until
	// FinishFrame is kept under it where it fits.
	bool StartFrame(const Canvas& canvas, const FrameKey* key, bool wholeCleared);
	// A flat triangle in the pixel word, drawn at once outside a frame.
	void Add(const Canvas& canvas, const BPoint corner[3], uint32_t word);
	// The same, for a started frame with room for it: false otherwise.
	bool Hold(const BPoint corner[3], uint32_t word);
	// Draws what the frame holds back.
	void DrawPending(const Canvas& canvas);
	void FinishFrame(const Canvas& canvas);
	// The pixels that the last clear and the drawing since may have
	// changed; false for all of them.
	bool ChangedRect(const Canvas& canvas, PixelRect& changed) const;

	// Forgets the kept frames, which no longer are what their keys draw.
	void DropKept();
	// What is kept.
	size_t KeptBytes() const;
	size_t KeptFrames() const { return fKept.size(); }

private:
	struct PendingTriangle
	{
		BPoint corner[3];
		uint32_t word;
		// The bands of rows the triangle may cover; first > last for none.
		int32 firstBand;
		int32 lastBand;
	};

	// Columns of a row, inclusive; right < left for none.
	struct RowSpan
	{
		int32 left = 0;
		int32 right = -1;
	};

	// A kept frame: from fKeptWords[start] on, for each of its rows from
	// `top` on, the row's first column, its count of runs and the runs.
	struct KeptFrame
	{
		FrameKey key;
		size_t start;
		size_t end;
		int64 top;
		int64 rows;
		float reached[4];
	};

	enum class Keeping {
		kNo,
		kOpen,
		kWritten
	};

	void _Extend(const BPoint corner[3]);
	void _ForgetReached();
	// What the flat triangles reached since the last clear, within the
	// canvas: a covered pixel lies within a pixel of the corners.
	PixelRect _Reach(const Canvas& canvas) const;
	void _EmptyRows(const Canvas& canvas);
	// The last rows as the rectangle that holds them, when they are not
	// known row by row.
	void _RowsFrom(const PixelRect& rect);
	// Clears what the last frame drew on the row beyond the columns this one
	// wrote, left to right (none when right < left).
	void _ClearBeyond(const Canvas& canvas, int64 row, int64 left, int64 right);
	void _Replay(const Canvas& canvas, const KeptFrame& frame);
	// The frame being kept is not one piece of flat triangles after all.
	void _StopKeeping();

	// The extremes of the flat triangles' corners since the last clear:
	// left, top, right, bottom; left > right when there were none.
	float fReached[4];
	bool fReachedAll = true;
	// The bits at the last clear.
	const void* fClearedBits = nullptr;
	// The last clear was a whole one.
	bool fClearedAll = true;
	// The pixels the last ClearDrawn or StartFrame cleared or is to clear.
	PixelRect fCleared;
	// Between StartFrame and the drawing of what it held back.
	bool fPending = false;
	// What is held back is the frame's first part, drawn through the band.
	bool fFirstPart = false;
	std::vector<PendingTriangle> fPendingTriangles;
	// For each band of rows, the indices of the pending triangles that may
	// cover it, in drawing order: band b's are fBandTriangles[fBandStart[b]]
	// up to fBandTriangles[fBandStart[b + 1]].
	std::vector<int64> fBandStart;
	std::vector<int64> fBandNext;
	std::vector<int32> fBandTriangles;

	// What the last frame drew on each row, where fRowsKnown: outside it,
	// and outside rows fRowsTop to fRowsBottom, every pixel is 0.
	std::vector<RowSpan> fRows;
	int64 fRowsTop = 0;
	int64 fRowsBottom = -1;
	bool fRowsKnown = false;
	// The band of rows of its own, 0 between frames, and one row's runs.
	std::vector<uint32_t> fBand;
	std::vector<uint32_t> fRowRuns;

	// The kept frames, of one kind (the key's triangles and mode) and one
	// canvas.
	size_t fKeptCapacity;
	std::unique_ptr<uint32_t[]> fKeptWords;
	size_t fKeptUsed = 0;
	bool fKeptFull = false;
	std::vector<KeptFrame> fKept;
	FrameKey fKeptKind;
	fill::PixelTarget fKeptCanvas;
	Keeping fKeeping = Keeping::kNo;
	FrameKey fKeepingKey;
};

#endif
