#include "host/X11Output.h"

#include "host/CommandLine.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

constexpr long kOwnEvents = KeyPressMask | StructureNotifyMask | ExposureMask;
// Another client may hold the button and key events of a window the host was
// handed: ask only for what every client may have.
constexpr long kForeignEvents = StructureNotifyMask | ExposureMask;


std::string
window_text(unsigned long id)
{
	char text[32];
	std::snprintf(text, sizeof(text), "0x%lx", id);
	return text;
}


bool
usable_visual(const Visual* visual, int depth)
{
	return visual->c_class == TrueColor && (depth == 24 || depth == 32);
}


int
pixel_position(float coordinate)
{
	if (!(std::fabs(coordinate) < 32768))
		return 0;
	return int(std::floor(coordinate));
}

}	// namespace


X11Output::X11Output(DisplayPointer display)
	:
	fDisplay(std::move(display)),
	fWatch(fDisplay.get())
{
}


X11Output::~X11Output()
{
	// Each member frees its own resource; the window first leaves the
	// screen in one piece.
	if (fOwnWindow)
		XUnmapWindow(fDisplay.get(), fOwnWindow.Get());
}


std::unique_ptr<X11Output>
X11Output::Open(const X11Placement& placement, std::string& error)
{
	DisplayPointer display = open_display(error);
	if (display == nullptr)
		return nullptr;
	std::unique_ptr<X11Output> target(new X11Output(std::move(display)));
	Display* x = target->fDisplay.get();

	bool opened = false;
	switch (placement.kind) {
		case X11Placement::kOwnWindow:
		case X11Placement::kFullscreen:
			opened = target->_OpenOwnWindow(placement, error);
			break;
		case X11Placement::kRoot:
		{
			Window window = DefaultRootWindow(x);
			if (const char* handed = std::getenv("XSCREENSAVER_WINDOW")) {
				uint32 id = 0;
				if (!parse_window_id(handed, id)) {
					error = std::string("XSCREENSAVER_WINDOW is not a window id: \"") + handed
						+ "\"";
					return nullptr;
				}
				window = id;
			}
			opened = target->_OpenForeignWindow(window, error);
			break;
		}
		case X11Placement::kWindowId:
			opened = target->_OpenForeignWindow(placement.windowId, error);
			break;
	}
	if (!opened)
		return nullptr;

	X11PixelFormat format;
	XWindowAttributes attributes;
	{
		XErrorTrap trap(x);
		if (!XGetWindowAttributes(x, target->fWindow, &attributes) || trap.Failed()) {
			error = "window " + window_text(target->fWindow) + " went away on display "
				+ DisplayString(x);
			return nullptr;
		}
	}
	if (!x11_pixel_format(x, attributes.visual, attributes.depth, format, error)) {
		error = "window " + window_text(target->fWindow) + ": " + error;
		return nullptr;
	}
	target->fImage = std::make_unique<X11Image>(x, target->fWindow, attributes.visual,
		attributes.depth, format, placement.sharedMemory);
	XFlush(x);
	return target;
}


bool
X11Output::_OpenOwnWindow(const X11Placement& placement, std::string& error)
{
	Display* x = fDisplay.get();
	const int screen = DefaultScreen(x);
	const Window root = RootWindow(x, screen);

	Visual* visual = nullptr;
	int depth = 0;
	if (!own_window_visual(x, screen, visual, depth)) {
		error = std::string("display ") + DisplayString(x)
			+ " has no 24- or 32-bit TrueColor visual";
		return false;
	}
	Colormap colormap = DefaultColormap(x, screen);
	if (visual != DefaultVisual(x, screen)) {
		fColormap = ColormapResource(x, XCreateColormap(x, root, visual, AllocNone));
		colormap = fColormap.Get();
	}

	const bool fullscreen = placement.kind == X11Placement::kFullscreen;
	fWidth = fullscreen ? DisplayWidth(x, screen) : placement.width;
	fHeight = fullscreen ? DisplayHeight(x, screen) : placement.height;

	XSetWindowAttributes attributes = {};
	// Black where no frame has been drawn yet, as after a resize.
	attributes.background_pixel = 0;
	attributes.border_pixel = 0;
	attributes.colormap = colormap;
	attributes.event_mask = kOwnEvents;
	fOwnWindow = WindowResource(x, XCreateWindow(x, root, 0, 0, unsigned(fWidth),
		unsigned(fHeight), 0, depth, InputOutput, visual,
		CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes));
	fWindow = fOwnWindow.Get();

	XStoreName(x, fWindow, kX11WindowTitle);
	XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_NAME", False),
		XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(kX11WindowTitle),
		int(std::strlen(kX11WindowTitle)));
	char name[] = "zidozizivaz";
	char className[] = "Zidozizivaz";
	XClassHint classHint = {name, className};
	XSetClassHint(x, fWindow, &classHint);

	fProtocols = XInternAtom(x, "WM_PROTOCOLS", False);
	fDeleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(x, fWindow, &fDeleteWindow, 1);

	if (fullscreen) {
		// The window manager's full-screen state, set before the window is
		// mapped; the size above covers a session without one.
		Atom state = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
		XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32,
			PropModeReplace, reinterpret_cast<const unsigned char*>(&state), 1);
		_HideCursor();
	}

	XMapRaised(x, fWindow);
	fWatch.Watch(fWindow);
	return true;
}


bool
X11Output::_OpenForeignWindow(Window window, std::string& error)
{
	Display* x = fDisplay.get();
	XWindowAttributes attributes;
	bool exists = false;
	{
		XErrorTrap trap(x);
		exists = XGetWindowAttributes(x, window, &attributes) != 0 && !trap.Failed();
	}
	if (!exists) {
		error = "no window " + window_text(window) + " on display " + DisplayString(x);
		return false;
	}
	if (!usable_visual(attributes.visual, attributes.depth)) {
		X11PixelFormat unused;
		x11_pixel_format(x, attributes.visual, attributes.depth, unused, error);
		error = "window " + window_text(window) + ": " + error;
		return false;
	}

	fWindow = window;
	fWidth = attributes.width;
	fHeight = attributes.height;
	// From here on, the window's end (an error about it or its
	// DestroyNotify) ends the run.
	fWatch.Watch(fWindow);
	XSelectInput(x, fWindow, kForeignEvents);
	return true;
}


void
X11Output::_HideCursor()
{
	Display* x = fDisplay.get();
	static const char kBlank[1] = {0};
	PixmapResource blank(x, XCreateBitmapFromData(x, fWindow, kBlank, 1, 1));
	XColor black = {};
	fCursor = CursorResource(x, XCreatePixmapCursor(x, blank.Get(), blank.Get(), &black, &black,
		0, 0));
	XDefineCursor(x, fWindow, fCursor.Get());
}


void
X11Output::Present(const BBitmap& bitmap, BPoint where)
{
	// The server may still be reading the last frame from the shared
	// segment.
	while (fImage->Busy() && !_Over())
		_Wait(nullptr);
	if (_Over())
		return;

	// A frame too large for the memory left has no pixels to show.
	if (!bitmap.IsValid()) {
		fFailure = "cannot show a frame on display " + std::string(DisplayString(fDisplay.get()))
			+ ": the picture has no pixels";
		return;
	}
	if (!fImage->Present(bitmap, pixel_position(where.x), pixel_position(where.y))) {
		fFailure = "cannot make an image of "
			+ std::to_string(BitmapPrivate::PixelWidth(bitmap)) + "x"
			+ std::to_string(BitmapPrivate::PixelHeight(bitmap)) + " pixels for display "
			+ DisplayString(fDisplay.get());
		return;
	}
	fPresented = true;
	XFlush(fDisplay.get());
}


WaitResult
X11Output::WaitForTick(Clock::time_point deadline, int stopFd, std::string& error)
{
	fStopFd = stopFd;
	_HandleQueued();
	for (;;) {
		if (!fFailure.empty()) {
			error = fFailure;
			return WaitResult::kError;
		}
		if (fQuit || fd_readable(fStopFd))
			return WaitResult::kQuit;
		if (Clock::now() >= deadline)
			return WaitResult::kTick;
		_Wait(&deadline);
	}
}


bool
X11Output::FinishRun(std::string& error)
{
	if (!_Over()) {
		XSync(fDisplay.get(), False);
		_HandleQueued();
	}
	if (fFailure.empty())
		return true;
	error = fFailure;
	return false;
}


void
X11Output::_Wait(const Clock::time_point* deadline)
{
	Display* x = fDisplay.get();
	XFlush(x);
	// Reading the connection may have brought events, and errors, which
	// come with no event and leave nothing more to wait for on it.
	if (XPending(x) > 0 || fWatch.Failure()[0] != '\0' || fWatch.WindowLost()) {
		_HandleQueued();
		return;
	}

	pollfd descriptors[2] = {{ConnectionNumber(x), POLLIN, 0}, {fStopFd, POLLIN, 0}};
	const nfds_t count = fStopFd >= 0 ? 2 : 1;
	timespec timeout = {};
	const timespec* limit = nullptr;
	if (deadline != nullptr) {
		const auto left
			= std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
		if (left.count() > 0) {
			timeout.tv_sec = time_t(left.count() / 1000000000);
			timeout.tv_nsec = long(left.count() % 1000000000);
		}
		limit = &timeout;
	}
	// ppoll: the deadline to the nanosecond, where poll would round it to
	// milliseconds.
	const int ready = ppoll(descriptors, count, limit, nullptr);
	if (ready < 0 && errno != EINTR) {
		fFailure = std::string("cannot wait for display ") + DisplayString(x) + ": "
			+ std::strerror(errno);
		return;
	}
	if (count == 2 && (descriptors[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
		fQuit = true;
	_HandleQueued();
}


void
X11Output::_HandleQueued()
{
	Display* x = fDisplay.get();
	// XPending also reads what has arrived on the connection.
	while (XPending(x) > 0) {
		XEvent event;
		XNextEvent(x, &event);
		_Handle(event);
	}
	if (fWatch.WindowLost()) {
		fQuit = true;
		fImage->ForgetPending();
		// Destroyed from outside: nothing left to free.
		fOwnWindow.Release();
	}
	if (fFailure.empty() && fWatch.Failure()[0] != '\0')
		fFailure = fWatch.Failure();
	// The last frame again where the window was uncovered, once for all the
	// exposures queued together. Putting it again while a put is pending is
	// fine: the server only reads the segment.
	if (fRepaint && !_Over()) {
		fRepaint = false;
		fImage->Repaint();
	}
}


void
X11Output::_Handle(const XEvent& event)
{
	if (fImage->HandleEvent(event))
		return;

	switch (event.type) {
		case Expose:
			if (event.xexpose.window == fWindow && event.xexpose.count == 0 && fPresented)
				fRepaint = true;
			break;
		case ConfigureNotify:
			if (event.xconfigure.window == fWindow) {
				fWidth = event.xconfigure.width;
				fHeight = event.xconfigure.height;
			}
			break;
		case DestroyNotify:
			if (event.xdestroywindow.window == fWindow) {
				fQuit = true;
				fImage->ForgetPending();
				fOwnWindow.Release();
			}
			break;
		case ClientMessage:
			if (fOwnWindow && event.xclient.window == fWindow
				&& event.xclient.message_type == fProtocols && event.xclient.format == 32
				&& Atom(event.xclient.data.l[0]) == fDeleteWindow)
				fQuit = true;
			break;
		case KeyPress:
		{
			if (!fOwnWindow || event.xkey.window != fWindow)
				break;
			XKeyEvent key = event.xkey;
			const KeySym symbol = XLookupKeysym(&key, 0);
			if (symbol == XK_Escape || symbol == XK_q)
				fQuit = true;
			break;
		}
		case MappingNotify:
		{
			XMappingEvent mapping = event.xmapping;
			XRefreshKeyboardMapping(&mapping);
			break;
		}
		default:
			break;
	}
}

}	// namespace host
