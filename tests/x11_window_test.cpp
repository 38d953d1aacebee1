// The window layer that the saver's window and the settings window share:
// what reaches the listener (keys read with the current keyboard mapping, a
// wake that ends the wait, pointer positions in drawing pixels) and a
// picture drawn at a scale.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/x11/X11Window.h"
#include "tests/support/x11_private_server.h"
#include "tests/support/x11_test_display.h"

#include <Bitmap.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xutil.h>
#include <X11/keysym.h>


namespace {

using host::Clock;
using host::X11Window;
using namespace std::chrono_literals;


// Records what the window hands over, and ends the wait after each.
class Recorder : public host::X11WindowListener
{
public:
	explicit Recorder(X11Window& window) : fWindow(window) { fWindow.SetListener(this); }

	void KeyPressed(XKeyEvent& event) override
	{
		keys.push_back(XLookupKeysym(&event, 0));
		fWindow.Wake();
	}

	void ButtonPressed(unsigned int button, BPoint where) override
	{
		events.push_back("press " + std::to_string(button) + " " + Text(where));
		fWindow.Wake();
	}

	void PointerMoved(BPoint where) override
	{
		events.push_back("move " + Text(where));
		fWindow.Wake();
	}

	void ButtonReleased(unsigned int button, BPoint where) override
	{
		events.push_back("release " + std::to_string(button) + " " + Text(where));
		fWindow.Wake();
	}

	std::vector<KeySym> keys;
	std::vector<std::string> events;

private:
	static std::string Text(BPoint where)
	{
		return std::to_string(int(where.x)) + "," + std::to_string(int(where.y));
	}

	X11Window& fWindow;
};


std::unique_ptr<X11Window>
open_window(int width, int height, int scale = 1)
{
	host::X11WindowOptions options;
	options.title = "window test";
	options.width = width;
	options.height = height;
	options.scale = scale;
	options.pointer = true;
	std::string error;
	std::unique_ptr<X11Window> window = X11Window::Open(options, error);
	EXPECT_NE(window, nullptr) << error;
	if (window != nullptr) {
		EXPECT_EQ(window->Sync(), X11Window::kOpen) << window->Failure();
	}
	return window;
}


// A key press of a key code, as a window manager would pass it on.
void
send_key_code(Display* display, Window window, unsigned int code)
{
	XKeyEvent key = {};
	key.type = KeyPress;
	key.display = display;
	key.window = window;
	key.root = DefaultRootWindow(display);
	key.same_screen = True;
	key.keycode = code;
	XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
	XSync(display, False);
}


void
send_button(Display* display, Window window, int type, int x, int y)
{
	XButtonEvent button = {};
	button.type = type;
	button.display = display;
	button.window = window;
	button.root = DefaultRootWindow(display);
	button.same_screen = True;
	button.button = Button1;
	button.x = x;
	button.y = y;
	const long mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
	XSendEvent(display, window, True, mask, reinterpret_cast<XEvent*>(&button));
	XSync(display, False);
}

} // namespace


TEST(X11Window, KeysAreReadWithTheKeyboardMappingOfTheirTime)
{
	// Without the keyboard extension, which would bring the new mapping by
	// itself, a client must ask for it on MappingNotify.
	setenv("XKB_DISABLE", "1", 1);
	// A server of the test's own: the test changes its keyboard mapping.
	X11PrivateServer server;
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	X11TestDisplay display(server.Name());
	ASSERT_TRUE(display.IsOpen());
	std::unique_ptr<X11Window> window = open_window(20, 10);
	ASSERT_NE(window, nullptr);
	Recorder recorder(*window);
	Display* x = display.Get();
	const unsigned int code = XKeysymToKeycode(x, XK_a);
	ASSERT_NE(code, 0u);

	// The first key makes the window's connection read the mapping; the
	// listener's wake ends the wait long before its guard.
	send_key_code(x, window->XWindow(), code);
	EXPECT_EQ(window->Wait(Clock::now() + 60s, -1), X11Window::kOpen);
	ASSERT_EQ(recorder.keys, std::vector<KeySym>{XK_a});

	// The same key now means Escape: the server tells every client
	// (MappingNotify) before the key comes.
	KeySym escape = XK_Escape;
	XChangeKeyboardMapping(x, int(code), 1, &escape, 1);
	XSync(x, False);
	send_key_code(x, window->XWindow(), code);
	EXPECT_EQ(window->Wait(Clock::now() + 60s, -1), X11Window::kOpen);
	EXPECT_EQ(recorder.keys, (std::vector<KeySym>{XK_a, XK_Escape}));
}


TEST(X11Window, AScaledWindowShowsEachPixelAsASquareAndGivesPositionsInDrawingPixels)
{
	X11TestDisplay display;
	if (display.Name().empty())
		GTEST_SKIP() << "no X server (ZZ_DISPLAY_FILE)";
	std::unique_ptr<X11Window> window = open_window(5, 3, 2);
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(window->Width(), 5);
	EXPECT_EQ(window->Height(), 3);
	Recorder recorder(*window);

	BBitmap bitmap(BRect(0, 0, 4, 2), B_RGB32);
	auto* bits = static_cast<uint32*>(bitmap.Bits());
	for (int i = 0; i < 15; i++)
		bits[i] = 0x101010u * uint32(i + 1);
	// Until the window is mapped, a picture put on it is not kept.
	const auto guard = Clock::now() + 30s;
	std::vector<uint32_t> expected;
	for (int y = 0; y < 6; y++) {
		for (int x = 0; x < 10; x++)
			expected.push_back(0x101010u * uint32(y / 2 * 5 + x / 2 + 1));
	}
	std::vector<uint32_t> pixels;
	while (pixels != expected && Clock::now() < guard) {
		ASSERT_TRUE(window->Present(bitmap, BPoint(0, 0)));
		ASSERT_EQ(window->Wait(Clock::now() + 20ms, -1), X11Window::kOpen);
		pixels = display.Pixels(window->XWindow(), 10, 6);
	}
	EXPECT_EQ(pixels, expected);

	send_button(display.Get(), window->XWindow(), ButtonPress, 7, 5);
	send_button(display.Get(), window->XWindow(), ButtonRelease, 1, 1);
	while (recorder.events.size() < 2 && window->Wait(Clock::now() + 60s, -1) == X11Window::kOpen) {
	}
	EXPECT_EQ(recorder.events, (std::vector<std::string>{"press 1 3,2", "release 1 0,0"}));
}
