#include "host/x11/X11Resources.h"

#include "host/common/FrameTarget.h"
#include "host/common/MessageLine.h"
#include "host/posix/FileDescriptor.h"

#include <bit>
#include <cstdio>
#include <vector>

#include <unistd.h>


namespace host {

namespace {

// Xlib calls its error handlers without any context of ours, so what they
// find out lives here, for the one trap and the one watch there may be.
bool sTrapped = false;

struct WatchState
{
	Window window = None;
	bool windowLost = false;
	int stopFd = -1;
	bool connectionLost = false;
	char failure[256] = {};
};

WatchState sWatch;


int
trap_error(Display*, XErrorEvent*)
{
	sTrapped = true;
	return 0;
}


int
watch_error(Display* display, XErrorEvent* error)
{
	if (sWatch.window != None && error->resourceid == sWatch.window) {
		sWatch.windowLost = true;
		return 0;
	}
	if (sWatch.failure[0] == '\0') {
		char text[160];
		XGetErrorText(display, error->error_code, text, sizeof(text));
		std::snprintf(sWatch.failure, sizeof(sWatch.failure),
			"X error on display %s: %s (request %d.%d, resource 0x%lx)", DisplayString(display),
			text, error->request_code, error->minor_code, error->resourceid);
	}
	return 0;
}


int
watch_io_error(Display* display)
{
	if (fd_readable(sWatch.stopFd)) {
		sWatch.connectionLost = true;
		return 0;
	}
	// The name comes from -display or DISPLAY: its control bytes escaped.
	print_line(stderr, std::string("lost the connection to display ") + DisplayString(display));
	std::fflush(stderr);
	// Xlib cannot go on after this handler returns, and no saver hook may
	// run without its display: end here.
	_exit(1);
}


// Reached only during a stop (watch_io_error ends the process otherwise):
// Xlib's default here would exit.
void
go_on_after_io_error(Display*, void*)
{
}

} // namespace


DisplayPointer
open_display(const std::string& name, std::string& error)
{
	// One attempt: a server that answered has refused for good (it printed
	// its reason, an authorisation it did not accept, say), and one that is
	// busy keeps the connection waiting rather than refusing it.
	const char* wanted = name.empty() ? nullptr : name.c_str();
	if (Display* display = XOpenDisplay(wanted))
		return DisplayPointer(display);
	const char* shown = XDisplayName(wanted);
	error = shown != nullptr && shown[0] != '\0'
		? std::string("cannot open display ") + shown
		: std::string("cannot open a display: DISPLAY is not set");
	return nullptr;
}


ColormapResource
linear_colormap(Display* display, Window root, Visual* visual)
{
	ColormapResource colormap(display, XCreateColormap(display, root, visual, AllocAll));
	const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
	const char flags[3] = {DoRed, DoGreen, DoBlue};
	std::vector<XColor> colours;
	for (int channel = 0; channel < 3; channel++) {
		const int shift = std::countr_zero(masks[channel]);
		const unsigned long levels = (masks[channel] >> shift) + 1;
		// The entry of each value of this channel, and only of this one.
		for (unsigned long value = 0; value < levels; value++) {
			XColor colour = {};
			colour.pixel = value << shift;
			colour.red = colour.green = colour.blue
				= static_cast<unsigned short>(value * 65535 / (levels - 1));
			colour.flags = flags[channel];
			colours.push_back(colour);
		}
	}
	XStoreColors(display, colormap.Get(), colours.data(), int(colours.size()));
	return colormap;
}


XErrorTrap::XErrorTrap(Display* display) : fDisplay(display)
{
	// Errors of earlier requests belong to whoever made them.
	XSync(fDisplay, False);
	sTrapped = false;
	fPrevious = XSetErrorHandler(trap_error);
}


XErrorTrap::~XErrorTrap()
{
	XSync(fDisplay, False);
	XSetErrorHandler(fPrevious);
	sTrapped = false;
}


bool
XErrorTrap::Failed()
{
	XSync(fDisplay, False);
	return sTrapped;
}


XErrorWatch::XErrorWatch(Display* display) : fDisplay(display)
{
	sWatch = WatchState();
	fPreviousError = XSetErrorHandler(watch_error);
	fPreviousIOError = XSetIOErrorHandler(watch_io_error);
	XSetIOErrorExitHandler(fDisplay, go_on_after_io_error, nullptr);
}


XErrorWatch::~XErrorWatch()
{
	// Let the errors of the last requests (freeing what the host made) reach
	// this watch rather than Xlib's default handler, which ends the process.
	// A connection lost in a stop keeps this exit handler, for the close.
	if (!sWatch.connectionLost) {
		XSync(fDisplay, False);
		XSetIOErrorExitHandler(fDisplay, nullptr, nullptr);
	}
	XSetErrorHandler(fPreviousError);
	XSetIOErrorHandler(fPreviousIOError);
	sWatch = WatchState();
}


void
XErrorWatch::Watch(Window window)
{
	sWatch.window = window;
}


void
XErrorWatch::SetStopFd(int stopFd)
{
	sWatch.stopFd = stopFd;
}


bool
XErrorWatch::ConnectionLost() const
{
	return sWatch.connectionLost;
}


bool
XErrorWatch::WindowLost() const
{
	return sWatch.windowLost;
}


const char*
XErrorWatch::Failure() const
{
	return sWatch.failure;
}

} // namespace host
