// Owners of the X resources the host creates, and the handlers for the errors
// the server reports about them.
#ifndef HOST_X11_X11_RESOURCES_H
#define HOST_X11_X11_RESOURCES_H

#include <memory>
#include <string>
#include <utility>

#include <X11/Xlib.h>


namespace host {

struct DisplayCloser
{
	void operator()(Display* display) const { XCloseDisplay(display); }
};

using DisplayPointer = std::unique_ptr<Display, DisplayCloser>;


// Connects to the display `name`, or the one that DISPLAY names when it is
// empty. On failure, `error` says which display could not be opened.
DisplayPointer open_display(const std::string& name, std::string& error);


// One server-side resource named by an XID (window, pixmap, cursor, colormap),
// freed with Free when the owner goes.
template <int (*Free)(Display*, XID)> class XResource
{
public:
	XResource() = default;
	XResource(Display* display, XID id) : fDisplay(display), fId(id) {}
	~XResource() { Reset(); }

	XResource(XResource&& other) noexcept :
		fDisplay(other.fDisplay),
		fId(std::exchange(other.fId, None))
	{
	}

	XResource& operator=(XResource&& other) noexcept
	{
		if (this != &other) {
			Reset();
			fDisplay = other.fDisplay;
			fId = std::exchange(other.fId, None);
		}
		return *this;
	}

	XID Get() const { return fId; }
	explicit operator bool() const { return fId != None; }

	void Reset()
	{
		if (fId != None)
			Free(fDisplay, fId);
		fId = None;
	}

	// Forgets the resource without freeing it: the server already has (a
	// window that was destroyed from outside).
	void Release() { fId = None; }

private:
	Display* fDisplay = nullptr;
	XID fId = None;
};

using WindowResource = XResource<XDestroyWindow>;
using PixmapResource = XResource<XFreePixmap>;
using CursorResource = XResource<XFreeCursor>;
using ColormapResource = XResource<XFreeColormap>;


// A colormap of a DirectColor visual whose entries give each channel value
// its linear intensity, so that pixels show as on a TrueColor visual.
ColormapResource linear_colormap(Display* display, Window root, Visual* visual);


struct GCFreer
{
	Display* display = nullptr;
	void operator()(GC gc) const { XFreeGC(display, gc); }
};

using GCPointer = std::unique_ptr<std::remove_pointer_t<GC>, GCFreer>;


// Catches every X error from its construction to its end instead of the
// handler that was installed: for requests that may fail for reasons outside
// the host's control (a window id that names nothing, a shared memory attach
// that a remote server refuses). Traps do not nest.
class XErrorTrap
{
public:
	explicit XErrorTrap(Display* display);
	~XErrorTrap();

	XErrorTrap(const XErrorTrap&) = delete;
	XErrorTrap& operator=(const XErrorTrap&) = delete;

	// Waits for the server to answer every request so far; true when one of
	// them failed.
	bool Failed();

private:
	Display* fDisplay;
	XErrorHandler fPrevious;
};


// What the server reported while the run went on. The handlers are the
// process's own (Xlib has one per process), so one watch is active at a time.
//
// An error about the watched window means that it was destroyed before its
// DestroyNotify arrived: the run ends normally. Any other error ends it as a
// failure. A lost connection prints one line and ends the process at once
// with status 1; nothing of the saver can run without the display. Once the
// stop descriptor is readable, though, a lost connection is part of the stop
// (StopSignal shuts down a connection that holds it up): Xlib goes on with
// every request failing at once, and the clean stop runs.
class XErrorWatch
{
public:
	explicit XErrorWatch(Display* display);
	~XErrorWatch();

	XErrorWatch(const XErrorWatch&) = delete;
	XErrorWatch& operator=(const XErrorWatch&) = delete;

	void Watch(Window window);
	// See above; -1 for none.
	void SetStopFd(int stopFd);
	bool WindowLost() const;
	// The connection was lost during a stop: nothing reaches the server.
	bool ConnectionLost() const;
	// The first other error, as a line of text; empty when there was none.
	const char* Failure() const;

private:
	Display* fDisplay;
	XErrorHandler fPreviousError;
	XIOErrorHandler fPreviousIOError;
};

} // namespace host

#endif
