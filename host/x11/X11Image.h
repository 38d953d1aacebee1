// The picture of one window on the X server's side: the frame's pixels go
// into it once and from there onto the window, through shared memory when the
// server can read the host's memory, else over the connection; or, where the
// frame's own pixels are in memory the server has attached and in its
// layout, straight from there.
#ifndef HOST_X11_X11_IMAGE_H
#define HOST_X11_X11_IMAGE_H

#include "host/x11/X11PixelFormat.h"
#include "host/x11/X11Resources.h"
#include "host/x11/X11SharedSegment.h"

#include <Rect.h>
#include <SupportDefs.h>

#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

class BBitmap;


namespace host {

class X11SharedBitmaps;

// Each pixel of a frame becomes a square of `scale` x `scale` pixels of the
// image, which is that much larger than the frame. The pixels are written in
// the image's own bits per pixel and byte order.
class X11Image
{
public:
	// Whether the image may go through shared memory where the server offers
	// it, or always over the connection.
	enum class Transfer {
		kSharedMemoryWherePossible,
		kConnection
	};
	// Where a bitmap put lies: wholly inside the window, so that its own
	// segment may be put as it is, or not.
	enum class Placement {
		kInsideWindow,
		kClipped
	};

	X11Image(Display* display, Window window, Visual* visual, int depth,
		const X11PixelFormat& format, Transfer transfer, int scale = 1);
	~X11Image();

	X11Image(const X11Image&) = delete;
	X11Image& operator=(const X11Image&) = delete;

	// Whether the server may still be reading the shared segment: the host
	// must not write into it until the completion event has arrived.
	bool Busy() const { return fPendingPuts > 0; }
	// Takes the completion events of this image's puts; true when the event
	// was one.
	bool HandleEvent(const XEvent& event);
	// The window is gone: no completion will come for what was put.
	void ForgetPending() { fPendingPuts = 0; }

	// How a B_RGB32 word becomes a pixel of the window.
	const X11PixelFormat& Format() const { return fFormat; }

	// Whether a frame's pixels can be put as they are: shared memory, the
	// format kCopy at scale 1, 32 bits per pixel in this machine's order.
	bool CanPutInPlace() const { return fCanPutInPlace; }
	// Where the bitmaps' segments are looked up; null: none (the default).
	// It must outlive the image.
	void ShareBitmaps(X11SharedBitmaps* bitmaps) { fBitmaps = bitmaps; }

	// Puts the pixels of `area` of the bitmap (whole pixels of the bitmap,
	// in its own coordinates, within it) with the bitmap's top-left corner at
	// (x, y) of the window, in window pixels: straight from its own segment
	// where it has one, it lies inside the window and CanPutInPlace; else
	// its pixels are copied into the image (made anew when its size changed)
	// and put from there. Only `area` is copied where the image holds this
	// bitmap's last frame (the last frame was copied from it), so the
	// bitmap's pixels outside `area` must be those of its last Present. Must
	// not be called while Busy. False when no image of that size could be
	// made, or the bitmap has no pixels.
	bool Present(const BBitmap& bitmap, int x, int y, Placement placement, BRect area);
	// The saver may draw into its bitmaps from now on: a frame put from its
	// own segment is not put again (by Repaint) until a new one is.
	void BitmapsMayChange() { fInPlaceUnchanged = false; }
	// Puts the last frame again (after an exposure); one put from a bitmap's
	// segment only while that bitmap lives and is unchanged.
	void Repaint();

	// Whether the last frame went through shared memory.
	bool UsesSharedMemory() const { return fLastInPlace || fSegment != nullptr; }
	// Whether the last frame was put from its bitmap's own segment.
	bool LastPutInPlace() const { return fLastInPlace; }
	// How many frames were copied into the image.
	int64 Copies() const { return fCopies; }

private:
	struct ImageDestroyer
	{
		void operator()(XImage* image) const;
	};

	using ImagePointer = std::unique_ptr<XImage, ImageDestroyer>;

	bool _Create(int32 width, int32 height);
	bool _CreateShared(int32 width, int32 height);
	bool _CreatePlain(int32 width, int32 height);
	void _Release();
	bool _PutInPlace(const BBitmap& bitmap, int x, int y, BRect area);
	void _PutSegment(XShmSegmentInfo* segment, BRect area);
	void _Put(BRect area);
	void _Copy(const BBitmap& bitmap, BRect area);

	Display* fDisplay;
	Window fWindow;
	Visual* fVisual;
	int fDepth;
	X11PixelFormat fFormat;
	int fScale;
	bool fSharedMemory;
	bool fCanPutInPlace;
	int fCompletionType = -1;
	GCPointer fGC;
	X11SharedBitmaps* fBitmaps = nullptr;

	// Members go in reverse order: the image struct first, then its memory.
	std::unique_ptr<X11SharedSegment> fSegment;
	std::unique_ptr<uint32[]> fPlainBits;
	ImagePointer fImage;
	// One row of pixel values, for images that are not 32-bit words in this
	// machine's order.
	std::vector<uint32> fRow;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int fX = 0;
	int fY = 0;
	int32 fPendingPuts = 0;
	int64 fCopies = 0;
	// The bitmap whose last frame the image holds; null when it holds none
	// (new, or a frame went in place since).
	const void* fCopiedBits = nullptr;

	// The last frame put from a bitmap's segment: an image over the bitmap's
	// pixels (its memory is the bitmap's), the segment and where it went.
	ImagePointer fInPlaceImage;
	ShmSeg fInPlaceSegment = 0;
	int fInPlaceX = 0;
	int fInPlaceY = 0;
	bool fInPlaceUnchanged = false;
	bool fLastInPlace = false;
};

} // namespace host


#endif
