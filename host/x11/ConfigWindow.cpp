#include "host/x11/ConfigWindow.h"

#include "host/common/ConfigPanel.h"
#include "host/common/MessageLine.h"
#include "host/posix/SettingsStore.h"
#include "host/x11/X11Dpi.h"
#include "host/x11/X11Window.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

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


// The settings window's input: Escape closes the window as its close box
// does; the other keys and the first button go to the panel, which is drawn
// again before the window waits on.
class PanelInput : public X11WindowListener
{
public:
	PanelInput(X11Window& window, ConfigPanel& panel) : fWindow(window), fPanel(panel) {}

	// Whether the panel has changed since the last call.
	bool TakeChanged() { return std::exchange(fChanged, false); }

	void KeyPressed(XKeyEvent& event) override
	{
		char bytes[16];
		KeySym key = NoSymbol;
		const int count = key_bytes(event, bytes, sizeof(bytes), key);
		if (key == XK_Escape)
			fWindow.Close();
		else if (count > 0) {
			fPanel.KeyDown(bytes, count);
			_Changed();
		}
	}

	void ButtonPressed(unsigned int button, BPoint where) override
	{
		if (button == Button1) {
			fPanel.MouseDown(where);
			_Changed();
		}
	}

	void PointerMoved(BPoint where) override
	{
		fPanel.MouseMoved(where);
		_Changed();
	}

	void ButtonReleased(unsigned int button, BPoint where) override
	{
		if (button == Button1) {
			fPanel.MouseUp(where);
			_Changed();
		}
	}

private:
	void _Changed()
	{
		fChanged = true;
		fWindow.Wake();
	}

	X11Window& fWindow;
	ConfigPanel& fPanel;
	bool fChanged = false;
};

} // namespace


bool
run_config_window(BScreenSaver& saver, const SettingsStore& store, int stopFd, std::string& error,
	const X11DisplayOptions& displayOptions)
{
	DisplayPointer display = open_display(displayOptions.name, error);
	if (display == nullptr)
		return false;
	// Twice the size on a display of twice the usual DPI, drawn at that
	// size rather than enlarged.
	const int32 scale = config_window_scale(display_dpi(display.get(), displayOptions.resources));
	X11WindowOptions options;
	options.display = displayOptions;
	options.title = kConfigWindowTitle;
	options.width = kConfigWindowWidth * scale;
	const std::string note = store.Note(store.Read());
	options.height = config_window_height(!note.empty()) * scale;
	options.fixedSize = true;
	options.pointer = true;
	options.background = pixel_word(kConfigWindowColor);
	// What is not grey, for a screen of colormap entries to show where it can.
	options.colours = {pixel_word(kConfigLampColor), pixel_word(kConfigLinkColor)};
	// The panel is drawn seldom, so over the connection, without a shared
	// segment.
	options.display.sharedMemory = false;
	const std::unique_ptr<X11Window> window = X11Window::Open(std::move(display), options, error);
	if (window == nullptr) {
		// This window has always said "the display D ..." of its display.
		if (error.starts_with("display "))
			error = "the " + error;
		return false;
	}
	if (window->Sync() != X11Window::kOpen) {
		error = std::string("the display ") + DisplayString(window->XDisplay())
			+ " refused the settings window";
		return false;
	}

	// After the window, so that the views are gone before the connection
	// closes.
	ConfigPanel panel(saver, scale, note);
	// What the panel shows before the user changes it; a close with the same
	// state writes nothing.
	BMessage opening;
	const bool opened = saver.SaveState(&opening) == B_OK;
	PanelInput input(*window, panel);
	window->SetListener(&input);
	X11Window::State state = X11Window::kOpen;
	bool changed = true;
	while (state == X11Window::kOpen) {
		if (panel.PreviewRuns() && Clock::now() >= panel.PreviewDeadline()) {
			panel.TickPreview();
			changed = true;
		}
		if (input.TakeChanged()) {
			panel.Draw();
			changed = true;
		}
		if (changed && !window->Present(panel.Bitmap(), BPoint(0, 0))) {
			error = "cannot make an image for the settings window";
			return false;
		}
		changed = false;
		state = window->Wait(
			panel.PreviewRuns() ? panel.PreviewDeadline() : Clock::time_point::max(), stopFd);
	}
	if (state == X11Window::kFailed) {
		error = window->Failure();
		return false;
	}

	BMessage message;
	if (state != X11Window::kClosed || !panel.SaveAndClose(message)) {
		panel.Close();
		return true;
	}
	if (opened && same_settings(message, opening))
		return true;
	std::string kept;
	const bool saved = store.Save(message, error, &kept);
	if (!kept.empty())
		print_line(stderr, kept);
	return saved;
}

} // namespace host
