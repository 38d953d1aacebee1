// The frame buffer: a 32-bit bitmap with the orthographic projection from model
// coordinates to pixels, dot and line drawing, and flat-shaded triangles.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef RENDER_RVBUFFER_H
#define RENDER_RVBUFFER_H

#include "render/FrameBands.h"

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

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
	// owner through whose buffer nothing else draws, as the saver's. With
	// DrawFlat for each triangle after it, the reference that a started
	// frame's pixels are compared with.
	void ClearDrawn();
	// Starts a frame of flat triangles for the same kind of owner: the
	// pixels become what ClearDrawn and then DrawFlat for each triangle
	// would make of them, but only at MakeReady (or before any other drawing
	// or clear), band of rows by band of rows, each pixel written once.
	// Until then the pixels are the last frame's.
	void StartFrame();
	// The same for a frame that the key determines, with the buffer's size
	// and scale: true when the buffer kept a frame of that key, which is
	// then drawn at once, with nothing left to draw; otherwise what is drawn
	// until MakeReady is kept under the key, within a bound.
	bool StartFrame(const FrameKey& key);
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
	FrameBands::Canvas _Canvas() const;
	bool _StartFrame(const FrameKey* key);

	// The frames: their bands, clears and kept runs.
	FrameBands fFrame;
};

int InvalideLambda(float l1, float l2, float l3);

#endif
