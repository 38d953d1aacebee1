// The X11 output of the host: the window the frames are shown in (its own,
// full screen, the root, or one handed over by id), its events, and the
// waiting between frames.
#ifndef HOST_X11_OUTPUT_H
#define HOST_X11_OUTPUT_H

#include "host/FrameTarget.h"
#include "host/X11Image.h"
#include "host/X11Resources.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>


namespace host {

// Where the frames go.
struct X11Placement
{
	enum Kind {
		// A window of the host's own, resizable.
		kOwnWindow,
		// A window of the host's own that covers the screen.
		kFullscreen,
		// The virtual root: the window in XSCREENSAVER_WINDOW, else the root.
		kRoot,
		// The window `windowId`.
		kWindowId
	};

	Kind kind = kOwnWindow;
	unsigned long windowId = 0;
	// The size of an own window that is not full screen.
	int width = 1024;
	int height = 768;
	// Shared memory when the server offers it; off only to try the other way.
	bool sharedMemory = true;
};


// The host's own title of its window.
inline constexpr const char* kX11WindowTitle = "ZIDoziziZivaz";


class X11Output : public FrameTarget
{
public:
	// Connects to the display and sets up the target; null and one line in
	// `error` when there is no display, no such window or no usable visual.
	static std::unique_ptr<X11Output> Open(const X11Placement& placement, std::string& error);
	~X11Output() override;

	X11Output(const X11Output&) = delete;
	X11Output& operator=(const X11Output&) = delete;

	// The window's current size; a ConfigureNotify changes it, and the
	// runner starts over at frame 0 when it sees that.
	int Width() const override { return fWidth; }
	int Height() const override { return fHeight; }

	// Copies the bitmap into the window's image (after the server has read
	// the last one) and puts it at `where`; the window clips it. Nothing is
	// drawn once the run is over; a failure shows in the next WaitForTick.
	void Present(const BBitmap& bitmap, BPoint where) override;
	// Handles the events until the deadline, or until one of them (or the
	// stop descriptor) ends the run.
	WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) override;
	// Waits until the server has handled the last frame's requests, so that
	// an error in them is not lost with the run's end.
	bool FinishRun(std::string& error) override;

	Display* XDisplay() const { return fDisplay.get(); }
	Window TargetWindow() const { return fWindow; }
	bool IsOwnWindow() const { return bool(fOwnWindow); }
	bool UsesSharedMemory() const { return fImage->UsesSharedMemory(); }

private:
	explicit X11Output(DisplayPointer display);

	bool _OpenOwnWindow(const X11Placement& placement, std::string& error);
	bool _OpenForeignWindow(Window window, std::string& error);
	void _HideCursor();
	bool _Over() const { return fQuit || !fFailure.empty(); }
	// Waits for something to read on the connection or the stop descriptor,
	// at most until the deadline (null: no limit), then handles what came.
	void _Wait(const Clock::time_point* deadline);
	void _HandleQueued();
	void _Handle(const XEvent& event);

	DisplayPointer fDisplay;
	XErrorWatch fWatch;
	ColormapResource fColormap;
	WindowResource fOwnWindow;
	CursorResource fCursor;
	std::unique_ptr<X11Image> fImage;

	Window fWindow = None;
	int fWidth = 0;
	int fHeight = 0;
	Atom fProtocols = None;
	Atom fDeleteWindow = None;
	int fStopFd = -1;
	bool fPresented = false;
	bool fRepaint = false;
	bool fQuit = false;
	std::string fFailure;
};

}	// namespace host

#endif
