// What the host, the tests and this library do with a view beyond the
// platform's own API: show it through a presenter, draw its tree into the
// bitmap it is attached to, find the view under a point.
#ifndef _VIEW_PRIVATE_H
#define _VIEW_PRIVATE_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <Point.h>
#include <SupportDefs.h>
#include <View.h>

class BBitmap;
class BitmapPresenter;

namespace BPrivate {

class ViewPrivate
{
public:
	// Where DrawBitmap goes for a view that is shown on screen; null for
	// none, when it draws into the bitmap its tree is attached to.
	static void SetPresenter(BView& view, BitmapPresenter* presenter)
	{
		view.fPresenter = presenter;
	}
	static BitmapPresenter* Presenter(const BView& view) { return view.fPresenter; }

	// The bitmap the view's tree is attached to, or null.
	static BBitmap* TargetBitmap(const BView& view) { return view._TargetBitmap(); }

	// Draws the view and its children, in order, into the bitmap the tree is
	// attached to: the view colour, then Draw, then each child.
	static void DrawTree(BView& view);

	// A tree drawn at `scale` (1 to kLargestDrawingScale) bitmap pixels per
	// unit of its coordinates, for a screen of twice the usual DPI: the
	// layout stays in units; rectangles and lines cover exactly `scale` times
	// their pixels, text is drawn at `scale` times its size (sharp, its
	// metrics still in units), a bitmap drawn has each pixel as a square of
	// scale x scale. Set on the tree's root; its descendants follow it.
	static void SetDrawingScale(BView& root, int32 scale);
	static int32 DrawingScale(const BView& view) { return view.fScale; }
	static constexpr int32 kLargestDrawingScale = 8;

	// The deepest descendant (or the view itself) under a point given in the
	// view's coordinates; null when the point lies outside.
	static BView* ViewAt(BView& view, BPoint where);
};

} // namespace BPrivate

#endif
