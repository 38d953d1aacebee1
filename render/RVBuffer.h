// The frame buffer: a 32-bit bitmap with the orthographic projection from model
// coordinates to pixels, dot and line drawing, and flat-shaded triangles.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef RENDER_RVBUFFER_H
#define RENDER_RVBUFFER_H

#include <Bitmap.h>
#include <GraphicsDefs.h>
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
	// Leaves the words as Clear does, writing only the columns that the
	// buffer's flat triangles reached since the last clear (all of them after
	// any other drawing, the first time, or when the bits moved): for an
	// owner through whose buffer nothing else draws, as the saver's.
	void ClearDrawn();

	void DrawDot(RVTriangle& triangle);
	// x and y are pixel offsets from the centre; scale and z play no part.
	void DrawDot(float x, float y, float z, rgb_color color);
	// Plots from (x0, y0) towards (x1, y1), the end point itself excluded.
	void Line(int x0, int y0, int x1, int y1, rgb_color color);
	void DrawWire(RVTriangle& triangle);
	void DrawGourand(RVTriangle& triangle);
	void DrawFlat(RVTriangle& triangle);
	// Ends the frame's drawing: detaches and deletes the drawing view.
	void MakeReady();

	uint32* pixels;
	float scale;
	int32 width;
	int32 height;
	BView* drawingView;

private:
	void _ForgetReached();

	// The extremes of the flat triangles' corners' x since the last clear;
	// fReachedLeft > fReachedRight when there were none.
	float fReachedLeft;
	float fReachedRight;
	bool fReachedAll;
	// Bits() at the last clear.
	const void* fClearedBits;
};

int InvalideLambda(float l1, float l2, float l3);

#endif
