// The X11 output of the host: the window the frames are shown in (its own,
// full screen, the root, or one handed over by id), its events, and the
// waiting between frames.
#ifndef ZIDOZIZIVAZ_HOST_X11_OUTPUT_H
#define ZIDOZIZIVAZ_HOST_X11_OUTPUT_H

#include "host/X11Image.h"
#include "host/X11Resources.h"

#include <SupportDefs.h>

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>

class BBitmap;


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
	int32 width = 1024;
	int32 height = 768;
	// Shared memory when the server offers it; off only to try the other way.
	bool sharedMemory = true;
};


// A window id as XScreenSaver hands it over: hex with 0x, or decimal. False
// for anything else (or 0).
bool parse_window_id(const char* text, unsigned long& id);


class X11Output
{
public:
	enum Event {
		// The deadline has come.
		kDeadline,
		// The window has a new size (Width, Height): the run starts over.
		kResized,
		// The run ends as asked: closed, Escape or q, the window destroyed,
		// or the wake-up descriptor became readable (a signal).
		kQuit,
		// The run cannot go on; Failure() says why.
		kFailed
	};

	using Clock = std::chrono::steady_clock;

	// Connects to the display and sets up the target; null and one line in
	// `error` when there is no display, no such window or no usable visual.
	static std::unique_ptr<X11Output> Open(const X11Placement& placement, std::string& error);
	~X11Output();

	X11Output(const X11Output&) = delete;
	X11Output& operator=(const X11Output&) = delete;

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	Display* XDisplay() const { return fDisplay.get(); }
	Window TargetWindow() const { return fWindow; }
	bool IsOwnWindow() const { return bool(fOwnWindow); }
	bool UsesSharedMemory() const { return fImage->UsesSharedMemory(); }

	// A descriptor that becomes readable when the run should end (the
	// signal handler's pipe); -1 for none.
	void SetWakeDescriptor(int descriptor) { fWakeDescriptor = descriptor; }

	// Shows the bitmap at the window's top-left corner. Returns what ended
	// the wait for the previous frame's completion: kDeadline when the frame
	// went out, kQuit or kFailed when it did not.
	Event Present(const BBitmap& bitmap);
	// Handles the events until the deadline comes or one of them ends the
	// wait. A resize is reported once, after the events queued with it.
	Event WaitUntil(Clock::time_point deadline);

	// Why the run failed (kFailed).
	const std::string& Failure() const { return fFailure; }

private:
	explicit X11Output(DisplayPointer display);

	bool _OpenOwnWindow(const X11Placement& placement, std::string& error);
	bool _OpenForeignWindow(Window window, std::string& error);
	void _HideCursor();
	// Waits for something to read (or the wake-up) at most until the
	// deadline, then handles what is queued; the state says what happened.
	void _Wait(const Clock::time_point* deadline);
	void _HandleQueued();
	void _Handle(const XEvent& event);
	Event _Outcome();

	DisplayPointer fDisplay;
	XErrorWatch fWatch;
	ColormapResource fColormap;
	WindowResource fOwnWindow;
	CursorResource fCursor;
	std::unique_ptr<X11Image> fImage;

	Window fWindow = None;
	int32 fWidth = 0;
	int32 fHeight = 0;
	Atom fProtocols = None;
	Atom fDeleteWindow = None;
	int fWakeDescriptor = -1;
	bool fPresented = false;
	bool fRepaint = false;
	bool fQuit = false;
	bool fResized = false;
	std::string fFailure;
};


// The host's own title of its window.
inline constexpr const char* kX11WindowTitle = "ZIDoziziZivaz";


#endif
