// The host's side of a view that is shown on screen or written to a file:
// what DrawBitmap hands to such a view arrives here.
#ifndef _BITMAP_PRESENTER_H
#define _BITMAP_PRESENTER_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <Point.h>
#include <Rect.h>

class BBitmap;

class BitmapPresenter
{
public:
	virtual ~BitmapPresenter() = default;
	// The bitmap is only borrowed for the call.
	virtual void Present(const BBitmap& bitmap, BPoint where) = 0;
	// Only the pixels of `part` (the columns and rows of whole pixels of the
	// bitmap, counted from its top-left one, within it) are to be drawn: the
	// rest of the picture shown stays. A presenter that cannot keep what it
	// shows draws more of the bitmap; by default all of it. An invalid
	// `part`: nothing changed.
	virtual void PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
	{
		(void)part;
		Present(bitmap, where);
	}
};

#endif
