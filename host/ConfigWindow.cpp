#include "host/ConfigWindow.h"

#include "host/PngWriter.h"
#include "host/SettingsStore.h"
#include "host/X11Image.h"
#include "host/X11Resources.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <BitmapPrivate.h>
#include <ViewPrivate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>


using BPrivate::ViewPrivate;


namespace host {

namespace {

constexpr rgb_color kPanelColor = {216, 216, 216, 255};
constexpr rgb_color kShadowColor = {152, 152, 152, 255};
constexpr rgb_color kLightColor = {255, 255, 255, 255};
constexpr rgb_color kOutlineColor = {80, 80, 80, 255};
constexpr rgb_color kBezelColor = {188, 188, 188, 255};
constexpr rgb_color kStandColor = {164, 164, 164, 255};
constexpr rgb_color kLampColor = {40, 200, 40, 255};
constexpr rgb_color kScreenColor = {0, 0, 0, 255};
constexpr rgb_color kScreenTextColor = {200, 200, 200, 255};

constexpr BRect kBezelFrame(110, 10, 309, 157);
constexpr BRect kNeckFrame(192, 158, 227, 166);
constexpr BRect kFootFrame(165, 167, 254, 172);


// The window's background: a monitor around the preview, and an etched box
// around the panel.
class WindowView : public BView
{
public:
	WindowView()
		:
		BView(BRect(0, 0, kConfigWindowWidth - 1, kConfigWindowHeight - 1), "settings window",
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(kPanelColor);
	}

	void Draw(BRect) override
	{
		_Box(kBezelFrame, kBezelColor);
		SetHighColor(kShadowColor);
		StrokeRect(BRect(kPreviewFrame.left - 1, kPreviewFrame.top - 1, kPreviewFrame.right + 1,
			kPreviewFrame.bottom + 1));
		SetHighColor(kLampColor);
		FillRect(BRect(kBezelFrame.right - 14, kBezelFrame.bottom - 6, kBezelFrame.right - 11,
			kBezelFrame.bottom - 4));
		_Box(kNeckFrame, kStandColor);
		_Box(kFootFrame, kStandColor);

		const BRect box(kPanelFrame.left - 3, kPanelFrame.top - 3, kPanelFrame.right + 3,
			kPanelFrame.bottom + 3);
		SetHighColor(kShadowColor);
		StrokeRect(box);
		SetHighColor(kLightColor);
		StrokeRect(BRect(box.left + 1, box.top + 1, box.right + 1, box.bottom + 1));
	}

private:
	void _Box(BRect frame, rgb_color face)
	{
		SetHighColor(face);
		FillRect(frame);
		SetHighColor(kLightColor);
		StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.right - 1, frame.top + 1));
		StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.bottom - 1));
		SetHighColor(kOutlineColor);
		StrokeRect(frame);
	}
};


// The monitor's screen: what the saver's preview draws into, or the note that
// it declined.
class PreviewScreen : public BView
{
public:
	PreviewScreen()
		:
		BView(kPreviewFrame, "preview", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(kScreenColor);
	}

	void SetDeclined(bool declined) { fDeclined = declined; }

	void Draw(BRect) override
	{
		if (!fDeclined)
			return;
		font_height height;
		GetFontHeight(&height);
		const BRect bounds = Bounds();
		const float x = std::floor((bounds.Width() + 1 - StringWidth(kNoPreviewText)) / 2);
		const float y = std::floor(
			(bounds.Height() + 1 + std::ceil(height.ascent) - std::ceil(height.descent)) / 2);
		SetHighColor(kScreenTextColor);
		DrawString(kNoPreviewText, BPoint(x, y));
	}

private:
	bool fDeclined = false;
};


// The views that take the focus, in the order Tab visits them.
void
collect_navigable(BView* view, std::vector<BView*>& views)
{
	if ((view->Flags() & B_NAVIGABLE) != 0)
		views.push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect_navigable(view->ChildAt(i), views);
}

}	// namespace


ConfigPanel::ConfigPanel(BScreenSaver& saver)
	:
	fSaver(saver),
	fBitmap(BRect(0, 0, kConfigWindowWidth - 1, kConfigWindowHeight - 1), B_RGB32, true),
	fRoot(std::make_unique<WindowView>())
{
	auto preview = std::make_unique<PreviewScreen>();
	PreviewScreen* previewView = preview.get();
	fPreview = preview.release();
	fRoot->AddChild(fPreview);
	fPanel = new BView(kPanelFrame, "panel", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fPanel->SetViewColor(kPanelColor);
	fRoot->AddChild(fPanel);
	fBitmap.AddChild(fRoot.get());

	// As the platform's preferences window does: the panel first, then the
	// preview request.
	fSaver.StartConfig(fPanel);
	fPreviewRuns = fSaver.StartSaver(fPreview, true) == B_OK;
	previewView->SetDeclined(!fPreviewRuns);
}


ConfigPanel::~ConfigPanel()
{
	Close();
	fBitmap.RemoveChild(fRoot.get());
	// fRoot deletes the whole tree, the module's widgets included.
}


void
ConfigPanel::Close()
{
	if (!fOpen)
		return;
	fOpen = false;
	fTracked = nullptr;
	fSaver.StopConfig();
	if (fPreviewRuns) {
		fSaver.StopSaver();
		fPreviewRuns = false;
	}
}


bool
ConfigPanel::SaveAndClose(BMessage& state)
{
	if (!fOpen)
		return false;
	const bool keep = fSaver.SaveState(&state) == B_OK;
	Close();
	return keep;
}


void
ConfigPanel::Draw()
{
	ViewPrivate::DrawTree(*fRoot);
	if (fPreviewRuns)
		fSaver.Draw(fPreview, fPreviewFrame++);
}


BPoint
ConfigPanel::_InView(const BView* view, BPoint where) const
{
	for (; view != nullptr && view != fRoot.get(); view = view->Parent())
		where = where - view->Frame().LeftTop();
	return where;
}


void
ConfigPanel::_SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	if (fFocus != nullptr)
		fFocus->MakeFocus(false);
	fFocus = view;
	if (fFocus != nullptr)
		fFocus->MakeFocus(true);
}


void
ConfigPanel::MouseDown(BPoint where)
{
	if (!fOpen)
		return;
	BView* view = ViewPrivate::ViewAt(*fRoot, where);
	if (view == nullptr)
		return;
	if ((view->Flags() & B_NAVIGABLE) != 0)
		_SetFocus(view);
	fTracked = view;
	view->MouseDown(_InView(view, where));
}


void
ConfigPanel::MouseMoved(BPoint where)
{
	if (!fOpen || fTracked == nullptr)
		return;
	const BPoint local = _InView(fTracked, where);
	const uint32 transit = fTracked->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW;
	fTracked->MouseMoved(local, transit, nullptr);
}


void
ConfigPanel::MouseUp(BPoint where)
{
	if (!fOpen || fTracked == nullptr)
		return;
	BView* view = fTracked;
	fTracked = nullptr;
	view->MouseUp(_InView(view, where));
}


void
ConfigPanel::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fOpen || bytes == nullptr || numBytes < 1)
		return;
	if (bytes[0] == '\t') {
		std::vector<BView*> navigable;
		collect_navigable(fRoot.get(), navigable);
		if (navigable.empty())
			return;
		const auto current = std::find(navigable.begin(), navigable.end(), fFocus);
		_SetFocus(current == navigable.end() || current + 1 == navigable.end() ? navigable.front()
																				: *(current + 1));
		return;
	}
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, numBytes);
}


bool
write_config_screenshot(BScreenSaver& saver, const std::string& path, std::string& error)
{
	ConfigPanel panel(saver);
	panel.Draw();
	const bool written = write_png(path, panel.Bitmap(), error);
	panel.Close();
	return written;
}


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
	attributes.background_pixel = format.Pixel(pixel_word(kPanelColor));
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
		if (dirty || panel.PreviewRuns()) {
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
			? int(std::clamp<bigtime_t>(saver.TickSize() / 1000, 0, 1000))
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
