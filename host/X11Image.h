// The picture of one window on the X server's side: the frame's pixels go
// into it once and from there onto the window, through shared memory when the
// server can read the host's memory, else over the connection.
#ifndef HOST_X11_IMAGE_H
#define HOST_X11_IMAGE_H

#include "host/X11PixelFormat.h"
#include "host/X11Resources.h"

#include <SupportDefs.h>

#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

class BBitmap;


namespace host {

// Each pixel of a frame becomes a square of `scale` x `scale` pixels of the
// image, which is that much larger than the frame. The pixels are written in
// the image's own bits per pixel and byte order.
class X11Image
{
public:
	X11Image(Display* display, Window window, Visual* visual, int depth,
		const X11PixelFormat& format, bool allowSharedMemory, int scale = 1);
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

	// Copies the bitmap's pixels into the image (made anew when its size
	// changed) and puts them with their top-left corner at (x, y) of the
	// window, in window pixels. Must not be called while Busy. False when no
	// image of that size could be made, or the bitmap has no pixels.
	bool Present(const BBitmap& bitmap, int x, int y);
	// Puts the last frame again (after an exposure).
	void Repaint();

	bool UsesSharedMemory() const { return fSegment != nullptr; }

private:
	class Segment;

	struct ImageDestroyer
	{
		void operator()(XImage* image) const;
	};

	using ImagePointer = std::unique_ptr<XImage, ImageDestroyer>;

	bool _Create(int32 width, int32 height);
	bool _CreateShared(int32 width, int32 height);
	bool _CreatePlain(int32 width, int32 height);
	void _Release();
	void _Put();
	void _Copy(const BBitmap& bitmap);

	Display* fDisplay;
	Window fWindow;
	Visual* fVisual;
	int fDepth;
	X11PixelFormat fFormat;
	int fScale;
	bool fSharedMemory;
	int fCompletionType = -1;
	GCPointer fGC;

	// Members go in reverse order: the image struct first, then its memory.
	std::unique_ptr<Segment> fSegment;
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
};

} // namespace host


#endif
