// The picture of one window on the X server's side: the frame's pixels go
// into it once and from there onto the window, through shared memory when the
// server can read the host's memory, else over the connection.
#ifndef HOST_X11_IMAGE_H
#define HOST_X11_IMAGE_H

#include "host/X11Resources.h"

#include <SupportDefs.h>

#include <memory>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

class BBitmap;


namespace host {

// How a B_RGB32 word (red in bits 16-23, green 8-15, blue 0-7) becomes a
// pixel of a TrueColor visual with 32 bits per pixel.
struct X11PixelFormat
{
	enum Kind {
		// The word is the pixel (the usual masks, depth 24).
		kCopy,
		// The word with the alpha bits set (the usual masks, depth 32).
		kOpaque,
		// Each channel shifted into its mask.
		kConvert
	};

	Kind kind = kCopy;
	// Bits outside the colour masks, set in every pixel so that a visual with
	// alpha shows the frame opaque.
	uint32 alpha = 0;
	// For kConvert: where each channel's bits go and how many of its 8 bits
	// the visual keeps.
	int redShift = 16;
	int greenShift = 8;
	int blueShift = 0;
	int redBits = 8;
	int greenBits = 8;
	int blueBits = 8;

	uint32 Pixel(uint32 word) const;
	// The pixels of `count` words, as Pixel gives them.
	void ConvertRow(const uint32* from, uint32* to, int32 count) const;
};


// The pixel format for drawing into a drawable of this visual and depth, or
// false and one line in `error` for a visual the host cannot draw with (not
// 24- or 32-bit TrueColor, not 32 bits per pixel, a channel wider than 8 bits).
bool x11_pixel_format(
	Display* display, const Visual* visual, int depth, X11PixelFormat& format, std::string& error);


// The visual for a window of the host's own on this screen: the default one
// when it is 24- or 32-bit TrueColor, else such a visual of the screen's;
// false when the screen has none.
bool own_window_visual(Display* display, int screen, Visual*& visual, int& depth);


// Each pixel of a frame becomes a square of `scale` x `scale` pixels of the
// image, which is that much larger than the frame.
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
	int32 fWidth = 0;
	int32 fHeight = 0;
	int fX = 0;
	int fY = 0;
	int32 fPendingPuts = 0;
};

} // namespace host


#endif
