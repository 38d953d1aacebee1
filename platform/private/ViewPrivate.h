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

	// The deepest descendant (or the view itself) under a point given in the
	// view's coordinates; null when the point lies outside.
	static BView* ViewAt(BView& view, BPoint where);
};

} // namespace BPrivate

#endif
