// One window on the X display, the same for the saver's frames and for the
// settings window: the connection, the visual, the window with its
// properties, its events, the watch for errors and the picture put on it;
// and the one loop that handles the events while it waits for a deadline.
#ifndef HOST_X11_X11_WINDOW_H
#define HOST_X11_X11_WINDOW_H

#include "host/common/FrameTarget.h"
#include "host/x11/X11GreyRamp.h"
#include "host/x11/X11Image.h"
#include "host/x11/X11Resources.h"

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <X11/Xlib.h>

class BBitmap;


namespace host {

// How to reach the display and what a hack's options ask of it; the same for
// a window of the host's own and for one it was handed.
struct X11DisplayOptions
{
	// -display; empty: the one that DISPLAY names.
	std::string name;
	// -xrm: resource lines merged over the server's own resources.
	std::vector<std::string> resources;
	// -install: a private colormap where the visual needs one.
	bool installColormap = false;
	// Shared memory when the server offers it; off only to try the other way.
	bool sharedMemory = true;
	// Readable once the run is asked to stop (StopSignal::Fd()), or -1: a
	// connection lost after that is part of the stop (see XErrorWatch).
	int stopFd = -1;
};


// Where -geometry puts a window of the host's own: its left (right) edge x
// pixels right of the screen's left edge (left of its right edge), and the
// same for y from the top (bottom).
struct X11Position
{
	int x = 0;
	int y = 0;
	bool fromRight = false;
	bool fromBottom = false;
};


// A window of the host's own.
struct X11WindowOptions
{
	X11DisplayOptions display;
	const char* title = "";
	// In drawing pixels; a full-screen window takes the screen's size.
	int width = 1;
	int height = 1;
	// Window pixels per drawing pixel: the window is that many times larger
	// than what is drawn into it, and positions come back in drawing pixels.
	int scale = 1;
	// Covers the screen, asks the window manager for the full-screen state
	// and hides the pointer.
	bool fullscreen = false;
	// A size the window manager keeps, as a preferences pane has.
	bool fixedSize = false;
	// Button and motion events for the listener, beside the keys.
	bool pointer = false;
	// -geometry's position of the window, in window pixels; none: the window
	// manager's choice. A full-screen window ignores it.
	std::optional<X11Position> position;
	// -visual: default, best, a class name or a visual id; empty: default.
	std::string visual;
	// What shows where nothing was put yet, as a B_RGB32 word.
	uint32 background = 0;
	// Colours besides the greys (B_RGB32 words) that a visual of colormap
	// entries shows where its colormap has cells for them (X11GreyRamp).
	std::vector<uint32> colours;
};


// What a window of the host's own does with its input (a window the host
// was handed gives none). Positions are in drawing pixels.
class X11WindowListener
{
public:
	virtual ~X11WindowListener() = default;

	virtual void KeyPressed(XKeyEvent& event) = 0;
	virtual void ButtonPressed(unsigned int, BPoint) {}
	virtual void PointerMoved(BPoint) {}
	virtual void ButtonReleased(unsigned int, BPoint) {}
};


class X11Window
{
public:
	// How the window's run stands.
	enum State {
		kOpen,
		// The close box (WM_DELETE_WINDOW), or Close().
		kClosed,
		// Someone else destroyed the window (or it went before its
		// DestroyNotify came).
		kDestroyed,
		// The stop descriptor became readable or hung up.
		kStopped,
		// The display reported an error; Failure() says which.
		kFailed
	};

	// A window of the host's own on the display that DISPLAY names, with the
	// visual that choose_own_visual gives for options.visual (a warning line
	// on standard error where it cannot be honoured); mapped. Null and one
	// line in `error` when there is no display, no usable visual or too few
	// greys.
	static std::unique_ptr<X11Window> Open(const X11WindowOptions& options, std::string& error);
	// The same on a display that is open already (options.display.name is
	// not read), for a caller that chose the size by the display's DPI.
	static std::unique_ptr<X11Window> Open(
		DisplayPointer display, const X11WindowOptions& options, std::string& error);
	// A window the host was handed, drawn with its own visual and depth; no
	// window means the virtual root (the window in XSCREENSAVER_WINDOW, else
	// the root window). Null and one line in `error` when there is no display,
	// no such window or no usable visual.
	static std::unique_ptr<X11Window> Adopt(
		std::optional<Window> window, const X11DisplayOptions& display, std::string& error);
	~X11Window();

	X11Window(const X11Window&) = delete;
	X11Window& operator=(const X11Window&) = delete;

	void SetListener(X11WindowListener* listener) { fListener = listener; }

	// The size in drawing pixels, at least 1 each; a ConfigureNotify changes
	// it.
	int Width() const { return fWidth; }
	int Height() const { return fHeight; }
	// The display's DPI (display_dpi) with the options' -xrm lines.
	double Dpi() const { return fDpi; }
	// Whether anyone can see the window: it is mapped and, for a window of
	// the host's own, not fully covered (VisibilityNotify). A window the
	// host was handed is taken as seen while it is mapped: only its
	// structure events are the host's to ask for.
	bool Shown() const { return fMapped && !fObscured; }

	// Puts the bitmap with its top-left corner at `where`, in drawing
	// pixels, once the server has read the last one (handling events
	// meanwhile); the window clips it. A bitmap whose pixels are in one of
	// ShareBitmaps's segments and lie wholly inside the window is put from
	// there, as it is: it must not change until WaitUntilRead. Does nothing once
	// the run is over. False when there was no image to make of it (the
	// bitmap has no pixels, or the memory for its image is missing).
	bool Present(const BBitmap& bitmap, BPoint where);
	// The same for a frame of which only `part` (whole pixels of the bitmap,
	// in its own coordinates, within it) differs from what the window shows
	// of it: only that is put where the window is known to show the last
	// frame of this bitmap at this place (not since the first put, an
	// exposure, a change of size or of Shown()); else the whole bitmap. A
	// part over the last frame (PresentOver) that this one does not cover
	// must lie in `part`.
	bool PresentPart(const BBitmap& bitmap, BPoint where, BRect part);
	// What shows where no frame was put (FrameTarget::SetViewColor): filled
	// around the first frame and the first after a new size, and where the
	// window is exposed before the last picture is put again. Drawn, so that
	// a window the host was handed keeps its own background; a transparent
	// colour (alpha 0) fills nothing.
	void SetViewColor(rgb_color color);
	// A part over that picture (the -fps figures), in an image of its own so
	// that neither is made anew each frame; an exposure puts both again, the
	// part until the next Present.
	bool PresentOver(const BBitmap& bitmap, BPoint where);
	// Whether bitmaps' own segments can be put (X11Image::CanPutInPlace),
	// and where to find them (null: nowhere); `bitmaps` must outlive the
	// window.
	bool CanPutInPlace() const { return fImage->CanPutInPlace(); }
	void ShareBitmaps(X11SharedBitmaps* bitmaps) { fImage->ShareBitmaps(bitmaps); }
	// Handles the events until the server has read every frame put so far,
	// so that their bitmaps may be drawn into again; returns earlier when
	// the run ends or `stopFd` becomes readable (kStopped). From then on a
	// frame put in place is not put again after an exposure: its bitmap
	// may be changing.
	State WaitUntilRead(int stopFd);

	// Handles the window's events until `deadline` (Clock::time_point::max()
	// for none), and returns kOpen then, or earlier after a Wake(), a change
	// of size or a change of Shown(); any other state as soon as the run has
	// it. `stopFd` (-1 for none) is waited for in the same ppoll as the
	// connection, and never read.
	State Wait(Clock::time_point deadline, int stopFd);
	// Waits until the server has handled every request so far, and handles
	// what that brought.
	State Sync();
	State Current() const;
	// The first failure, one line; empty when there was none.
	const std::string& Failure() const { return fFailure; }

	// For the listener and the window's owner: the wait going on returns
	// after the event at hand; the window closes as by its close box; the
	// run ends with a failure (the first one counts).
	void Wake() { fWoken = true; }
	// Sets a window of the host's own's _NET_WM_ICON (window_icon's form);
	// a window it was handed keeps its own.
	void SetIcon(const std::vector<unsigned long>& icon);
	void Close();
	void Fail(std::string failure);

	Display* XDisplay() const { return fDisplay.get(); }
	Window XWindow() const { return fWindow; }
	bool IsOwn() const { return bool(fOwnWindow); }
	bool UsesSharedMemory() const { return fImage->UsesSharedMemory(); }
	bool LastPutInPlace() const { return fImage->LastPutInPlace(); }
	int64 Copies() const { return fImage->Copies(); }

private:
	// A frame put: its bitmap's pixels, their size and where they went, in
	// drawing pixels.
	struct ShownFrame
	{
		const void* bits = nullptr;
		int32 width = 0;
		int32 height = 0;
		int x = 0;
		int y = 0;

		bool operator==(const ShownFrame&) const = default;
	};

	X11Window(DisplayPointer display, const X11DisplayOptions& options, int scale);

	bool _CreateOwn(const X11WindowOptions& options, std::string& error);
	// How a visual of colormap entries gets its greys: allocated among the
	// colormap's other cells, or stored into all of them (the host's private
	// colormap).
	enum class Greys {
		kAllocated,
		kStored
	};
	// The format for drawing with this visual; for a visual of colormap
	// entries, the greys of the colormap, and the colours where it has cells
	// for them.
	bool _PixelFormat(const Visual* visual, int depth, Colormap colormap, Greys greys,
		std::span<const uint32> colours, X11PixelFormat& format, std::string& error);
	void _SetProperties(const X11WindowOptions& options);
	void _HideCursor();
	bool _AdoptWindow(std::optional<Window> window, std::string& error);
	// Takes the window's new map or visibility state; a change of Shown()
	// ends the wait going on.
	void _SetShown(bool mapped, bool obscured);
	// Fills the rectangle, or the window around it (in window pixels), with
	// the view colour while there is one.
	void _FillViewColor(int x, int y, int width, int height);
	void _FillAround(int x, int y, int width, int height);
	// Waits for something to read on the connection or the stop descriptor,
	// at most until the deadline (null: no limit), then handles what came.
	void _WaitOnce(const Clock::time_point* deadline);
	void _HandleQueued();
	void _Handle(XEvent& event);
	void _Lost();
	BPoint _Position(int x, int y) const;

	// Declared in this order so that they are freed in reverse: the picture,
	// the pointer, the window, its greys and its colormap before the watch,
	// which sees the errors of freeing them, and the connection last.
	DisplayPointer fDisplay;
	XErrorWatch fWatch;
	ColormapResource fColormap;
	std::unique_ptr<X11GreyRamp> fGreys;
	WindowResource fOwnWindow;
	CursorResource fCursor;
	std::unique_ptr<X11Image> fImage;
	std::unique_ptr<X11Image> fPartImage;
	// Fills in the view colour's pixel, made with the first opaque one.
	GCPointer fViewColorGC;

	X11WindowListener* fListener = nullptr;
	Window fWindow = None;
	int fScale;
	int fWidth = 1;
	int fHeight = 1;
	double fDpi;
	Atom fProtocols = None;
	Atom fDeleteWindow = None;
	int fStopFd = -1;
	// The first of closed, destroyed and stopped.
	State fEnd = kOpen;
	std::string fFailure;
	bool fRepaint = false;
	bool fPartShown = false;
	// The view colour's pixel; none while it is transparent. Whether the
	// next frame is filled around: the first, and the first of a new size.
	std::optional<unsigned long> fViewPixel;
	bool fFillAround = true;
	// The last frame put, when the window is known to show it (under the
	// part over it): not since an exposure, a change of size or of Shown().
	std::optional<ShownFrame> fShown;
	bool fWoken = false;
	bool fMapped = false;
	bool fObscured = false;
};

// A window id as messages write it: 0x and hex digits.
std::string window_text(unsigned long id);

} // namespace host

#endif
