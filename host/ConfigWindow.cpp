#include "host/ConfigWindow.h"

#include "host/ConfigPanel.h"
#include "host/SettingsStore.h"
#include "host/X11Image.h"
#include "host/X11Resources.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>


namespace host {

namespace {

// The bytes that KeyDown receives for a key; 0 bytes for keys views do not see.
int
key_bytes(XKeyEvent& event, char* bytes, int size, KeySym& key)
{
	int count = XLookupString(&event, bytes, size, &key, nullptr);
	char special = 0;
	switch (key) {
		case XK_Left:
		case XK_KP_Left:
			special = B_LEFT_ARROW;
			break;
		case XK_Right:
		case XK_KP_Right:
			special = B_RIGHT_ARROW;
			break;
		case XK_Up:
		case XK_KP_Up:
			special = B_UP_ARROW;
			break;
		case XK_Down:
		case XK_KP_Down:
			special = B_DOWN_ARROW;
			break;
		case XK_Home:
		case XK_KP_Home:
			special = B_HOME;
			break;
		case XK_End:
		case XK_KP_End:
			special = B_END;
			break;
		case XK_Tab:
		case XK_ISO_Left_Tab:
			special = '\t';
			break;
		case XK_Return:
		case XK_KP_Enter:
			special = B_RETURN;
			break;
		default:
			break;
	}
	if (special != 0) {
		bytes[0] = special;
		count = 1;
	}
	return std::max(count, 0);
}


enum class Outcome {
	kOpen,
	kClosed,		// close box or Escape: save
	kDestroyed,		// someone destroyed the window: no save
	kStopped		// SIGINT or SIGTERM: no save
};

}	// namespace


bool
run_config_window(BScreenSaver& saver, const SettingsStore& store, int stopFd, std::string& error)
{
	// Declared in this order so that they are freed in reverse: the window
	// and its colormap before the watch, which sees the errors of freeing
	// them, and the connection last.
	DisplayPointer owner = open_display(error);
	if (owner == nullptr)
		return false;
	Display* display = owner.get();
	XErrorWatch watch(display);
	const int screen = DefaultScreen(display);
	const Window root = RootWindow(display, screen);
	// The same visual as the saver's own window would take.
	Visual* visual = nullptr;
	int depth = 0;
	X11PixelFormat format;
	if (!own_window_visual(display, screen, visual, depth)) {
		error = std::string("the display ") + DisplayString(display)
			+ " has no 24- or 32-bit TrueColor visual";
		return false;
	}
	if (!x11_pixel_format(display, visual, depth, format, error)) {
		error = std::string("the display ") + DisplayString(display) + ": " + error;
		return false;
	}
	ColormapResource colormap;
	if (visual != DefaultVisual(display, screen))
		colormap = ColormapResource(display, XCreateColormap(display, root, visual, AllocNone));

	XSetWindowAttributes attributes = {};
	attributes.background_pixel = format.Pixel(pixel_word(kConfigWindowColor));
	attributes.border_pixel = 0;
	attributes.colormap = colormap ? colormap.Get() : DefaultColormap(display, screen);
	attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask
		| ButtonMotionMask | StructureNotifyMask;
	WindowResource window(display, XCreateWindow(display, root, 0, 0, kConfigWindowWidth,
		kConfigWindowHeight, 0, depth, InputOutput, visual,
		CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes));
	const Window id = window.Get();
	watch.Watch(id);
	XStoreName(display, id, kConfigWindowTitle);
	XClassHint classHint = {const_cast<char*>("zidozizivaz"), const_cast<char*>("Zidozizivaz")};
	XSetClassHint(display, id, &classHint);
	// A fixed size, as a preferences pane has.
	XSizeHints sizeHints = {};
	sizeHints.flags = PMinSize | PMaxSize;
	sizeHints.min_width = sizeHints.max_width = kConfigWindowWidth;
	sizeHints.min_height = sizeHints.max_height = kConfigWindowHeight;
	XSetWMNormalHints(display, id, &sizeHints);
	XWMHints wmHints = {};
	wmHints.flags = InputHint;
	wmHints.input = True;
	XSetWMHints(display, id, &wmHints);
	// Which process the window belongs to, for window managers and tools.
	const long pid = long(getpid());
	XChangeProperty(display, id, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
		PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
	Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
	Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
	XSetWMProtocols(display, id, &deleteWindow, 1);
	XSync(display, False);
	if (watch.Failure()[0] != '\0' || watch.WindowLost()) {
		error = std::string("the display ") + DisplayString(display)
			+ " refused the settings window";
		return false;
	}

	// After the X resources, so that the views are gone before the connection
	// closes. The panel is drawn seldom, so over the connection, without a
	// shared segment.
	ConfigPanel panel(saver);
	X11Image image(display, id, visual, depth, format, false);
	XMapWindow(display, id);

	Outcome outcome = Outcome::kOpen;
	bool dirty = true;
	while (outcome == Outcome::kOpen) {
		while (outcome == Outcome::kOpen && XPending(display) > 0) {
			XEvent event;
			XNextEvent(display, &event);
			switch (event.type) {
				case Expose:
					dirty = true;
					break;
				case ButtonPress:
					if (event.xbutton.button == Button1) {
						panel.MouseDown(BPoint(event.xbutton.x, event.xbutton.y));
						dirty = true;
					}
					break;
				case MotionNotify:
					// Only the latest position of a burst matters.
					while (XCheckTypedWindowEvent(display, id, MotionNotify, &event)) {
					}
					panel.MouseMoved(BPoint(event.xmotion.x, event.xmotion.y));
					dirty = true;
					break;
				case ButtonRelease:
					if (event.xbutton.button == Button1) {
						panel.MouseUp(BPoint(event.xbutton.x, event.xbutton.y));
						dirty = true;
					}
					break;
				case KeyPress:
				{
					char bytes[16];
					KeySym key = NoSymbol;
					const int count = key_bytes(event.xkey, bytes, sizeof(bytes), key);
					if (key == XK_Escape)
						outcome = Outcome::kClosed;
					else if (count > 0) {
						panel.KeyDown(bytes, count);
						dirty = true;
					}
					break;
				}
				case ClientMessage:
					if (event.xclient.message_type == protocols && event.xclient.format == 32
						&& Atom(event.xclient.data.l[0]) == deleteWindow)
						outcome = Outcome::kClosed;
					break;
				case DestroyNotify:
					if (event.xdestroywindow.window == id) {
						window.Release();
						outcome = Outcome::kDestroyed;
					}
					break;
				default:
					break;
			}
		}
		if (outcome != Outcome::kOpen)
			break;
		if (panel.PreviewRuns() && Clock::now() >= panel.PreviewDeadline()) {
			panel.TickPreview();
			dirty = true;
		}
		if (dirty) {
			panel.Draw();
			if (!image.Present(panel.Bitmap(), 0, 0)) {
				error = "cannot make an image for the settings window";
				return false;
			}
			XFlush(display);
			dirty = false;
		}

		// Writing the image may have read events into Xlib's queue, where
		// poll() would not see them.
		if (XPending(display) > 0)
			continue;
		pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stopFd, POLLIN, 0}};
		const int timeout = panel.PreviewRuns()
			? int(std::clamp<Clock::rep>(std::chrono::ceil<std::chrono::milliseconds>(
				panel.PreviewDeadline() - Clock::now()).count(), 0, 1000))
			: -1;
		if (poll(fds, stopFd >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR) {
			error = "cannot wait for the display's events";
			return false;
		}
		if (stopFd >= 0 && (fds[1].revents & POLLIN) != 0)
			outcome = Outcome::kStopped;
	}

	BMessage state;
	if (outcome != Outcome::kClosed || !panel.SaveAndClose(state)) {
		panel.Close();
		return true;
	}
	return store.Save(state, error);
}

}	// namespace host
