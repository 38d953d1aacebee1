// The host program on the fixture's Xvfb: where it draws, and how a run in a
// window ends. The runs use the test savers: the fake one, whose pixel (x, y)
// of frame f is red f, green x, blue y (each modulo 256), and which prints
// every hook, and the order saver, which also says when its image goes; where
// the settings come from is seen in the real module's frames.
#include <gtest/gtest.h>

#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x11_display_fixture.h"
#include "tests/support/x11_private_server.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <X11/keysym.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>


namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;


const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";
const std::string kOrderSaver = ZZ_BINARY_DIR "/tests/modules/host_order_saver";


// Whether the pixels are one whole frame of the test saver.
testing::AssertionResult
is_fake_frame(const std::vector<uint32_t>& pixels, int width, int height)
{
	if (pixels.size() != size_t(width) * size_t(height))
		return testing::AssertionFailure() << "read " << pixels.size() << " pixels";
	const uint32_t frame = pixels[0] & 0xff0000;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const uint32_t expected = frame | uint32_t(x & 0xff) << 8 | uint32_t(y & 0xff);
			const uint32_t pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
			if (pixel != expected) {
				return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
												   << std::hex << pixel << ", not " << expected;
			}
		}
	}
	return testing::AssertionSuccess();
}


class X11HostProgram : public X11DisplayFixture
{
protected:
	std::vector<std::string> Host(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), {test::host_binary(), "--module", kFakeSaver});
		return arguments;
	}

	// The real module's first frame in a window of the host's own at 64x48,
	// read once it is on the screen (the window is black before).
	std::vector<uint32_t> OwnWindowFrame(
		std::vector<std::string> arguments, const test::ProcessOptions& options = {})
	{
		arguments.insert(arguments.begin(), test::host_binary());
		arguments.insert(arguments.end(), {"-geometry", "64x48", "-delay", "5000000"});
		test::Process host(arguments, options);
		const Window window = fDisplay.FindWindow("ZIDoziziZivaz");
		std::vector<uint32_t> pixels;
		// A guard only: the frame comes at once and stays for the 5 s tick.
		const auto guard = Clock::now() + 30s;
		while (window != None && Clock::now() < guard) {
			pixels = fDisplay.Pixels(window, 64, 48);
			if (std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; }))
				break;
			usleep(10000);
		}
		kill(host.Pid(), SIGTERM);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.err, "");
		return pixels;
	}

	// The real module's first frame in a 64x48 window that the host is
	// handed, by -root and XSCREENSAVER_WINDOW or by -window-id.
	std::vector<uint32_t> HandedWindowFrame(std::vector<std::string> arguments)
	{
		const Window window = fDisplay.CreateWindow(64, 48);
		test::ProcessOptions options;
		options.environment = {{"XSCREENSAVER_WINDOW", x11_window_id(window)}};
		for (std::string& argument : arguments) {
			if (argument == "WINDOW")
				argument = x11_window_id(window);
		}
		arguments.insert(arguments.begin(), test::host_binary());
		arguments.insert(arguments.end(), {"--frames", "1", "-delay", "0"});
		const test::ProcessResult result = test::run_process(arguments, options);
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		EXPECT_EQ(result.err, "");
		std::vector<uint32_t> pixels = fDisplay.Pixels(window, 64, 48);
		fDisplay.Destroy(window);
		return pixels;
	}
};


// The settings file at its default place, under the test's XDG_CONFIG_HOME.
void
save_default_settings(const std::string& text)
{
	const std::filesystem::path file
		= std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "zidozizivaz" / "settings";
	std::filesystem::create_directories(file.parent_path());
	std::ofstream(file) << text;
}


TEST_F(X11HostProgram, DrawsIntoTheGivenWindowStartsOverWhenItIsResizedAndEndsWhenItGoes)
{
	const Window window = fDisplay.CreateWindow(61, 37);
	test::Process host(Host({"-window-id", x11_window_id(window), "-delay", "20000"}));

	// Frame 1 is drawn only after frame 0 is on the screen.
	ASSERT_TRUE(host.WaitForOutput("draw 1 61x37\n")) << host.Wait().err;
	EXPECT_TRUE(is_fake_frame(fDisplay.Pixels(window, 61, 37), 61, 37));

	fDisplay.Resize(window, 90, 20);
	ASSERT_TRUE(host.WaitForOutput("draw 0 90x20\ndraw 1 90x20\n")) << host.Wait().err;
	EXPECT_TRUE(is_fake_frame(fDisplay.Pixels(window, 90, 20), 90, 20));

	fDisplay.Destroy(window);
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	// The saver was stopped and deleted.
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}


TEST_F(X11HostProgram, ADestroyedTargetWindowStopsDeletesAndUnloadsWithStatusZero)
{
	const Window window = fDisplay.CreateWindow(30, 20);
	test::Process host({test::host_binary(), "--module", kOrderSaver, "-window-id",
		x11_window_id(window), "-delay", "20000"});
	ASSERT_TRUE(host.WaitForOutput("draw 1\n")) << host.Wait().err;
	fDisplay.Destroy(window);
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.signal, 0);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_TRUE(result.out.ends_with("\nstop\ndestroyed\nunloaded savers=0\n")) << result.out;
}


TEST_F(X11HostProgram, WindowIdWinsOverRootAndXScreenSaverWindowIsTheRoot)
{
	const Window handed = fDisplay.CreateWindow(24, 16);
	const Window preview = fDisplay.CreateWindow(30, 10);
	// Side by side: a covered part of a window has no pixels to read back.
	fDisplay.Move(preview, 100, 0);
	test::ProcessOptions options;
	options.environment = {{"XSCREENSAVER_WINDOW", x11_window_id(handed)}};

	struct Case
	{
		std::vector<std::string> arguments;
		Window window;
		int width;
		int height;
	};
	const Case cases[] = {
		{{"-root"}, handed, 24, 16},
		{{"--root"}, handed, 24, 16},
		{{"-root", "-window-id", std::to_string(preview)}, preview, 30, 10},
	};
	for (const Case& c : cases) {
		std::vector<std::string> arguments = c.arguments;
		arguments.insert(arguments.end(), {"-delay", "0", "--frames", "3"});
		const test::ProcessResult result = test::run_process(Host(arguments), options);
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
		EXPECT_NE(result.out.find("start " + size), std::string::npos) << result.out;
		EXPECT_TRUE(is_fake_frame(fDisplay.Pixels(c.window, c.width, c.height), c.width, c.height))
			<< c.arguments[0];
	}
}


TEST_F(X11HostProgram, UnderXScreenSaverASavedDetailIsNotReadAndTheDefaultIsFive)
{
	// Drawn with the detail given, and nothing saved.
	const std::vector<uint32_t> five = HandedWindowFrame({"-root", "-detail", "5"});
	const std::vector<uint32_t> eight = OwnWindowFrame({"-detail", "8"});
	ASSERT_NE(five, HandedWindowFrame({"-root", "-detail", "8"}));
	ASSERT_NE(eight, OwnWindowFrame({"-detail", "5"}));

	save_default_settings("int8 detail 8\n");
	EXPECT_EQ(HandedWindowFrame({"-root"}), five);
	EXPECT_EQ(HandedWindowFrame({"--window-id", "WINDOW"}), five);
	EXPECT_EQ(OwnWindowFrame({}), eight);
	EXPECT_EQ(OwnWindowFrame({"-window"}), eight);

	// Started by XScreenSaver without -root, the host draws in its own
	// window, as XScreenSaver's hacks do, and XScreenSaver's settings hold.
	const Window handed = fDisplay.CreateWindow(20, 10);
	test::ProcessOptions options;
	options.environment = {{"XSCREENSAVER_WINDOW", x11_window_id(handed)}};
	const std::vector<uint32_t> started = OwnWindowFrame({}, options);
	EXPECT_EQ(started, OwnWindowFrame({"-detail", "5"}));
	EXPECT_EQ(fDisplay.Pixels(handed, 20, 10), std::vector<uint32_t>(200, 0));

	// A settings file named on the command line is read there too.
	const std::filesystem::path named = test::home_path("named-settings");
	std::ofstream(named) << "int8 detail 8\n";
	EXPECT_EQ(OwnWindowFrame({"--settings", named.string()}, options), eight);
}


TEST_F(X11HostProgram, ReportsAMissingWindowOrDisplayInOneLine)
{
	test::ProcessResult result = test::run_process(Host({"-window-id", "12345"}));
	EXPECT_EQ(result.exitStatus, 1);
	EXPECT_EQ(result.err, "zidozizivaz: no window 0x3039 on display " + fDisplay.Name() + "\n");
	EXPECT_EQ(result.out.find("start"), std::string::npos) << result.out;

	test::ProcessOptions options;
	options.environment = {{"DISPLAY", ":999"}};
	result = test::run_process(Host({}), options);
	EXPECT_EQ(result.exitStatus, 1);
	EXPECT_EQ(result.err, "zidozizivaz: cannot open display :999\n");

	options.environment = {{"XSCREENSAVER_WINDOW", "0x12345"}};
	result = test::run_process(Host({"-root"}), options);
	EXPECT_EQ(result.exitStatus, 1);
	EXPECT_EQ(result.err, "zidozizivaz: no window 0x12345 on display " + fDisplay.Name() + "\n");
}


TEST_F(X11HostProgram, ControlBytesFromOutsideArePrintedEscapedOnOneLine)
{
	const std::string bytes = "\n\x1b[2J";
	const std::string shown = "\\n\\x1b[2J";
	const struct
	{
		const char* name;
		std::vector<std::string> arguments;
		std::vector<std::pair<std::string, std::string>> environment;
		std::string line;
	} cases[] = {
		{"an option's value", {"-visual", "fancy" + bytes, "-geometry", "8x8", "--frames", "1"}, {},
			"-visual fancy" + shown
				+ ": not default, best, a visual class or a visual id: using the default visual"},
		{"a file name", {"--module", "/nowhere" + bytes}, {},
			"cannot load the module /nowhere" + shown + ": No such file or directory"},
		{"a display name", {"-display", ":99" + bytes}, {}, "cannot open display :99" + shown},
		{"XSCREENSAVER_WINDOW", {"-root"}, {{"XSCREENSAVER_WINDOW", "0x1" + bytes}},
			"XSCREENSAVER_WINDOW is not a window id: \"0x1" + shown + "\""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		test::ProcessOptions options;
		options.environment = c.environment;
		const test::ProcessResult result = test::run_process(Host(c.arguments), options);
		EXPECT_EQ(result.ErrorLines(), std::vector<std::string>{"zidozizivaz: " + c.line});
	}
}


TEST_F(X11HostProgram, RefusesAWindowOfAnotherVisualClass)
{
	// StaticColor, on an 8-bit server of the test's own (which DISPLAY then
	// names for the host).
	X11PrivateServer server({"-screen", "0", "64x64x8"});
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	X11TestDisplay display(server.Name());
	ASSERT_TRUE(display.IsOpen());
	const Window window = display.CreateWindowOfVisual(16, 9, 8, StaticColor);
	ASSERT_NE(window, None);
	const test::ProcessResult result
		= test::run_process(Host({"-window-id", x11_window_id(window)}));
	EXPECT_EQ(result.exitStatus, 1);
	EXPECT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_NE(result.err.find("StaticColor"), std::string::npos) << result.err;
}


TEST_F(X11HostProgram, AFrameTooLargeForTheMemoryEndsWithOneLineAndStatusOne)
{
	// On the default visual the frame's memory is first asked of the shared
	// segments, which the address space limit also bounds; a visual with
	// alpha takes it from the heap. The sanitizers' limit bounds only the
	// heap: there, a segment of that size could be had.
	XVisualInfo alpha;
	ASSERT_TRUE(
		XMatchVisualInfo(fDisplay.Get(), DefaultScreen(fDisplay.Get()), 32, TrueColor, &alpha));
	std::vector<const XVisualInfo*> visuals = {&alpha};
#if !defined(__SANITIZE_ADDRESS__)
	visuals.push_back(nullptr);
#endif
	for (const XVisualInfo* visual : visuals) {
		// A window larger than the screen: the server keeps no pixels for it.
		const Window window = fDisplay.CreateWindow(16384, 16384, 0, visual);
		const test::ProcessResult result
			= test::run_with_little_memory(Host({"-window-id", x11_window_id(window)}));
		EXPECT_EQ(result.exitStatus, 1) << (visual != nullptr);
		EXPECT_EQ(result.err, "zidozizivaz: frame of 16384x16384 needs 1024 MiB: out of memory\n");
		EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
	}
}


TEST_F(X11HostProgram, SigtermEndsTheRunWithinTheTick)
{
	const Window window = fDisplay.CreateWindow(20, 20);
	test::Process host(Host({"-window-id", x11_window_id(window), "-delay", "5000000"}));
	ASSERT_TRUE(host.WaitForOutput("draw 0 20x20\n")) << host.Wait().err;

	const auto sent = Clock::now();
	ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
	const test::ProcessResult result = host.Wait();
	// A guard only: the tick is 5 s.
	EXPECT_LT(Clock::now() - sent, 2s);
	EXPECT_EQ(result.signal, SIGTERM) << result.err;
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}


// A server that answers nothing (stopped, as a stalled remote one) holds
// neither the stop nor its clean end: the saver is stopped, deleted and
// unloaded, and the host ends by the signal, within 2 s (a guard only).
TEST_F(X11HostProgram, SigtermEndsTheRunWhileTheServerDoesNotAnswer)
{
	const struct
	{
		const char* name;
		std::vector<std::string> arguments;
		std::vector<std::string> serverArguments;
	} cases[] = {
		{"own window, shared memory", {"-geometry", "64x48"}, {}},
		{"own window, no shared memory", {"-geometry", "64x48"}, {"-extension", "MIT-SHM"}},
		{"root window, shared memory", {"-root"}, {}},
		{"root window, no shared memory", {"-root"}, {"-extension", "MIT-SHM"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		X11PrivateServer server(c.serverArguments);
		ASSERT_NE(server.Name(), "") << "Xvfb did not start";
		std::vector<std::string> arguments = {test::host_binary(), "--module", kOrderSaver,
			"-display", server.Name(), "-delay", "10000"};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		test::ProcessOptions options;
		options.unset = {"XSCREENSAVER_WINDOW"};
		options.timeout = 20s;
		test::Process host(arguments, options);
		ASSERT_TRUE(host.WaitForOutput("draw 2\n")) << host.Wait().err;

		server.Stop();
		const auto sent = Clock::now();
		ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
		const test::ProcessResult result = host.Wait();
		EXPECT_LT(Clock::now() - sent, 2s);
		server.Continue();
		EXPECT_EQ(result.signal, SIGTERM) << result.err;
		EXPECT_EQ(result.err, "");
		EXPECT_TRUE(result.out.ends_with("\nstop\ndestroyed\nunloaded savers=0\n")) << result.out;
	}
}


namespace {

// Whether the process holds a socket: its display connection, being made.
bool
holds_socket(pid_t pid)
{
	std::error_code failed;
	for (const auto& entry :
		std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", failed)) {
		std::error_code ignored;
		if (std::filesystem::read_symlink(entry.path(), ignored).string().starts_with("socket:"))
			return true;
	}
	return false;
}

} // namespace


// A stop while the host still waits for a server's first answer ends the
// run by the signal, and is not reported as the connection's failure.
TEST_F(X11HostProgram, AStopWhileConnectingIsNoFailure)
{
	X11PrivateServer server;
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	server.Stop();
	// A Wayland display that takes the connection and answers nothing.
	const test::ScratchFolder folder("zidozizivaz-stalled");
	const std::string wayland = (folder.Path() / "wayland-0").string();
	const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	ASSERT_LT(wayland.size(), sizeof address.sun_path);
	std::strcpy(address.sun_path, wayland.c_str());
	ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
	ASSERT_EQ(listen(listener, 4), 0);

	const struct
	{
		const char* what;
		std::vector<std::string> arguments;
		std::vector<std::pair<std::string, std::string>> environment;
	} cases[] = {
		{"X11", {"-display", server.Name()}, {}},
		{"Wayland", {"--wayland"}, {{"WAYLAND_DISPLAY", wayland}}},
	};
	for (const auto& c : cases) {
		test::ProcessOptions options;
		options.environment = c.environment;
		if (c.environment.empty())
			options.unset = {"WAYLAND_DISPLAY"};
		options.timeout = 20s;
		std::vector<std::string> arguments = Host({"-geometry", "64x48"});
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		test::Process host(arguments, options);
		// A guard only: the connection is made at once.
		const auto guard = Clock::now() + 20s;
		while (!holds_socket(host.Pid()) && Clock::now() < guard)
			usleep(1000);
		ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.signal, SIGTERM) << c.what << ": " << result.err;
		EXPECT_EQ(result.err, "") << c.what;
	}
	close(listener);
	server.Continue();
}


// The first stop waits on the stopped server (its window's teardown) when the
// second comes: that one ends the process at once, before the image goes.
TEST_F(X11HostProgram, ASecondSigtermEndsAStuckStopAtOnce)
{
	X11PrivateServer server;
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	test::ProcessOptions options;
	options.timeout = 20s;
	test::Process host({test::host_binary(), "--module", kOrderSaver, "-display", server.Name(),
						   "-geometry", "64x48", "-delay", "10000"},
		options);
	ASSERT_TRUE(host.WaitForOutput("draw 2\n")) << host.Wait().err;

	server.Stop();
	ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
	ASSERT_TRUE(host.WaitForOutput("destroyed\n")) << host.Wait().err;
	ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
	const test::ProcessResult result = host.Wait();
	server.Continue();
	EXPECT_EQ(result.signal, SIGTERM) << result.err;
	EXPECT_EQ(result.out.find("unloaded"), std::string::npos) << result.out;
}


TEST_F(X11HostProgram, OwnWindowEndsOnEscapeQAndItsCloseBox)
{
	enum Ending {
		kEscape,
		kQ,
		kCloseBox
	};
	for (Ending ending : {kEscape, kQ, kCloseBox}) {
		test::Process host(Host({"--size", "200x150"}));
		ASSERT_TRUE(host.WaitForOutput("draw 1 200x150\n")) << host.Wait().err;
		const Window window = fDisplay.FindWindow("ZIDoziziZivaz");
		ASSERT_NE(window, Window(None));
		EXPECT_TRUE(is_fake_frame(fDisplay.Pixels(window, 200, 150), 200, 150));

		if (ending == kCloseBox)
			fDisplay.SendDeleteWindow(window);
		else
			fDisplay.SendKey(window, ending == kEscape ? XK_Escape : XK_q);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.exitStatus, 0) << ending << ": " << result.err;
		EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
	}
}

TEST_F(X11HostProgram, OwnWindowTakesGeometryDisplayAndPair)
{
	Display* x = fDisplay.Get();
	const int screenWidth = DisplayWidth(x, DefaultScreen(x));
	const int screenHeight = DisplayHeight(x, DefaultScreen(x));
	const struct
	{
		const char* geometry;
		int x;
		int y;
		int gravity;
	} cases[] = {
		{"40x30+5+6", 5, 6, NorthWestGravity},
		{"40x30-7+6", screenWidth - 40 - 7, 6, NorthEastGravity},
		{"40x30+5-9", 5, screenHeight - 30 - 9, SouthWestGravity},
		{"40x30-0-0", screenWidth - 40, screenHeight - 30, SouthEastGravity},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.geometry);
		// -display wins over DISPLAY.
		test::ProcessOptions options;
		options.environment = {{"DISPLAY", ":999"}};
		test::Process host(
			Host({"-geometry", c.geometry, "-display", fDisplay.Name(), "-pair"}), options);
		ASSERT_TRUE(host.WaitForOutput("draw 1 40x30\n")) << host.Wait().err;
		const Window window = fDisplay.FindWindow("ZIDoziziZivaz");
		ASSERT_NE(window, Window(None));
		XWindowAttributes attributes;
		ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
		EXPECT_EQ(attributes.x, c.x);
		EXPECT_EQ(attributes.y, c.y);
		// What a window manager reads to honour the place and size.
		XSizeHints hints = {};
		long supplied = 0;
		ASSERT_TRUE(XGetWMNormalHints(x, window, &hints, &supplied));
		EXPECT_EQ(
			hints.flags & (USPosition | USSize | PWinGravity), USPosition | USSize | PWinGravity);
		EXPECT_EQ(hints.win_gravity, c.gravity);

		fDisplay.SendDeleteWindow(window);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		EXPECT_EQ(result.ErrorLines(),
			std::vector<std::string>({"zidozizivaz: -pair: one window is shown, since the saver "
									  "runs once per process"}));
	}
}


// The System V shared memory segments that a process created, as
// /proc/sysvipc/shm lists them: id and mode (octal, with SHM_DEST 01000 once
// marked for removal).
std::vector<std::pair<std::string, std::string>>
segments_of(pid_t pid)
{
	std::vector<std::pair<std::string, std::string>> segments;
	std::ifstream in("/proc/sysvipc/shm");
	std::string line;
	std::getline(in, line);
	while (std::getline(in, line)) {
		std::istringstream fields(line);
		std::string key, id, mode, size, creator;
		fields >> key >> id >> mode >> size >> creator;
		if (creator == std::to_string(pid))
			segments.emplace_back(id, mode);
	}
	return segments;
}


TEST_F(X11HostProgram, TheSharedSegmentIsPrivateAndGoesWithAKilledHost)
{
	test::Process host(Host({"--size", "40x30"}));
	ASSERT_TRUE(host.WaitForOutput("draw 1 40x30\n")) << host.Wait().err;
	const auto segments = segments_of(host.Pid());
	ASSERT_EQ(segments.size(), 1u);
	// Only for this user, and already marked for removal.
	EXPECT_EQ(segments[0].second, "1600");

	ASSERT_EQ(kill(host.Pid(), SIGKILL), 0);
	host.Wait();
	// The server lets go once it sees the connection close (a guard only).
	const auto guard = Clock::now() + 30s;
	while (!segments_of(host.Pid()).empty() && Clock::now() < guard)
		usleep(10000);
	EXPECT_EQ(segments_of(host.Pid()).size(), 0u);
}

} // namespace
