// The frame buffer: a 32-bit bitmap with the orthographic projection from model
// coordinates to pixels, dot and line drawing, and flat-shaded triangles.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef RENDER_RVBUFFER_H
#define RENDER_RVBUFFER_H

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

class BView;
class RVTriangle;

class RVBuffer : public BBitmap
{
public:
	// The whole bitmap is drawn: width and height are its pixel counts.
	RVBuffer(BRect bounds, float scale);
	// Scale 1, and one column and one row fewer than the bitmap has.
	RVBuffer(BRect bounds);
	~RVBuffer() override;

	// Ignores values that are not positive.
	void SetScale(float scale);
	// Zeroes the first width x height words.
	void Clear();
	// Leaves the words as Clear does, writing only the columns and rows that
	// the buffer's flat triangles reached since the last clear (all of them after
	// any other drawing, the first time, or when the bits moved): for an
	// owner through whose buffer nothing else draws, as the saver's.
	void ClearDrawn();
	// Starts a frame of flat triangles for the same kind of owner: the
	// pixels become what ClearDrawn and then DrawFlat for each triangle
	// would make of them, but only at MakeReady (or before any other drawing
	// or clear), band of rows by band of rows, so that a band's clear and
	// its fill meet in the cache. Until then the pixels are the last frame's.
	void StartFrame();
	// The pixels that the last clear and the drawing since may have
	// changed, in the bitmap's coordinates: all of them after Clear, the
	// first frame, or any drawing but flat triangles.
	BRect ChangedRect() const;

	void DrawDot(RVTriangle& triangle);
	// x and y are pixel offsets from the centre; scale and z play no part.
	void DrawDot(float x, float y, float z, rgb_color color);
	// Plots from (x0, y0) towards (x1, y1), the end point itself excluded.
	void Line(int x0, int y0, int x1, int y1, rgb_color color);
	void DrawWire(RVTriangle& triangle);
	void DrawGourand(RVTriangle& triangle);
	// Fills the triangle itself, into the bitmap's bits: a platform that
	// draws through its views may fill differently, and later.
	void DrawFlat(RVTriangle& triangle);
	// Ends the frame's drawing: what StartFrame left pending is drawn.
	void MakeReady();

	uint32* pixels;
	float scale;
	int32 width;
	int32 height;
	// Always null: no view draws into the buffer, which fills its
	// triangles itself.
	BView* drawingView = nullptr;

private:
	// Pixel columns and rows, inclusive; right < left for none.
	struct PixelRect
	{
		int64 left = 0;
		int64 top = 0;
		int64 right = -1;
		int64 bottom = -1;
	};

	struct PendingTriangle
	{
		BPoint corner[3];
		rgb_color color;
		// The bands of rows the triangle may cover; first > last for none.
		int32 firstBand;
		int32 lastBand;
	};

	void _ForgetReached();
	// ClearDrawn's clear, at once or with the bands of the pending
	// triangles.
	void _StartClear(bool withTheBands);
	// What ClearDrawn clears: the pixels the flat triangles reached since
	// the last clear; false when everything must be cleared.
	bool _DrawnRect(PixelRect& drawn) const;
	void _ClearRows(const PixelRect& rect, int64 fromRow, int64 toRow);
	// Clears and draws what StartFrame left pending.
	void _DrawPending();

	// The extremes of the flat triangles' corners since the last clear;
	// fReachedLeft > fReachedRight when there were none.
	float fReachedLeft;
	float fReachedRight;
	float fReachedTop;
	float fReachedBottom;
	bool fReachedAll = true;
	// Bits() at the last clear.
	const void* fClearedBits = nullptr;
	// The last clear was a whole one.
	bool fClearedAll = true;
	// The pixels the last ClearDrawn or StartFrame cleared, or is to clear
	// with the pending triangles' bands.
	PixelRect fCleared;
	bool fClearPending = false;
	// Between StartFrame and the drawing of what it left pending.
	bool fPending = false;
	std::vector<PendingTriangle> fPendingTriangles;
	// For each band of rows, the indices of the pending triangles that may
	// cover it, in drawing order: band b's are fBandTriangles[fBandStart[b]]
	// up to fBandTriangles[fBandStart[b + 1]].
	std::vector<int64> fBandStart;
	std::vector<int64> fBandNext;
	std::vector<int32> fBandTriangles;
};

int InvalideLambda(float l1, float l2, float l3);

#endif
