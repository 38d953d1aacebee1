// The host program on the fixture's headless weston: a run in a window and
// its default size, the choice between Wayland and X11, the settings
// window's line, the stop signals, and weston's pixman renderer on a weston
// of the test's own. The runs use the fake test saver, which prints every
// hook.
#include <gtest/gtest.h>

#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/wayland_socket.h"
#include "tests/support/x11_private_server.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>


namespace {

using namespace std::chrono_literals;

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";


class WaylandProgram : public testing::Test
{
protected:
	void SetUp() override
	{
		fSocket = test::wayland_socket(ZZ_WESTON_SOCKET_FILE);
		ASSERT_FALSE(fSocket.empty()) << "no headless weston: " ZZ_WESTON_SOCKET_FILE;
	}

	// The host with the fake saver, on `wayland` and `display` (unset when
	// empty).
	test::ProcessResult Run(std::vector<std::string> arguments, const std::string& wayland,
		const std::string& display = "")
	{
		arguments.insert(arguments.begin(), {"--module", kFakeSaver});
		return test::run_host(arguments, Environment(wayland, display));
	}

	static test::ProcessOptions Environment(const std::string& wayland, const std::string& display)
	{
		test::ProcessOptions options;
		for (const auto& [name, value] :
			{std::pair{"WAYLAND_DISPLAY", wayland}, std::pair{"DISPLAY", display}}) {
			if (value.empty())
				options.unset.push_back(name);
			else
				options.environment.emplace_back(name, value);
		}
		return options;
	}

	std::string fSocket;
};


TEST_F(WaylandProgram, RunsItsFramesInAWindow)
{
	const test::ProcessResult result = Run({"--frames", "3", "--size", "61x37"}, fSocket);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.out,
		"create image=1 detail=none\nstart 61x37 preview=0 tick=50000\ndraw 0 61x37\n"
		"draw 1 61x37\ndraw 2 61x37\nstop\ndestroyed\n");
}


TEST_F(WaylandProgram, UnreachableWaylandFallsBackToX11WhenItAnswers)
{
	X11PrivateServer server;
	ASSERT_FALSE(server.Name().empty());
	const test::ProcessResult result
		= Run({"--frames", "2"}, "/nonexistent/wayland-9", server.Name());
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_TRUE(result.err.empty()) << result.err;
}


// One line in every case that reaches no display server, exit status 1.
TEST_F(WaylandProgram, NoDisplayServerGivesOneLine)
{
	struct Case
	{
		std::vector<std::string> arguments;
		std::string wayland;
		std::string display;
		std::string line;
	};
	const std::string nowhere = "/nonexistent/wayland-9";
	const std::vector<Case> cases = {
		{{}, "", "",
			"zidozizivaz: cannot open a display: neither WAYLAND_DISPLAY nor DISPLAY is set"},
		{{}, nowhere, "",
			"zidozizivaz: cannot connect to the Wayland display " + nowhere
				+ ", and DISPLAY is not set for X11"},
		{{"--wayland"}, nowhere, ":9999",
			"zidozizivaz: cannot connect to the Wayland display " + nowhere},
		{{"--background"}, nowhere, ":9999",
			"zidozizivaz: cannot connect to the Wayland display " + nowhere},
		{{}, nowhere, ":9999",
			"zidozizivaz: cannot connect to the Wayland display " + nowhere
				+ "; cannot open display :9999"},
		{{"--config"}, fSocket, "",
			"zidozizivaz: --config needs X11 (the settings window does not run on Wayland), "
			"and DISPLAY is not set"},
	};
	for (const Case& c : cases) {
		const test::ProcessResult result = Run(c.arguments, c.wayland, c.display);
		EXPECT_EQ(result.exitStatus, 1) << c.line;
		EXPECT_EQ(result.ErrorLines(), std::vector<std::string>{c.line});
	}
}


// The stop signals end a Wayland run as they end an X11 one: the saver
// stopped and deleted, then the process ended by that signal.
TEST_F(WaylandProgram, StopSignalsEndTheRunBySignal)
{
	for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
		test::Process host({test::host_binary(), "--module", kFakeSaver}, Environment(fSocket, ""));
		ASSERT_TRUE(host.WaitForOutput("draw 1 "));
		kill(host.Pid(), signal);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.signal, signal) << result.err;
		EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
	}
}

// A headless weston of the test's own, of this size, with more options; its
// socket's path, once it is there.
std::string
start_weston(std::optional<test::Process>& weston, int width, int height,
	const std::vector<std::string>& options = {})
{
	const std::filesystem::path runtime = test::home_path("runtime");
	std::filesystem::create_directories(runtime);
	std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
	test::ProcessOptions westonEnvironment;
	westonEnvironment.environment = {{"XDG_RUNTIME_DIR", runtime.string()}};
	std::vector<std::string> arguments
		= {"/usr/bin/weston", "--backend=headless-backend.so", "--socket=wayland-own",
			"--width=" + std::to_string(width), "--height=" + std::to_string(height)};
	arguments.insert(arguments.end(), options.begin(), options.end());
	weston.emplace(arguments, westonEnvironment);
	const std::string socket = (runtime / "wayland-own").string();
	for (const auto guard = std::chrono::steady_clock::now() + 20s;
		 !std::filesystem::exists(socket) && std::chrono::steady_clock::now() < guard;)
		std::this_thread::sleep_for(20ms);
	return std::filesystem::exists(socket) ? socket : "";
}


// As on X11: 1024x768, made smaller in proportion to fit nine tenths of the
// output.
TEST_F(WaylandProgram, WindowsDefaultSizeFitsTheOutput)
{
	std::optional<test::Process> weston;
	const std::string socket = start_weston(weston, 800, 600);
	ASSERT_FALSE(socket.empty()) << weston->Wait().err;
	const test::ProcessResult result = Run({"--frames", "1"}, socket);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_NE(result.out.find("start 720x540 "), std::string::npos) << result.out;
	kill(weston->Pid(), SIGTERM);
}


// Weston's pixman renderer takes XRGB8888's X byte for alpha: the buffers
// have it set, and the face shows there pixel for pixel (read back through
// weston's screenshooter, which --debug allows).
TEST_F(WaylandProgram, PixmanRendererShowsTheHeadlessFrame)
{
	const std::string frames = test::home_path("headless").string();
	ASSERT_EQ(
		test::run_host({"--output", frames, "--size", "320x240", "--frames", "1"}).exitStatus, 0);
	test::PngImage expected;
	std::string error;
	ASSERT_TRUE(test::read_png(frames + "/frame-0000.png", expected, error)) << error;

	std::optional<test::Process> weston;
	const std::string socket = start_weston(weston, 320, 240, {"--use-pixman", "--debug"});
	ASSERT_FALSE(socket.empty()) << weston->Wait().err;
	test::Process host(
		{test::host_binary(), "--fullscreen", "-delay", "2000000000"}, Environment(socket, ""));
	const std::filesystem::path shots = test::home_path("shots");
	bool same = false;
	for (const auto guard = std::chrono::steady_clock::now() + 20s;
		 !same && std::chrono::steady_clock::now() < guard;) {
		std::filesystem::remove_all(shots);
		std::filesystem::create_directories(shots);
		// It writes into its working folder.
		test::run_process(
			{"/bin/sh", "-c", "cd \"$0\" && exec weston-screenshooter", shots.string()},
			Environment(socket, ""));
		for (const auto& shot : std::filesystem::directory_iterator(shots)) {
			test::PngImage screen;
			same = test::read_png(shot.path().string(), screen, error) && screen.width == 320
				&& screen.pixels == expected.pixels;
		}
		if (!same)
			std::this_thread::sleep_for(50ms);
	}
	EXPECT_TRUE(same);
	kill(host.Pid(), SIGTERM);
	EXPECT_EQ(host.Wait().signal, SIGTERM);
	kill(weston->Pid(), SIGTERM);
}


// A compositor that goes away ends the run with one line and status 1.
TEST_F(WaylandProgram, LostCompositorEndsTheRunWithOneLine)
{
	std::optional<test::Process> weston;
	const std::string socket = start_weston(weston, 64, 48);
	ASSERT_FALSE(socket.empty()) << weston->Wait().err;

	test::Process host({test::host_binary(), "--module", kFakeSaver}, Environment(socket, ""));
	ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
	kill(weston->Pid(), SIGKILL);
	weston->Wait();
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.exitStatus, 1);
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_TRUE(result.ErrorLines()[0].starts_with(
		"zidozizivaz: lost the connection to the Wayland display " + socket))
		<< result.err;
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}

} // namespace
