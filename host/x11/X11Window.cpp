#include "host/x11/X11Window.h"

#include "host/common/CommandLine.h"
#include "host/common/MessageLine.h"
#include "host/posix/FileDescriptor.h"
#include "host/x11/X11Dpi.h"
#include "host/x11/X11VisualChoice.h"

#include <BitmapPrivate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// The frame's image goes through shared memory unless the options turn that
// off (to try the other way).
X11Image::Transfer
image_transfer(const X11DisplayOptions& options)
{
	return options.sharedMemory ? X11Image::Transfer::kSharedMemoryWherePossible
								: X11Image::Transfer::kConnection;
}


constexpr long kOwnEvents
	= KeyPressMask | StructureNotifyMask | ExposureMask | VisibilityChangeMask;
constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
// Another client may hold the button and key events of a window the host was
// handed: ask only for what every client may have.
constexpr long kForeignEvents = StructureNotifyMask | ExposureMask;


int
pixel_position(float coordinate)
{
	if (!(std::fabs(coordinate) < 32768))
		return 0;
	return int(std::floor(coordinate));
}

} // namespace


std::string
window_text(unsigned long id)
{
	char text[32];
	std::snprintf(text, sizeof(text), "0x%lx", id);
	return text;
}


X11Window::X11Window(DisplayPointer display, const X11DisplayOptions& options, int scale) :
	fDisplay(std::move(display)),
	fWatch(fDisplay.get()),
	fScale(std::max(scale, 1)),
	fDpi(display_dpi(fDisplay.get(), options.resources))
{
	fWatch.SetStopFd(options.stopFd);
}


X11Window::~X11Window()
{
	// Each member frees its own resource; the window first leaves the
	// screen in one piece.
	if (fOwnWindow)
		XUnmapWindow(fDisplay.get(), fOwnWindow.Get());
}


std::unique_ptr<X11Window>
X11Window::Open(const X11WindowOptions& options, std::string& error)
{
	DisplayPointer display = open_display(options.display.name, error);
	if (display == nullptr)
		return nullptr;
	return Open(std::move(display), options, error);
}


std::unique_ptr<X11Window>
X11Window::Open(DisplayPointer display, const X11WindowOptions& options, std::string& error)
{
	std::unique_ptr<X11Window> window(
		new X11Window(std::move(display), options.display, options.scale));
	if (!window->_CreateOwn(options, error))
		return nullptr;
	return window;
}


std::unique_ptr<X11Window>
X11Window::Adopt(
	std::optional<Window> target, const X11DisplayOptions& displayOptions, std::string& error)
{
	DisplayPointer display = open_display(displayOptions.name, error);
	if (display == nullptr)
		return nullptr;
	std::unique_ptr<X11Window> window(new X11Window(std::move(display), displayOptions, 1));
	if (!window->_AdoptWindow(target, error))
		return nullptr;

	Display* x = window->fDisplay.get();
	XWindowAttributes attributes;
	X11PixelFormat format;
	{
		XErrorTrap trap(x);
		// The events before the state, so that a map in between is not
		// missed.
		XSelectInput(x, window->fWindow, kForeignEvents);
		if (!XGetWindowAttributes(x, window->fWindow, &attributes) || trap.Failed()) {
			error = "no window " + window_text(window->fWindow) + " on display " + DisplayString(x);
			return nullptr;
		}
	}
	// Its own visual and colormap, which belong to whoever made the window:
	// -install cannot apply.
	if (!window->_PixelFormat(attributes.visual, attributes.depth, attributes.colormap,
			Greys::kAllocated, {}, format, error)) {
		error = "window " + window_text(window->fWindow) + ": " + error;
		return nullptr;
	}
	window->fWidth = attributes.width;
	window->fHeight = attributes.height;
	// Mapped under an unmapped parent (IsUnviewable) counts as mapped: no
	// event of this window would tell when the parent is mapped again.
	window->fMapped = attributes.map_state != IsUnmapped;
	// From here on, the window's end (an error about it or its
	// DestroyNotify) ends the run.
	window->fWatch.Watch(window->fWindow);
	window->fImage = std::make_unique<X11Image>(x, window->fWindow, attributes.visual,
		attributes.depth, format, image_transfer(displayOptions));
	window->fPartImage = std::make_unique<X11Image>(x, window->fWindow, attributes.visual,
		attributes.depth, format, X11Image::Transfer::kConnection);
	XFlush(x);
	return window;
}


bool
X11Window::_AdoptWindow(std::optional<Window> window, std::string& error)
{
	if (window) {
		fWindow = *window;
		return true;
	}
	fWindow = DefaultRootWindow(fDisplay.get());
	if (const char* handed = std::getenv("XSCREENSAVER_WINDOW")) {
		uint32 id = 0;
		if (!parse_window_id(handed, id)) {
			error = std::string("XSCREENSAVER_WINDOW is not a window id: \"") + handed + "\"";
			return false;
		}
		fWindow = id;
	}
	return true;
}


bool
X11Window::_CreateOwn(const X11WindowOptions& options, std::string& error)
{
	Display* x = fDisplay.get();
	const int screen = DefaultScreen(x);
	const Window root = RootWindow(x, screen);

	// The visual, its colormap and the pixel format are chosen before the
	// window, whose background is a pixel of them.
	XVisualInfo chosen;
	std::string warning;
	if (!choose_own_visual(x, screen, options.visual, chosen, warning, error))
		return false;
	if (!warning.empty())
		print_line(stderr, warning);
	Visual* visual = chosen.visual;
	const int depth = chosen.depth;
	const bool sharedGreys = chosen.c_class == PseudoColor || chosen.c_class == GrayScale;
	const bool privateGreys = sharedGreys && options.display.installColormap;
	if (chosen.c_class == DirectColor)
		fColormap = linear_colormap(x, root, visual);
	else if (privateGreys)
		fColormap = ColormapResource(x, XCreateColormap(x, root, visual, AllocAll));
	else if (visual != DefaultVisual(x, screen))
		fColormap = ColormapResource(x, XCreateColormap(x, root, visual, AllocNone));
	const Colormap colormap = fColormap ? fColormap.Get() : DefaultColormap(x, screen);
	X11PixelFormat format;
	if (!_PixelFormat(visual, depth, colormap, privateGreys ? Greys::kStored : Greys::kAllocated,
			options.colours, format, error)) {
		error = std::string("display ") + DisplayString(x) + ": " + error
			+ (sharedGreys && !privateGreys ? " (-install gives the window a colormap of its own)"
											: "");
		return false;
	}

	fWidth = options.fullscreen ? std::max(DisplayWidth(x, screen) / fScale, 1) : options.width;
	fHeight = options.fullscreen ? std::max(DisplayHeight(x, screen) / fScale, 1) : options.height;

	// -geometry's place, from the screen's edges that it names.
	const std::optional<X11Position> position
		= options.fullscreen ? std::nullopt : options.position;
	int left = 0;
	int top = 0;
	if (position) {
		left = position->fromRight ? DisplayWidth(x, screen) - fWidth * fScale - position->x
								   : position->x;
		top = position->fromBottom ? DisplayHeight(x, screen) - fHeight * fScale - position->y
								   : position->y;
	}

	XSetWindowAttributes attributes = {};
	attributes.background_pixel = format.Pixel(options.background);
	attributes.border_pixel = 0;
	attributes.colormap = colormap;
	attributes.event_mask = kOwnEvents | (options.pointer ? kPointerEvents : 0);
	fOwnWindow = WindowResource(x,
		XCreateWindow(x, root, left, top, unsigned(fWidth * fScale), unsigned(fHeight * fScale), 0,
			depth, InputOutput, visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask,
			&attributes));
	fWindow = fOwnWindow.Get();
	_SetProperties(options);
	if (position) {
		// A place the user asked for, which a window manager keeps; the
		// gravity keeps the named edges where they were asked, frame and all.
		XSizeHints hints = {};
		long supplied = 0;
		XGetWMNormalHints(x, fWindow, &hints, &supplied);
		hints.flags |= USPosition | USSize | PWinGravity;
		hints.x = left;
		hints.y = top;
		hints.width = fWidth * fScale;
		hints.height = fHeight * fScale;
		static constexpr int kGravity[2][2]
			= {{NorthWestGravity, SouthWestGravity}, {NorthEastGravity, SouthEastGravity}};
		hints.win_gravity = kGravity[position->fromRight][position->fromBottom];
		XSetWMNormalHints(x, fWindow, &hints);
	}
	if (options.fullscreen)
		_HideCursor();

	fWatch.Watch(fWindow);
	fImage = std::make_unique<X11Image>(
		x, fWindow, visual, depth, format, image_transfer(options.display), fScale);
	fPartImage = std::make_unique<X11Image>(
		x, fWindow, visual, depth, format, X11Image::Transfer::kConnection, fScale);
	XMapRaised(x, fWindow);
	XFlush(x);
	return true;
}


bool
X11Window::_PixelFormat(const Visual* visual, int depth, Colormap colormap, Greys greys,
	std::span<const uint32> colours, X11PixelFormat& format, std::string& error)
{
	Display* x = fDisplay.get();
	if (visual->c_class == TrueColor || visual->c_class == DirectColor)
		return x11_pixel_format(x, visual, depth, format, error);
	if (!x11_visual_usable(x, visual, depth, error))
		return false;
	if (colormap == None) {
		error = "no colormap to take greys from";
		return false;
	}
	fGreys = greys == Greys::kStored ? X11GreyRamp::Store(x, colormap, visual, colours)
									 : X11GreyRamp::Allocate(x, colormap, visual, colours);
	const size_t count = fGreys->Greys().size();
	if (count < kMinimumGreys) {
		error = "only " + std::to_string(count) + " greys could be allocated (at least "
			+ std::to_string(kMinimumGreys) + " needed)";
		return false;
	}
	format = grey_pixel_format(fGreys->Greys(), fGreys->Colours());
	return true;
}


void
X11Window::_SetProperties(const X11WindowOptions& options)
{
	Display* x = fDisplay.get();
	XStoreName(x, fWindow, options.title);
	XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_NAME", False),
		XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(options.title), int(std::strlen(options.title)));
	char name[] = "zidozizivaz";
	char className[] = "Zidozizivaz";
	XClassHint classHint = {name, className};
	XSetClassHint(x, fWindow, &classHint);
	XWMHints wmHints = {};
	wmHints.flags = InputHint;
	wmHints.input = True;
	XSetWMHints(x, fWindow, &wmHints);
	// Which process on which machine the window belongs to, for window
	// managers and tools that end or group it.
	const long pid = long(getpid());
	XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32,
		PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
	char host[256] = {};
	if (gethostname(host, sizeof(host) - 1) == 0) {
		XChangeProperty(x, fWindow, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
			reinterpret_cast<const unsigned char*>(host), int(std::strlen(host)));
	}

	if (options.fixedSize) {
		XSizeHints sizeHints = {};
		sizeHints.flags = PMinSize | PMaxSize;
		sizeHints.min_width = sizeHints.max_width = fWidth * fScale;
		sizeHints.min_height = sizeHints.max_height = fHeight * fScale;
		XSetWMNormalHints(x, fWindow, &sizeHints);
	}

	fProtocols = XInternAtom(x, "WM_PROTOCOLS", False);
	fDeleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(x, fWindow, &fDeleteWindow, 1);

	if (options.fullscreen) {
		// The window manager's full-screen state, set before the window is
		// mapped; the size covers a session without one.
		Atom state = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
		XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32,
			PropModeReplace, reinterpret_cast<const unsigned char*>(&state), 1);
	}
}


void
X11Window::SetIcon(const std::vector<unsigned long>& icon)
{
	if (!fOwnWindow || icon.empty())
		return;
	Display* x = fDisplay.get();
	XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_ICON", False), XA_CARDINAL, 32,
		PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
}


void
X11Window::_HideCursor()
{
	Display* x = fDisplay.get();
	static const char kBlank[1] = {0};
	PixmapResource blank(x, XCreateBitmapFromData(x, fWindow, kBlank, 1, 1));
	XColor black = {};
	fCursor
		= CursorResource(x, XCreatePixmapCursor(x, blank.Get(), blank.Get(), &black, &black, 0, 0));
	XDefineCursor(x, fWindow, fCursor.Get());
}


X11Window::State
X11Window::Current() const
{
	return fFailure.empty() ? fEnd : kFailed;
}


void
X11Window::Close()
{
	if (fEnd == kOpen)
		fEnd = kClosed;
}


void
X11Window::Fail(std::string failure)
{
	if (fFailure.empty())
		fFailure = std::move(failure);
}


bool
X11Window::Present(const BBitmap& bitmap, BPoint where)
{
	return PresentPart(bitmap, where, pixel_area(bitmap));
}


bool
X11Window::PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
{
	// The server may still be reading the last picture from the shared
	// segment.
	while (fImage->Busy() && Current() == kOpen)
		_WaitOnce(nullptr);
	if (Current() != kOpen)
		return true;
	const int x = pixel_position(where.x);
	const int y = pixel_position(where.y);
	const int32 width = BitmapPrivate::PixelWidth(bitmap);
	const int32 height = BitmapPrivate::PixelHeight(bitmap);
	const X11Image::Placement placement
		= x >= 0 && y >= 0 && x + width <= fWidth && y + height <= fHeight
		? X11Image::Placement::kInsideWindow
		: X11Image::Placement::kClipped;
	if (std::exchange(fFillAround, false))
		_FillAround(x * fScale, y * fScale, width * fScale, height * fScale);
	const BRect whole = pixel_area(bitmap);
	// What the window shows outside the part must be this bitmap's last
	// frame, else all of it goes.
	const ShownFrame frame = {bitmap.Bits(), width, height, x, y};
	const bool known = fShown == frame;
	const BRect area = known && (part & whole).IsValid() ? part & whole : whole;
	fShown.reset();
	if (!fImage->Present(bitmap, x * fScale, y * fScale, placement, area))
		return false;
	fShown = frame;
	fPartShown = false;
	XFlush(fDisplay.get());
	return true;
}


void
X11Window::SetViewColor(rgb_color color)
{
	if (color.alpha == 0) {
		fViewPixel.reset();
		return;
	}
	const unsigned long pixel = fImage->Format().Pixel(pixel_word(color));
	if (fViewPixel == pixel)
		return;
	fViewPixel = pixel;
	Display* x = fDisplay.get();
	if (fViewColorGC == nullptr)
		fViewColorGC = GCPointer(XCreateGC(x, fWindow, 0, nullptr), GCFreer{x});
	XSetForeground(x, fViewColorGC.get(), pixel);
}


void
X11Window::_FillViewColor(int x, int y, int width, int height)
{
	if (fViewPixel && width > 0 && height > 0 && Current() == kOpen) {
		XFillRectangle(
			fDisplay.get(), fWindow, fViewColorGC.get(), x, y, unsigned(width), unsigned(height));
	}
}


void
X11Window::_FillAround(int x, int y, int width, int height)
{
	const int windowWidth = fWidth * fScale;
	const int windowHeight = fHeight * fScale;
	const int left = std::clamp(x, 0, windowWidth);
	const int right = std::clamp(x + width, left, windowWidth);
	const int top = std::clamp(y, 0, windowHeight);
	const int bottom = std::clamp(y + height, top, windowHeight);
	// Above the area, below it, left and right of it.
	_FillViewColor(0, 0, windowWidth, top);
	_FillViewColor(0, bottom, windowWidth, windowHeight - bottom);
	_FillViewColor(0, top, left, bottom - top);
	_FillViewColor(right, top, windowWidth - right, bottom - top);
}


bool
X11Window::PresentOver(const BBitmap& bitmap, BPoint where)
{
	if (Current() != kOpen)
		return true;
	// Its image goes over the connection: it is never waited for, and the
	// server puts it after the picture, in the order of the requests.
	if (!fPartImage->Present(bitmap, pixel_position(where.x) * fScale,
			pixel_position(where.y) * fScale, X11Image::Placement::kClipped, pixel_area(bitmap)))
		return false;
	fPartShown = true;
	XFlush(fDisplay.get());
	return true;
}


X11Window::State
X11Window::WaitUntilRead(int stopFd)
{
	fStopFd = stopFd;
	while (fImage->Busy() && Current() == kOpen) {
		if (fd_readable(fStopFd)) {
			fEnd = kStopped;
			break;
		}
		_WaitOnce(nullptr);
	}
	fImage->BitmapsMayChange();
	return Current();
}


X11Window::State
X11Window::Wait(Clock::time_point deadline, int stopFd)
{
	fStopFd = stopFd;
	_HandleQueued();
	for (;;) {
		if (Current() != kOpen)
			return Current();
		if (fd_readable(fStopFd)) {
			fEnd = kStopped;
			return kStopped;
		}
		if (fWoken || Clock::now() >= deadline) {
			fWoken = false;
			return kOpen;
		}
		_WaitOnce(deadline == Clock::time_point::max() ? nullptr : &deadline);
	}
}


X11Window::State
X11Window::Sync()
{
	if (Current() == kOpen) {
		XSync(fDisplay.get(), False);
		_HandleQueued();
	}
	return Current();
}


void
X11Window::_WaitOnce(const Clock::time_point* deadline)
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
		Fail(std::string("cannot wait for display ") + DisplayString(x) + ": "
			+ std::strerror(errno));
		return;
	}
	if (count == 2 && (descriptors[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0
		&& fEnd == kOpen)
		fEnd = kStopped;
	_HandleQueued();
}


void
X11Window::_HandleQueued()
{
	Display* x = fDisplay.get();
	// XPending also reads what has arrived on the connection.
	while (XPending(x) > 0) {
		XEvent event;
		XNextEvent(x, &event);
		_Handle(event);
	}
	if (fWatch.WindowLost())
		_Lost();
	if (fWatch.ConnectionLost()) {
		// Cut in a stop: nothing more comes, the completions neither.
		if (fEnd == kOpen)
			fEnd = kStopped;
		fImage->ForgetPending();
	}
	if (fWatch.Failure()[0] != '\0')
		Fail(fWatch.Failure());
	// The last picture again where the window was uncovered, once for all
	// the exposures queued together. Putting it again while a put is pending
	// is fine: the server only reads the segment.
	if (fRepaint && Current() == kOpen) {
		fRepaint = false;
		fImage->Repaint();
		if (fPartShown)
			fPartImage->Repaint();
	}
}


void
X11Window::_Lost()
{
	if (fEnd == kOpen)
		fEnd = kDestroyed;
	fImage->ForgetPending();
	// Destroyed from outside: nothing left to free.
	fOwnWindow.Release();
}


void
X11Window::_SetShown(bool mapped, bool obscured)
{
	const bool shown = Shown();
	fMapped = mapped;
	fObscured = obscured;
	if (Shown() != shown) {
		fWoken = true;
		// What it shows when seen again is not known.
		fShown.reset();
	}
}


BPoint
X11Window::_Position(int x, int y) const
{
	return BPoint(float(x / fScale), float(y / fScale));
}


void
X11Window::_Handle(XEvent& event)
{
	if (fImage->HandleEvent(event))
		return;

	// Input reaches the listener only while the run goes on: what follows a
	// close must not change what the close keeps.
	const bool input = fListener != nullptr && fOwnWindow && Current() == kOpen;
	switch (event.type) {
		case Expose:
			if (event.xexpose.window == fWindow) {
				// The view colour first; the last picture goes over it once
				// the exposures that came together are in.
				_FillViewColor(
					event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
				// An exposed frame put from its bitmap's pixels is put again
				// only while they are still that frame's: the next frame goes
				// whole.
				fShown.reset();
				if (event.xexpose.count == 0)
					fRepaint = true;
			}
			break;
		case ConfigureNotify:
			if (event.xconfigure.window == fWindow) {
				const int width = std::max(event.xconfigure.width / fScale, 1);
				const int height = std::max(event.xconfigure.height / fScale, 1);
				// The new size is drawn at once, not at the next deadline.
				if (width != fWidth || height != fHeight) {
					fWoken = true;
					fShown.reset();
					fFillAround = true;
				}
				fWidth = width;
				fHeight = height;
			}
			break;
		case MapNotify:
			if (event.xmap.window == fWindow)
				_SetShown(true, fObscured);
			break;
		case UnmapNotify:
			if (event.xunmap.window == fWindow)
				_SetShown(false, fObscured);
			break;
		case VisibilityNotify:
			if (event.xvisibility.window == fWindow)
				_SetShown(fMapped, event.xvisibility.state == VisibilityFullyObscured);
			break;
		case DestroyNotify:
			if (event.xdestroywindow.window == fWindow)
				_Lost();
			break;
		case ClientMessage:
			if (fOwnWindow && event.xclient.window == fWindow
				&& event.xclient.message_type == fProtocols && event.xclient.format == 32
				&& Atom(event.xclient.data.l[0]) == fDeleteWindow)
				Close();
			break;
		case KeyPress:
			if (input && event.xkey.window == fWindow)
				fListener->KeyPressed(event.xkey);
			break;
		case ButtonPress:
			if (input && event.xbutton.window == fWindow) {
				fListener->ButtonPressed(
					event.xbutton.button, _Position(event.xbutton.x, event.xbutton.y));
			}
			break;
		case ButtonRelease:
			if (input && event.xbutton.window == fWindow) {
				fListener->ButtonReleased(
					event.xbutton.button, _Position(event.xbutton.x, event.xbutton.y));
			}
			break;
		case MotionNotify: {
			if (!input || event.xmotion.window != fWindow)
				break;
			// Only the latest position of a burst of moves matters.
			Display* x = fDisplay.get();
			XEvent next;
			while (XEventsQueued(x, QueuedAlready) > 0 && XPeekEvent(x, &next)
				&& next.type == MotionNotify && next.xmotion.window == fWindow)
				XNextEvent(x, &event);
			fListener->PointerMoved(_Position(event.xmotion.x, event.xmotion.y));
			break;
		}
		case MappingNotify:
			XRefreshKeyboardMapping(&event.xmapping);
			break;
		default:
			break;
	}
}

} // namespace host
