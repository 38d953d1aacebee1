// The X11 output on the fixture's Xvfb: which window it draws into, that the
// pixels arrive as they are in the bitmap, and the events that end or restart
// a run.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/posix/FileDescriptor.h"
#include "host/x11/WindowIcon.h"
#include "host/x11/X11Output.h"
#include "tests/support/StopTimer.h"
#include "tests/support/x11_display_fixture.h"
#include "tests/support/x11_output_support.h"
#include "tests/support/x11_private_server.h"

#include <Bitmap.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <unistd.h>


namespace {

using host::Clock;
using host::WaitResult;
using host::X11Placement;
using host::X11PixelFormat;
using namespace std::chrono_literals;


// Every pixel differs from its neighbours in all three channels, so that a
// swapped channel or a shifted row shows.
uint32
pattern_word(int x, int y)
{
	return (uint32(x * 3 & 0xff) << 16) | (uint32(y * 5 & 0xff) << 8) | uint32((x ^ y) & 0xff);
}


std::unique_ptr<BBitmap>
pattern_bitmap(int width, int height)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	auto* bits = static_cast<uint32*>(bitmap->Bits());
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++)
			bits[y * width + x] = pattern_word(x, y);
	}
	return bitmap;
}


std::vector<uint32_t>
pattern_pixels(int width, int height, uint32_t alpha = 0)
{
	std::vector<uint32_t> pixels;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++)
			pixels.push_back(pattern_word(x, y) | alpha);
	}
	return pixels;
}


// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment
{
public:
	ScopedEnvironment(const char* name, const char* value) : fName(name)
	{
		if (const char* old = std::getenv(name)) {
			fOld = old;
			fHadOld = true;
		}
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}

	~ScopedEnvironment()
	{
		if (fHadOld)
			setenv(fName.c_str(), fOld.c_str(), 1);
		else
			unsetenv(fName.c_str());
	}

private:
	std::string fName;
	std::string fOld;
	bool fHadOld = false;
};


// The parameter, which only the TEST_P below reads: whether the output may
// use shared memory.
class X11Output : public X11DisplayFixture, public testing::WithParamInterface<bool>
{
protected:
	std::unique_ptr<host::X11Output> OpenWindowId(Window window, bool sharedMemory = true)
	{
		return test::open_window_id(window, sharedMemory);
	}

	// Shows the bitmap and waits until the server has drawn it.
	void Show(host::X11Output& target, const BBitmap& bitmap, BPoint where = BPoint(0, 0))
	{
		target.Present(bitmap, where);
		XSync(target.XDisplay(), False);
		std::string error;
		ASSERT_EQ(target.WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;
	}

	// Waits for the target's next tick (the guard), or for what ends it.
	WaitResult Wait(host::X11Output& target, int stopFd = -1)
	{
		std::string error;
		const WaitResult result = target.WaitForTick(Clock::now() + 60s, stopFd, error);
		fError = error;
		return result;
	}

	// Handles the target's events until it has the size; false when that
	// did not come (within a guard) or the run ended.
	bool WaitForSize(host::X11Output& target, int width, int height)
	{
		const auto guard = Clock::now() + 30s;
		while (target.Width() != width || target.Height() != height) {
			std::string error;
			const WaitResult result = target.WaitForTick(Clock::now() + 10ms, -1, error);
			if (Clock::now() > guard
				|| (result != WaitResult::kTick && result != WaitResult::kDrawNow))
				return false;
		}
		return true;
	}

	// The error of the last Wait.
	std::string fError;
};


TEST_P(X11Output, DrawsTheBitmapIntoTheGivenWindowAndFollowsItsSize)
{
	const bool sharedMemory = GetParam();
	const Window window = fDisplay.CreateWindow(61, 37);
	auto target = OpenWindowId(window, sharedMemory);
	ASSERT_NE(target, nullptr);
	EXPECT_EQ(target->TargetWindow(), window);
	EXPECT_FALSE(target->IsOwnWindow());
	EXPECT_EQ(target->Width(), 61);
	EXPECT_EQ(target->Height(), 37);

	// Two frames, so that the second waits for the first one's completion.
	Show(*target, *pattern_bitmap(61, 37));
	Show(*target, *pattern_bitmap(61, 37));
	EXPECT_EQ(fDisplay.Pixels(window, 61, 37), pattern_pixels(61, 37));
	// Xvfb is local and offers MIT-SHM: the attach went through.
	EXPECT_EQ(target->UsesSharedMemory(), sharedMemory);

	fDisplay.Resize(window, 90, 20);
	ASSERT_TRUE(WaitForSize(*target, 90, 20));

	// The image is made anew for the new size.
	Show(*target, *pattern_bitmap(90, 20));
	EXPECT_EQ(fDisplay.Pixels(window, 90, 20), pattern_pixels(90, 20));

	// A smaller bitmap elsewhere in the window (the window clips a larger
	// one); the rest keeps the last frame.
	Show(*target, *pattern_bitmap(10, 10), BPoint(85, 15));
	std::vector<uint32_t> expected = pattern_pixels(90, 20);
	for (int y = 15; y < 20; y++) {
		for (int x = 85; x < 90; x++)
			expected[size_t(y * 90 + x)] = pattern_word(x - 85, y - 15);
	}
	EXPECT_EQ(fDisplay.Pixels(window, 90, 20), expected);
}


TEST_P(X11Output, APartAfterTheFrameGoesOverItAlsoWhenTheWindowIsUncovered)
{
	const Window window = fDisplay.CreateWindow(40, 30, 0x00c0ffee);
	auto target = OpenWindowId(window, GetParam());
	ASSERT_NE(target, nullptr);
	// The -fps figures' box: in the corner, and past the window's edge.
	BBitmap part(BRect(0, 0, 11, 7), B_RGB32);
	std::fill_n(static_cast<uint32*>(part.Bits()), 12 * 8, 0x123456u);
	std::vector<uint32_t> withPart = pattern_pixels(40, 30);
	for (int y = 25; y < 30; y++) {
		for (int x = 0; x < 10; x++)
			withPart[size_t(y * 40 + x)] = 0x123456u;
	}
	// What an exposure puts back, until the window shows `expected` (a
	// guard only).
	const auto uncovered = [&](const std::vector<uint32_t>& expected) {
		XUnmapWindow(fDisplay.Get(), window);
		XMapWindow(fDisplay.Get(), window);
		XSync(fDisplay.Get(), False);
		std::vector<uint32_t> pixels;
		const auto guard = Clock::now() + 10s;
		while (pixels != expected && Clock::now() < guard) {
			std::string error;
			EXPECT_EQ(target->WaitForTick(Clock::now() + 20ms, -1, error), WaitResult::kTick);
			XSync(target->XDisplay(), False);
			pixels = fDisplay.Pixels(window, 40, 30);
		}
		return pixels;
	};

	// Two frames with the part, so that each image is used again.
	for (int frame = 0; frame < 2; frame++) {
		target->Present(*pattern_bitmap(40, 30), BPoint(0, 0));
		Show(*target, part, BPoint(-2, 25));
		EXPECT_EQ(fDisplay.Pixels(window, 40, 30), withPart) << frame;
	}
	EXPECT_EQ(uncovered(withPart), withPart);
	// A frame without a part: an exposure shows the frame alone.
	Show(*target, *pattern_bitmap(40, 30));
	EXPECT_EQ(fDisplay.Pixels(window, 40, 30), pattern_pixels(40, 30));
	EXPECT_EQ(uncovered(pattern_pixels(40, 30)), pattern_pixels(40, 30));
}


INSTANTIATE_TEST_SUITE_P(SharedMemoryAndNot, X11Output, testing::Values(true, false),
	[](const testing::TestParamInfo<bool>& info) {
		return info.param ? "SharedMemory" : "PutImage";
	});


TEST_F(X11Output, DrawsOverTheConnectionWhereSharedMemoryCannotBeUsed)
{
	const struct
	{
		const char* name;
		std::vector<std::string> serverArguments;
		// Before the server's ":N".
		const char* host;
	} cases[] = {
		{"a server without MIT-SHM", {"-extension", "MIT-SHM"}, ""},
		// A display named by a host (here this machine, over TCP): shared
		// memory is not tried there, and a server would not let a client
		// over TCP attach the segment anyway.
		{"a display named by a host", {"-listen", "tcp"}, "localhost"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		X11PrivateServer server(c.serverArguments);
		ASSERT_NE(server.Name(), "") << "Xvfb did not start";
		X11TestDisplay display(c.host + server.Name());
		ASSERT_TRUE(display.IsOpen());
		const Window window = display.CreateWindow(33, 17);
		auto target = OpenWindowId(window);
		ASSERT_NE(target, nullptr);
		Show(*target, *pattern_bitmap(33, 17));
		Show(*target, *pattern_bitmap(33, 17));
		EXPECT_FALSE(target->UsesSharedMemory());
		EXPECT_EQ(display.Pixels(window, 33, 17), pattern_pixels(33, 17));
	}
}


TEST_F(X11Output, AskOnlyForStructureAndExposureOfAWindowItWasHanded)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	XSync(target->XDisplay(), False);
	XWindowAttributes attributes;
	ASSERT_TRUE(XGetWindowAttributes(fDisplay.Get(), window, &attributes));
	// The test itself asks for nothing: every mask bit is the target's.
	EXPECT_EQ(attributes.all_event_masks, StructureNotifyMask | ExposureMask);
}


TEST_F(X11Output, DrawsAgainWhereTheWindowIsUncovered)
{
	// A background that no frame pixel has: what is left of it after the
	// window comes back is not the frame.
	const Window window = fDisplay.CreateWindow(32, 24, 0x00c0ffee);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	Show(*target, *pattern_bitmap(32, 24));

	XUnmapWindow(fDisplay.Get(), window);
	XMapWindow(fDisplay.Get(), window);
	XSync(fDisplay.Get(), False);
	std::vector<uint32_t> pixels;
	const auto guard = Clock::now() + 10s;
	while (pixels != pattern_pixels(32, 24) && Clock::now() < guard) {
		std::string error;
		ASSERT_EQ(target->WaitForTick(Clock::now() + 20ms, -1, error), WaitResult::kTick);
		XSync(target->XDisplay(), False);
		pixels = fDisplay.Pixels(window, 32, 24);
	}
	EXPECT_EQ(pixels, pattern_pixels(32, 24));
}


TEST_F(X11Output, AnUnmappedWindowGetsNoTicksUntilItIsMappedAgain)
{
	// Unmapped as a window manager iconifies a window, or as XScreenSaver
	// takes its window off the screen; the stop, the close box and the
	// window's end still end the run then.
	const struct
	{
		const char* name;
		bool own;
		bool byStop;
	} cases[] = {
		{"own window, stopped", true, true},
		{"own window, closed", true, false},
		{"handed window, stopped", false, true},
		{"handed window, destroyed", false, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<host::X11Output> target;
		std::string error;
		if (c.own) {
			X11Placement placement;
			placement.size = host::FrameSize{40, 30};
			target = host::X11Output::Open(placement, error);
		} else
			target = OpenWindowId(fDisplay.CreateWindow(40, 30));
		ASSERT_NE(target, nullptr) << error;
		const Window window = target->TargetWindow();
		ASSERT_EQ(target->WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;

		const auto hide = [&] {
			XUnmapWindow(fDisplay.Get(), window);
			XSync(fDisplay.Get(), False);
			// At once, long before the deadline and the guard.
			const StopTimer guard(10s);
			EXPECT_EQ(
				target->WaitForTick(Clock::now() + 60s, guard.Fd(), error), WaitResult::kHidden);
			EXPECT_FALSE(guard.Fired());
		};
		hide();
		// A deadline that has passed gives no tick either.
		EXPECT_EQ(target->WaitForTick(Clock::now(), -1, error), WaitResult::kHidden);

		XMapWindow(fDisplay.Get(), window);
		XSync(fDisplay.Get(), False);
		{
			// Without a deadline, as the runner waits while it is hidden: a
			// frame at once when it is mapped.
			const StopTimer guard(10s);
			EXPECT_EQ(target->WaitForTick(Clock::time_point::max(), guard.Fd(), error),
				WaitResult::kDrawNow);
			EXPECT_FALSE(guard.Fired());
		}
		EXPECT_EQ(target->WaitForTick(Clock::now(), -1, error), WaitResult::kTick);

		hide();
		if (!c.byStop) {
			if (c.own)
				fDisplay.SendDeleteWindow(window);
			else
				fDisplay.Destroy(window);
		}
		// Blocked until the stop (or the window's end) comes.
		const StopTimer stop(c.byStop ? 100ms : 10s);
		EXPECT_EQ(
			target->WaitForTick(Clock::time_point::max(), stop.Fd(), error), WaitResult::kQuit);
		EXPECT_EQ(stop.Fired(), c.byStop);
		EXPECT_EQ(error, "");
	}
}


TEST_F(X11Output, AnOwnWindowCoveredWholeGetsNoTicksUntilUncovered)
{
	X11Placement placement;
	placement.size = host::FrameSize{40, 30};
	std::string error;
	auto target = host::X11Output::Open(placement, error);
	ASSERT_NE(target, nullptr) << error;
	ASSERT_EQ(target->WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;

	// At the own window's place (no window manager moves it), and larger.
	const Window cover = fDisplay.CreateWindow(50, 40);
	const StopTimer guard(10s);
	EXPECT_EQ(target->WaitForTick(Clock::now() + 60s, guard.Fd(), error), WaitResult::kHidden);
	fDisplay.Destroy(cover);
	EXPECT_EQ(
		target->WaitForTick(Clock::time_point::max(), guard.Fd(), error), WaitResult::kDrawNow);
	EXPECT_FALSE(guard.Fired());
}


TEST_F(X11Output, ANewSizeEndsTheWaitAtOnce)
{
	const Window window = fDisplay.CreateWindow(40, 30);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	std::string error;
	// A move keeps the size: the deadline holds.
	fDisplay.Move(window, 5, 5);
	EXPECT_EQ(target->WaitForTick(Clock::now() + 50ms, -1, error), WaitResult::kTick);

	// A long -delay's deadline: the new size is drawn at once all the same.
	fDisplay.Resize(window, 90, 20);
	const StopTimer guard(10s);
	EXPECT_EQ(target->WaitForTick(Clock::now() + 60s, guard.Fd(), error), WaitResult::kDrawNow);
	EXPECT_FALSE(guard.Fired());
	EXPECT_EQ(target->Width(), 90);
	EXPECT_EQ(target->Height(), 20);
}


TEST_F(X11Output, DrawsOpaquePixelsIntoAWindowWithAlpha)
{
	const Window window = fDisplay.CreateWindowOfVisual(16, 9, 32, TrueColor);
	if (window == None)
		GTEST_SKIP() << "no 32-bit TrueColor visual";
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	Show(*target, *pattern_bitmap(16, 9));
	EXPECT_EQ(fDisplay.Pixels(window, 16, 9), pattern_pixels(16, 9, 0xff000000));
}


TEST_F(X11Output, RefusesAWindowOfAnotherVisualClass)
{
	// StaticColor: its colours are neither channels nor greys. An 8-bit
	// server of the test's own has such a visual.
	X11PrivateServer server({"-screen", "0", "64x64x8"});
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	X11TestDisplay display(server.Name());
	ASSERT_TRUE(display.IsOpen());
	const Window window = display.CreateWindowOfVisual(16, 9, 8, StaticColor);
	ASSERT_NE(window, None);
	X11Placement placement;
	placement.kind = X11Placement::kWindowId;
	placement.windowId = window;
	std::string error;
	EXPECT_EQ(host::X11Output::Open(placement, error), nullptr);
	EXPECT_EQ(error,
		"window " + x11_window_id(window)
			+ ": cannot draw with a visual of depth 8 and class StaticColor"
			  " (only TrueColor, DirectColor, PseudoColor, GrayScale and StaticGray)");
}


TEST_F(X11Output, EndsWhenTheWindowIsDestroyed)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	Show(*target, *pattern_bitmap(20, 20));

	fDisplay.Destroy(window);
	EXPECT_EQ(Wait(*target), WaitResult::kQuit);
	EXPECT_EQ(fError, "");
}


TEST_F(X11Output, EndsWhenTheWindowGoesBeforeItsDestroyNotify)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	// As if the window had been destroyed before the host asked for its
	// events: only the error of the next drawing tells.
	XSelectInput(target->XDisplay(), window, NoEventMask);
	XSync(target->XDisplay(), False);
	fDisplay.Destroy(window);

	target->Present(*pattern_bitmap(20, 20), BPoint(0, 0));
	EXPECT_EQ(Wait(*target), WaitResult::kQuit);
	EXPECT_EQ(fError, "");
}


TEST_F(X11Output, ReportsAnotherErrorAsAFailure)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	// A request about something that is not the window.
	XFreePixmap(target->XDisplay(), 0x1234);
	EXPECT_EQ(Wait(*target), WaitResult::kError);
	EXPECT_EQ(fError.rfind("X error on display " + fDisplay.Name() + ": ", 0), 0u) << fError;
	EXPECT_EQ(fError.find('\n'), std::string::npos);
}


TEST_F(X11Output, TheRunsEndReportsWhatTheLastFrameLeftUnshown)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	std::string error;
	{
		auto target = OpenWindowId(window);
		ASSERT_NE(target, nullptr);
		Show(*target, *pattern_bitmap(20, 20));
		EXPECT_TRUE(target->FinishRun(error)) << error;
	}
	{
		// A frame too large for the memory: its bitmap has no pixels.
		auto target = OpenWindowId(window);
		ASSERT_NE(target, nullptr);
		const BBitmap empty(BRect(0, 0, 99999, 99999), B_RGB32);
		ASSERT_FALSE(empty.IsValid());
		target->Present(empty, BPoint(0, 0));
		EXPECT_FALSE(target->FinishRun(error));
		EXPECT_EQ(error, "frame of 100000x100000 needs 38147 MiB: out of memory");
	}
	{
		// An error of the last requests, which the server has not answered
		// yet when the run ends.
		auto target = OpenWindowId(window);
		ASSERT_NE(target, nullptr);
		XFreePixmap(target->XDisplay(), 0x1234);
		error.clear();
		EXPECT_FALSE(target->FinishRun(error));
		EXPECT_EQ(error.rfind("X error on display " + fDisplay.Name() + ": ", 0), 0u) << error;
	}
}


TEST_F(X11Output, TheStopDescriptorEndsTheWait)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	int stop[2];
	ASSERT_EQ(pipe(stop), 0);
	std::string error;
	EXPECT_EQ(target->WaitForTick(Clock::now() + 1ms, stop[0], error), WaitResult::kTick);

	ASSERT_EQ(write(stop[1], "", 1), 1);
	const auto start = Clock::now();
	EXPECT_EQ(Wait(*target, stop[0]), WaitResult::kQuit);
	// Only a guard against waiting for the whole deadline.
	EXPECT_LT(Clock::now() - start, 30s);
	// Left for its owner to read.
	EXPECT_TRUE(host::fd_readable(stop[0]));
	close(stop[0]);
	close(stop[1]);
}


TEST_F(X11Output, ReportsAMissingWindowInOneLine)
{
	X11Placement placement;
	placement.kind = X11Placement::kWindowId;
	placement.windowId = 12345;
	std::string error;
	EXPECT_EQ(host::X11Output::Open(placement, error), nullptr);
	EXPECT_EQ(error, "no window 0x3039 on display " + fDisplay.Name());
}


TEST_F(X11Output, ReportsAMissingDisplayInOneLine)
{
	ScopedEnvironment display("DISPLAY", ":999");
	X11Placement placement;
	std::string error;
	EXPECT_EQ(host::X11Output::Open(placement, error), nullptr);
	EXPECT_EQ(error, "cannot open display :999");
}


TEST_F(X11Output, RootIsTheWindowThatXScreenSaverHandsOver)
{
	const Window window = fDisplay.CreateWindow(24, 16);
	X11Placement placement;
	placement.kind = X11Placement::kRoot;
	for (const std::string& id : {x11_window_id(window), std::to_string(window)}) {
		ScopedEnvironment handed("XSCREENSAVER_WINDOW", id.c_str());
		std::string error;
		auto target = host::X11Output::Open(placement, error);
		ASSERT_NE(target, nullptr) << error;
		EXPECT_EQ(target->TargetWindow(), window) << id;
		Show(*target, *pattern_bitmap(24, 16));
		EXPECT_EQ(fDisplay.Pixels(window, 24, 16), pattern_pixels(24, 16)) << id;
	}

	ScopedEnvironment handed("XSCREENSAVER_WINDOW", "0xzz");
	std::string error;
	EXPECT_EQ(host::X11Output::Open(placement, error), nullptr);
	EXPECT_EQ(error, "XSCREENSAVER_WINDOW is not a window id: \"0xzz\"");
}


TEST_F(X11Output, RootWithoutXScreenSaverIsTheRootWindow)
{
	ScopedEnvironment handed("XSCREENSAVER_WINDOW", nullptr);
	X11Placement placement;
	placement.kind = X11Placement::kRoot;
	std::string error;
	auto target = host::X11Output::Open(placement, error);
	ASSERT_NE(target, nullptr) << error;
	EXPECT_EQ(target->TargetWindow(), DefaultRootWindow(fDisplay.Get()));
	EXPECT_EQ(target->Width(), DisplayWidth(fDisplay.Get(), DefaultScreen(fDisplay.Get())));
	EXPECT_EQ(target->Height(), DisplayHeight(fDisplay.Get(), DefaultScreen(fDisplay.Get())));
}


TEST_F(X11Output, OwnWindowHasItsTitleCloseBoxOwnerAndIcon)
{
	X11Placement placement;
	std::string error;
	auto target = host::X11Output::Open(placement, error);
	ASSERT_NE(target, nullptr) << error;
	EXPECT_TRUE(target->IsOwnWindow());
	EXPECT_EQ(target->Width(), 1024);
	EXPECT_EQ(target->Height(), 768);
	XSync(target->XDisplay(), False);

	const Window window = target->TargetWindow();
	EXPECT_EQ(fDisplay.TextProperty(window, "WM_NAME"), "ZIDoziziZivaz");
	EXPECT_EQ(fDisplay.TextProperty(window, "_NET_WM_NAME"), "ZIDoziziZivaz");
	const Atom deleteWindow = XInternAtom(fDisplay.Get(), "WM_DELETE_WINDOW", False);
	EXPECT_EQ(fDisplay.AtomProperty(window, "WM_PROTOCOLS"), std::vector<Atom>{deleteWindow});
	EXPECT_EQ(fDisplay.AtomProperty(window, "_NET_WM_STATE"), std::vector<Atom>{});
	EXPECT_EQ(fDisplay.CardinalProperty(window, "_NET_WM_PID"),
		std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
	char machine[256] = {};
	ASSERT_EQ(gethostname(machine, sizeof(machine) - 1), 0);
	EXPECT_EQ(fDisplay.TextProperty(window, "WM_CLIENT_MACHINE"), machine);

	// The first frame becomes its icon; a later one leaves it.
	EXPECT_EQ(fDisplay.CardinalProperty(window, "_NET_WM_ICON"), std::vector<unsigned long>{});
	const auto frame = pattern_bitmap(64, 48);
	target->Present(*frame, BPoint(0, 0));
	target->Present(*pattern_bitmap(20, 20), BPoint(0, 0));
	XSync(target->XDisplay(), False);
	EXPECT_EQ(fDisplay.CardinalProperty(window, "_NET_WM_ICON"),
		host::window_icon(*frame, host::kWindowIconSizes));

	fDisplay.SendDeleteWindow(window);
	EXPECT_EQ(Wait(*target), WaitResult::kQuit);
}


TEST_F(X11Output, OwnWindowEndsOnEscapeAndQOnly)
{
	for (unsigned long key : {XK_Escape, XK_q}) {
		X11Placement placement;
		std::string error;
		auto target = host::X11Output::Open(placement, error);
		ASSERT_NE(target, nullptr) << error;
		XSync(target->XDisplay(), False);
		const Window window = target->TargetWindow();

		// Events arrive in order: when a resize sent after another key has
		// come, that key has not ended the run.
		fDisplay.SendKey(window, XK_a);
		fDisplay.Resize(window, 300, 200);
		EXPECT_TRUE(WaitForSize(*target, 300, 200));

		fDisplay.SendKey(window, key);
		EXPECT_EQ(Wait(*target), WaitResult::kQuit) << key;
	}
}


TEST_F(X11Output, FullscreenCoversTheScreenAndAsksTheWindowManager)
{
	X11Placement placement;
	placement.kind = X11Placement::kFullscreen;
	std::string error;
	auto target = host::X11Output::Open(placement, error);
	ASSERT_NE(target, nullptr) << error;
	XSync(target->XDisplay(), False);
	EXPECT_EQ(target->Width(), DisplayWidth(fDisplay.Get(), DefaultScreen(fDisplay.Get())));
	EXPECT_EQ(target->Height(), DisplayHeight(fDisplay.Get(), DefaultScreen(fDisplay.Get())));
	EXPECT_EQ(fDisplay.AtomProperty(target->TargetWindow(), "_NET_WM_STATE"),
		std::vector<Atom>{XInternAtom(fDisplay.Get(), "_NET_WM_STATE_FULLSCREEN", False)});
}


TEST_F(X11Output, ThePointerIsHiddenOverAFullscreenWindowOnly)
{
	// The pointer's image where it is, read back: not one pixel shows.
	const auto pointerShows = [&](Window over) {
		XWarpPointer(fDisplay.Get(), None, over, 0, 0, 0, 0, 10, 10);
		XSync(fDisplay.Get(), False);
		XFixesCursorImage* image = XFixesGetCursorImage(fDisplay.Get());
		if (image == nullptr)
			return true;
		bool shows = false;
		for (int i = 0; i < image->width * image->height; i++)
			shows = shows || (image->pixels[i] >> 24) != 0;
		XFree(image);
		return shows;
	};
	int event;
	int error;
	if (!XFixesQueryExtension(fDisplay.Get(), &event, &error))
		GTEST_SKIP() << "the server cannot show the pointer's image";

	for (const auto kind : {X11Placement::kOwnWindow, X11Placement::kFullscreen}) {
		X11Placement placement;
		placement.kind = kind;
		std::string text;
		auto target = host::X11Output::Open(placement, text);
		ASSERT_NE(target, nullptr) << text;
		XSync(target->XDisplay(), False);
		EXPECT_EQ(pointerShows(target->TargetWindow()), kind == X11Placement::kOwnWindow);
	}
}


TEST_F(X11Output, ConvertsToOtherChannelMasks)
{
	Visual visual = {};
	visual.c_class = TrueColor;
	visual.bits_per_rgb = 8;

	struct Case
	{
		unsigned long red, green, blue;
		int depth;
		bool usable;
		uint32 pixel;
	};
	// The word 0xff8041 in each format.
	const Case cases[] = {
		{0xff0000, 0xff00, 0xff, 24, true, 0xff8041},
		{0xff0000, 0xff00, 0xff, 32, true, 0xffff8041},
		{0xff, 0xff00, 0xff0000, 24, true, 0x4180ff},
		{0xf800, 0x7e0, 0x1f, 24, true, 0xfc08},
		{0xff000000, 0xff0000, 0xff00, 32, true, 0xff8041ff},
		{0x3ff00000, 0xffc00, 0x3ff, 24, false, 0},
		{0xff0000, 0xff0100, 0xff, 24, false, 0},
		{0xf0f000, 0xff00, 0xff, 24, false, 0},
		{0xff00, 0xff00, 0xff, 24, false, 0},
		{0, 0xff00, 0xff, 24, false, 0},
	};
	for (const Case& c : cases) {
		visual.red_mask = c.red;
		visual.green_mask = c.green;
		visual.blue_mask = c.blue;
		X11PixelFormat format;
		std::string error;
		const bool usable = host::x11_pixel_format(fDisplay.Get(), &visual, c.depth, format, error);
		EXPECT_EQ(usable, c.usable) << std::hex << c.red << " " << c.green << " " << c.blue;
		if (usable && c.usable) {
			EXPECT_EQ(format.Pixel(0xff8041), c.pixel) << std::hex << c.red;
		}
		if (!usable) {
			EXPECT_EQ(error.find('\n'), std::string::npos);
		}
	}
}

} // namespace
