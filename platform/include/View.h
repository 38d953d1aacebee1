// A rectangular area that draws: into a bitmap it is attached to, or into
// whatever the host shows it in.
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

class BBitmap;
class BMessage;
class BRegion;
class BitmapPresenter;

namespace BPrivate {
class ViewPrivate;
}


// How a view follows its parent when the parent is resized. A mode is four
// nibbles, from the highest: what the view's top, left, bottom and right
// edges stay attached to (1 the parent's top, 2 its left, 3 its bottom, 4 its
// right, 5 its centre). B_FOLLOW_LEFT_TOP is 0x1212.
const uint32 B_FOLLOW_NONE = 0;
const uint32 B_FOLLOW_ALL_SIDES = 0x1234;
const uint32 B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES;
const uint32 B_FOLLOW_LEFT = 0x0202;
const uint32 B_FOLLOW_RIGHT = 0x0404;
const uint32 B_FOLLOW_LEFT_RIGHT = 0x0204;
const uint32 B_FOLLOW_H_CENTER = 0x0505;
const uint32 B_FOLLOW_TOP = 0x1010;
const uint32 B_FOLLOW_BOTTOM = 0x3030;
const uint32 B_FOLLOW_TOP_BOTTOM = 0x1030;
const uint32 B_FOLLOW_V_CENTER = 0x5050;
const uint32 B_FOLLOW_LEFT_TOP = B_FOLLOW_TOP | B_FOLLOW_LEFT;

// View flags.
const uint32 B_FULL_UPDATE_ON_RESIZE = 0x80000000u;
const uint32 B_WILL_DRAW = 0x20000000u;
const uint32 B_PULSE_NEEDED = 0x10000000u;
const uint32 B_NAVIGABLE_JUMP = 0x08000000u;
const uint32 B_FRAME_EVENTS = 0x04000000u;
const uint32 B_NAVIGABLE = 0x02000000u;

// The font properties that SetFont copies.
enum set_font_mask {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_ALL = 0x01FF,
};

// Where the pointer went, for MouseMoved.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// A view has a frame in its parent's coordinates and its own coordinate system
// whose origin is the frame's top-left corner: Bounds() is
// (0, 0, frame.Width(), frame.Height()).
//
// Views form a tree. A parent owns its children: deleting a view deletes them.
// A tree whose root is attached to a bitmap (BBitmap::AddChild) draws into
// that bitmap's pixels, each view at its frame's place and clipped to it.
class BView
{
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	const char* Name() const { return fName.empty() && !fHasName ? nullptr : fName.c_str(); }
	uint32 ResizingMode() const { return fResizingMode; }
	uint32 Flags() const { return fFlags; }

	BRect Frame() const { return fFrame; }
	BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
	void MoveTo(BPoint where) { MoveTo(where.x, where.y); }
	void MoveTo(float x, float y);
	void ResizeTo(float width, float height);
	virtual void ResizeToPreferred();
	virtual void GetPreferredSize(float* width, float* height);

	// The tree. `before` null appends the child as the last one.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	BView* Parent() const { return fParent; }
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;

	// Colours and font of the drawing state.
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uchar r, uchar g, uchar b, uchar a = 255) { SetHighColor({r, g, b, a}); }
	rgb_color HighColor() const { return fHighColor; }
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uchar r, uchar g, uchar b, uchar a = 255) { SetLowColor({r, g, b, a}); }
	rgb_color LowColor() const { return fLowColor; }
	// The colour the view's area is filled with before Draw; a view whose
	// alpha is 0 is transparent (the default).
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uchar r, uchar g, uchar b, uchar a = 255) { SetViewColor({r, g, b, a}); }
	rgb_color ViewColor() const { return fViewColor; }

	virtual void SetFont(const BFont* font, uint32 properties = B_FONT_ALL);
	void GetFont(BFont* font) const { *font = fFont; }
	void SetFontSize(float size);
	float StringWidth(const char* text) const;
	void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }

	// Drawing, in this view's coordinates, clipped to the view and to the
	// bitmap. Nothing is drawn while the view is not attached to a bitmap.
	//
	// FillTriangle covers exactly the pixels whose centres lie inside the
	// triangle, by the top-left rule: corners snapped to 1/256 pixel, a pixel
	// centre on a top or left edge is inside, one on a bottom or right edge
	// is not. Two triangles that share an edge never both cover a pixel of it
	// and never leave a gap between them.
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, pattern p = B_SOLID_HIGH);
	// Anti-aliased text in the view's font and high colour; `where` is the
	// left end of the base line. Extra spacing (`delta`) is not offered here
	// and is ignored.
	void DrawString(const char* text, BPoint where, escapement_delta* delta = nullptr);
	void MovePenTo(BPoint where) { fPenLocation = where; }
	BPoint PenLocation() const { return fPenLocation; }

	// Draws the bitmap with its top-left corner at the pen position (or at
	// `where`): into the bitmap this view is attached to, or, for a view the
	// host shows on screen, on the screen.
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	// Draws the pixels of the bitmap that `bitmapRect` covers (in the
	// bitmap's own coordinates) with their top-left corner at `viewRect`'s:
	// the rest of the view keeps what it shows. Scaling to another size is
	// not offered here: only the corner of `viewRect` is read.
	void DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);

	// Limits the view's own drawing to the region (in its coordinates), as
	// well as to its frame and its ancestors'; null lifts the limit. The
	// region is copied.
	void ConstrainClippingRegion(BRegion* region);

	// Drawing may be carried out after the call returns: Flush sends what is
	// pending, Sync also waits until it is done, so that a bitmap the view
	// draws into holds every pixel drawn so far. (Here drawing is done at
	// once and both return at once.)
	void Flush() const;
	void Sync() const;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const { return fIsFocus; }

private:
	friend class BBitmap;
	friend class BPrivate::ViewPrivate;

	// Pixel columns left to right and rows top to bottom of the target
	// bitmap, both ends included; empty when right < left or bottom < top.
	struct PixelRect
	{
		int32 left = 0;
		int32 top = 0;
		int32 right = -1;
		int32 bottom = -1;

		bool IsEmpty() const { return right < left || bottom < top; }
	};

	// The bitmap this view's tree is attached to, or null.
	BBitmap* _TargetBitmap() const { return fTarget; }
	void _SetAttachedBitmap(BBitmap* bitmap);
	// Works out the target, origin and clip of this view and its descendants
	// again: after the tree was attached, detached, moved or resized.
	void _UpdateClip();
	// Draws the bitmap's pixel columns and rows in the ranges given (within
	// the bitmap) with the bitmap's top-left corner at `where`.
	void _DrawBitmapPixels(const BBitmap& bitmap, BPoint where, int32 fromPixelColumn,
		int32 toPixelColumn, int32 fromPixelRow, int32 toPixelRow);

	std::string fName;
	bool fHasName = false;
	BRect fFrame;
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent = nullptr;
	std::vector<BView*> fChildren;
	BBitmap* fBitmap = nullptr;
	BitmapPresenter* fPresenter = nullptr;
	// Where the view draws, kept by _UpdateClip so that no drawing call walks
	// the tree: the target bitmap; the view's origin in it, where column 0,
	// row 0 is (0, 0); the view's area clipped to every ancestor's, in the
	// same coordinates (FillRect's half-pixel rule reads its fractions); and
	// the pixels (i, j) inside that area and the bitmap, where every drawing
	// call starts from.
	BBitmap* fTarget = nullptr;
	BPoint fOrigin;
	BRect fClipArea;
	PixelRect fClip;
	// The region drawing is constrained to, in the view's coordinates.
	bool fConstrained = false;
	BRect fConstraint;
	rgb_color fHighColor = {0, 0, 0, 255};
	rgb_color fLowColor = {255, 255, 255, 255};
	rgb_color fViewColor = {255, 255, 255, 0};
	BFont fFont;
	BPoint fPenLocation;
	bool fIsFocus = false;
	// Bitmap pixels per unit of the view's coordinates: the scale set on
	// this view for a tree it is the root of, and the scale in effect, the
	// root's (kept by _UpdateClip). fOrigin and fClipArea are in units,
	// fClip in bitmap pixels.
	int32 fDrawingScale = 1;
	int32 fScale = 1;
};

#endif
