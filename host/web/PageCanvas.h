// What the page's canvas shows: the saver's frames as the canvas's own
// pixels, and the part that changed since the page last put them.
#ifndef HOST_WEB_PAGE_CANVAS_H
#define HOST_WEB_PAGE_CANVAS_H

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <BitmapPresenter.h>

#include <memory>

class BBitmap;


namespace host {

// The pixels, in the order of the canvas's ImageData: four bytes a pixel,
// red, green, blue and alpha, rows 4 x width bytes apart, row 0 on top; every
// pixel opaque. Black where no frame drew (the page's background).
//
// The host view's DrawBitmap arrives here: a frame, or its part that changed,
// is copied in where it overlaps the canvas, and that part is noted until the
// page takes it.
class PageCanvas : public BitmapPresenter
{
public:
	// Columns and rows to put, from a top-left pixel; width 0 for none.
	struct Part
	{
		int32 left = 0;
		int32 top = 0;
		int32 width = 0;
		int32 height = 0;
	};

	// Black pixels of this size (both at least 1), all of them changed; false
	// when there is no memory for them, and then no size.
	bool Resize(int32 width, int32 height);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	const uint8* Pixels() const { return reinterpret_cast<const uint8*>(fPixels.get()); }

	void Present(const BBitmap& bitmap, BPoint where) override;
	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override;

	// The smallest rectangle around what changed since the last call.
	Part TakeChanged();

private:
	// `part`: the bitmap's pixels to copy, in its own coordinates.
	void _Copy(const BBitmap& bitmap, BPoint where, BRect part);

	std::unique_ptr<uint32[]> fPixels;
	int32 fWidth = 0;
	int32 fHeight = 0;
	// In the canvas's pixels; invalid for none.
	BRect fChanged;
};

} // namespace host

#endif
