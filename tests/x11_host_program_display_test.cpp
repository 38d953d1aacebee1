// The host program when its display fails it: a server that turns it away
// is tried once, and one that goes away (a server of the test's own, killed)
// ends every kind of run with one line naming the display and status 1, at
// once and without a core; -display names the display as DISPLAY does.
#include <gtest/gtest.h>

#include "tests/support/host_process.h"
#include "tests/support/x11_private_server.h"
#include "tests/support/x11_test_display.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <X11/Xlib.h>


namespace {

using namespace std::chrono_literals;

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";


// A mapped window on the server that outlives this connection to it.
Window
lasting_window(const std::string& displayName)
{
	Display* display = XOpenDisplay(displayName.c_str());
	if (display == nullptr)
		return None;
	const Window window
		= XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 40, 0, 0, 0);
	XMapWindow(display, window);
	XSetCloseDownMode(display, RetainPermanent);
	XSync(display, False);
	XCloseDisplay(display);
	return window;
}

// An authority file that lets in only holders of one cookie (Xvfb -auth).
std::string
cookie_file(const std::string& path)
{
	std::ofstream file(path, std::ios::binary);
	const auto field = [&](const std::string& bytes) {
		file.put(char(bytes.size() >> 8)).put(char(bytes.size() & 0xff)) << bytes;
	};
	// Family "wild" (any address), no address, no display number.
	file.put(char(0xff)).put(char(0xff));
	field("");
	field("");
	field("MIT-MAGIC-COOKIE-1");
	field("0123456789abcdef");
	return path;
}

} // namespace


TEST(X11HostProgramDisplay, ARefusedConnectionIsTriedOnceAndReportedInOneLine)
{
	const std::string cookies = cookie_file(std::string(std::getenv("HOME")) + "/cookies");
	X11PrivateServer server({"-auth", cookies});
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	const std::string settings = std::string(std::getenv("HOME")) + "/settings";
	for (const bool config : {false, true}) {
		SCOPED_TRACE(config ? "settings window" : "own window");
		test::ProcessOptions options;
		// Without the cookie the server turns the host away.
		options.environment = {{"DISPLAY", server.Name()},
			{"XAUTHORITY", std::string(std::getenv("HOME")) + "/no-such-authority"}};
		options.timeout = 20s;
		std::vector<std::string> arguments
			= {test::host_binary(), "--module", kFakeSaver, "--frames", "1"};
		if (config)
			arguments
				= {test::host_binary(), "--module", kFakeSaver, "--config", "--settings", settings};
		const test::ProcessResult result = test::run_process(arguments, options);
		EXPECT_EQ(result.exitStatus, 1);
		// The server's reason, which the X library prints itself, comes once,
		// and then the host's own line.
		std::vector<std::string> lines = result.ErrorLines();
		std::erase(lines, "");
		ASSERT_FALSE(lines.empty());
		EXPECT_LE(lines.size(), 2u) << result.err;
		EXPECT_EQ(lines.back(), "zidozizivaz: cannot open display " + server.Name());
	}
}


TEST(X11HostProgramDisplay, ALostDisplayEndsEveryKindOfRunWithOneLineAndStatusOne)
{
	enum Kind {
		kOwnWindow,
		kHandedWindow,
		kRoot,
		kSettingsWindow
	};
	const struct
	{
		const char* name;
		Kind kind;
		// By -display, over a DISPLAY that names no server; else by DISPLAY.
		bool byOption;
	} cases[] = {
		{"own window", kOwnWindow, false},
		{"handed-over window", kHandedWindow, false},
		{"root window", kRoot, false},
		{"settings window", kSettingsWindow, false},
		{"own window, -display", kOwnWindow, true},
		{"handed-over window, -display", kHandedWindow, true},
		{"root window, -display", kRoot, true},
		{"settings window, -display", kSettingsWindow, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		X11PrivateServer server;
		ASSERT_NE(server.Name(), "") << "Xvfb did not start";
		test::ProcessOptions options;
		options.environment = {{"DISPLAY", c.byOption ? ":999" : server.Name()}};
		options.unset = {"XSCREENSAVER_WINDOW"};
		// A guard: the host must end at once, not when this runs out.
		options.timeout = 20s;

		std::vector<std::string> arguments = {test::host_binary(), "--module", kFakeSaver};
		if (c.byOption)
			arguments.insert(arguments.end(), {"-display", server.Name()});
		std::string running = "draw 1 ";
		if (c.kind == kOwnWindow)
			arguments.insert(arguments.end(), {"--size", "40x30"});
		else if (c.kind == kHandedWindow) {
			const Window window = lasting_window(server.Name());
			ASSERT_NE(window, Window(None));
			arguments.insert(arguments.end(), {"-window-id", x11_window_id(window)});
		} else if (c.kind == kRoot)
			arguments.push_back("-root");
		else {
			const std::string settings = std::string(std::getenv("HOME")) + "/settings";
			arguments.insert(arguments.end(), {"--config", "--settings", settings});
			running = "preview=1";
		}
		test::Process host(arguments, options);
		ASSERT_TRUE(host.WaitForOutput(running)) << host.Wait().err;

		server.Kill();
		const test::ProcessResult result = host.Wait();
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.signal, 0);
		EXPECT_EQ(result.exitStatus, 1);
		EXPECT_EQ(
			result.err, "zidozizivaz: lost the connection to display " + server.Name() + "\n");
	}
}
