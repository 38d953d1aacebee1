/*
 * Wraps one Xlib connection through which a test makes windows, changes them, sends them events
 * and reads back pixels and properties. The constructor exports the display name and tries to
 * connect; the window methods use the connection without a check, so IsOpen() has to be true
 * before they are called. Methods that change a window or send an event end with XSync, because
 * Xlib would otherwise keep the requests in its buffer. Colormaps made along the way are kept
 * until the destructor, which frees them while the connection is still open.
 */
#include "tests/support/x11_test_display.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <X11/Xatom.h>
#include <unistd.h>


namespace {

// A window the test looks at may go away meanwhile (another client's);
// Xlib's own handler would end the test program.
int
ignore_error(Display*, XErrorEvent*)
{
	// Xlib ignores this value. A request that waits for a reply still tells its caller of the
	// failure, as XGetImage does with null.
	return 0;
}

} // namespace


std::string
x11_test_display_name()
{
	const char* file = std::getenv("ZZ_DISPLAY_FILE");
	if (file == nullptr)
		return {};
	// A file that cannot be opened leaves the name empty, and the extraction below stops at white
	// space, so a trailing newline does not get into the name.
	std::ifstream in(file);
	std::string name;
	in >> name;
	return name;
}


std::string
x11_window_id(Window window)
{
	char text[32];
	// Window 4194305 gives "0x400001".
	std::snprintf(text, sizeof text, "0x%lx", window);
	return text;
}


X11TestDisplay::X11TestDisplay() : X11TestDisplay(x11_test_display_name())
{
}


X11TestDisplay::X11TestDisplay(const std::string& name) : fName(name)
{
	if (fName.empty())
		return;
	// Set before the attempt, so DISPLAY names this server even when the connection fails.
	setenv("DISPLAY", fName.c_str(), 1);
	// The handler belongs to the whole process, not to this connection, and stays in place after
	// the object is gone.
	XSetErrorHandler(ignore_error);
	// A test's own connection is asked again for a moment after a refusal
	// (errno EAGAIN), so that a passing refusal does not fail a test.
	for (int attempt = 0; attempt < 100 && fDisplay == nullptr; attempt++) {
		// A failure need not set errno; an EAGAIN left from an earlier call would then look like a
		// refusal worth another try.
		errno = 0;
		fDisplay = XOpenDisplay(fName.c_str());
		if (fDisplay == nullptr && errno != EAGAIN)
			break;
		// With 10 ms after each refusal, 100 attempts last about a second.
		if (fDisplay == nullptr)
			usleep(10000);
	}
}


X11TestDisplay::~X11TestDisplay()
{
	if (fDisplay == nullptr)
		return;
	for (Colormap colormap : fColormaps)
		XFreeColormap(fDisplay, colormap);
	XCloseDisplay(fDisplay);
}


Window
X11TestDisplay::CreateWindowOfVisual(int width, int height, int depth, int visualClass)
{
	XVisualInfo visual;
	if (!XMatchVisualInfo(fDisplay, DefaultScreen(fDisplay), depth, visualClass, &visual))
		return None;
	return CreateWindow(width, height, 0, &visual);
}


Window
X11TestDisplay::CreateWindow(
	int width, int height, unsigned long background, const XVisualInfo* visual)
{
	const Window root = DefaultRootWindow(fDisplay);
	XSetWindowAttributes attributes = {};
	attributes.background_pixel = background;
	// A window whose depth differs from its parent's needs a border pixel and a colormap of its
	// own; the defaults, taken from the parent, would make XCreateWindow fail with BadMatch.
	attributes.border_pixel = 0;
	// Selected at creation, before the window is mapped, so that the MapNotify awaited below
	// cannot be missed.
	attributes.event_mask = StructureNotifyMask;
	// Nothing should move it or lay decorations over it.
	attributes.override_redirect = True;
	unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect;
	int depth = CopyFromParent;
	Visual* windowVisual = CopyFromParent;
	if (visual != nullptr) {
		// The colormap must be of the same visual as the window. It is recorded at once, since
		// destroying the window does not free it.
		attributes.colormap = XCreateColormap(fDisplay, root, visual->visual, AllocNone);
		fColormaps.push_back(attributes.colormap);
		mask |= CWColormap;
		depth = visual->depth;
		windowVisual = visual->visual;
	}
	const Window window = XCreateWindow(fDisplay, root, 0, 0, unsigned(width), unsigned(height), 0,
		depth, InputOutput, windowVisual, mask, &attributes);
	XMapRaised(fDisplay, window);
	XEvent event;
	// XWindowEvent blocks until a structure event of this window arrives; those other than
	// MapNotify are dropped.
	do
		XWindowEvent(fDisplay, window, StructureNotifyMask, &event);
	while (event.type != MapNotify);
	// From here on the test hears nothing of the window, so that the code
	// under test is the only client that asked for its events.
	XSelectInput(fDisplay, window, NoEventMask);
	XSync(fDisplay, False);
	return window;
}


void
X11TestDisplay::Destroy(Window window)
{
	XDestroyWindow(fDisplay, window);
	XSync(fDisplay, False);
}


void
X11TestDisplay::Resize(Window window, int width, int height)
{
	XResizeWindow(fDisplay, window, unsigned(width), unsigned(height));
	XSync(fDisplay, False);
}


void
X11TestDisplay::Move(Window window, int x, int y)
{
	XMoveWindow(fDisplay, window, x, y);
	XSync(fDisplay, False);
}


std::vector<uint32_t>
X11TestDisplay::Pixels(Window window, int width, int height)
{
	std::vector<uint32_t> pixels;
	// The window must be viewable and hold the whole rectangle, or the server refuses and the
	// image is null. The caller then gets an empty vector, not a partial one.
	XImage* image
		= XGetImage(fDisplay, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
	if (image == nullptr)
		return pixels;
	pixels.reserve(size_t(width) * size_t(height));
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++)
			pixels.push_back(uint32_t(XGetPixel(image, x, y)));
	}
	XDestroyImage(image);
	return pixels;
}


void
X11TestDisplay::SendKey(Window window, unsigned long keysym)
{
	XKeyEvent key = {};
	key.display = fDisplay;
	key.window = window;
	key.root = DefaultRootWindow(fDisplay);
	key.same_screen = True;
	// A keysym that is not on the server's keyboard gives keycode 0. The event's state stays 0, so
	// no modifier such as Shift is reported as held.
	key.keycode = XKeysymToKeycode(fDisplay, keysym);
	key.type = KeyPress;
	XSendEvent(fDisplay, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
	key.type = KeyRelease;
	XSendEvent(fDisplay, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
	XSync(fDisplay, False);
}


void
X11TestDisplay::SendDeleteWindow(Window window)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(fDisplay, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(fDisplay, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	// With an empty event mask the server sends the message to the client that created the window,
	// whatever events that client selected.
	XSendEvent(fDisplay, window, False, NoEventMask, &event);
	XSync(fDisplay, False);
}


Window
X11TestDisplay::FindWindow(const std::string& name)
{
	const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (std::chrono::steady_clock::now() < guard) {
		Window root = None;
		Window parent = None;
		Window* children = nullptr;
		unsigned int count = 0;
		Window found = None;
		if (XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count)) {
			// XQueryTree lists children from the bottom of the stack to the top, so of two windows
			// with the same name the lower one is found.
			for (unsigned int i = 0; i < count && found == None; i++) {
				if (TextProperty(children[i], "WM_NAME") == name)
					found = children[i];
			}
			if (children != nullptr)
				XFree(children);
		}
		if (found != None)
			return found;
		usleep(10000);
	}
	return None;
}


std::string
X11TestDisplay::TextProperty(Window window, const char* name)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	std::string text;
	// The length counts 32-bit units: 1024 of them are 4096 bytes, and longer text is cut there.
	if (XGetWindowProperty(fDisplay, window, XInternAtom(fDisplay, name, False), 0, 1024, False,
			AnyPropertyType, &type, &format, &count, &after, &data)
			== Success
		&& data != nullptr) {
		// A missing property also counts as Success, but with format 0, so the text stays empty.
		if (format == 8)
			text.assign(reinterpret_cast<const char*>(data), count);
		XFree(data);
	}
	return text;
}


std::vector<Atom>
X11TestDisplay::AtomProperty(Window window, const char* name)
{
	// Xlib's Atom is an unsigned long, so the vector needs no conversion.
	return _Property32(window, name, XA_ATOM);
}


std::vector<unsigned long>
X11TestDisplay::CardinalProperty(Window window, const char* name)
{
	return _Property32(window, name, XA_CARDINAL);
}


std::vector<unsigned long>
X11TestDisplay::_Property32(Window window, const char* name, Atom wanted)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	std::vector<unsigned long> values;
	// Long enough for a window's icons.
	constexpr long kMaxLength = 1 << 20;
	// A property of another type than the wanted one still gives Success, but with a count of 0,
	// so the result is empty, as for a missing property.
	if (XGetWindowProperty(fDisplay, window, XInternAtom(fDisplay, name, False), 0, kMaxLength,
			False, wanted, &type, &format, &count, &after, &data)
			== Success
		&& data != nullptr) {
		// Xlib hands format-32 values over as longs, sign-extended.
		if (format == 32) {
			const auto* longs = reinterpret_cast<const unsigned long*>(data);
			// Where a long has 64 bits, 0xff000000 arrives as 0xffffffffff000000; the mask brings
			// back the 32 bits that were stored.
			for (unsigned long i = 0; i < count; i++)
				values.push_back(longs[i] & 0xffffffffu);
		}
		XFree(data);
	}
	return values;
}
