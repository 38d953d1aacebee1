// The host program on the fixture's headless weston: a run in a window, the
// choice between Wayland and X11, the settings window's line, and the stop
// signals. The runs use the fake test saver, which prints every hook.
#include <gtest/gtest.h>

#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/wayland_socket.h"
#include "tests/support/x11_private_server.h"

#include <chrono>
#include <csignal>
#include <filesystem>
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

// A compositor that goes away ends the run with one line and status 1.
TEST_F(WaylandProgram, LostCompositorEndsTheRunWithOneLine)
{
	const std::filesystem::path runtime = test::home_path("runtime");
	std::filesystem::create_directories(runtime);
	std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
	test::ProcessOptions westonEnvironment;
	westonEnvironment.environment = {{"XDG_RUNTIME_DIR", runtime.string()}};
	test::Process weston({"/usr/bin/weston", "--backend=headless-backend.so",
							 "--socket=wayland-lost", "--width=64", "--height=48"},
		westonEnvironment);
	const std::string socket = (runtime / "wayland-lost").string();
	for (const auto guard = std::chrono::steady_clock::now() + 20s;
		 !std::filesystem::exists(socket) && std::chrono::steady_clock::now() < guard;)
		std::this_thread::sleep_for(20ms);
	ASSERT_TRUE(std::filesystem::exists(socket)) << weston.Wait().err;

	test::Process host({test::host_binary(), "--module", kFakeSaver}, Environment(socket, ""));
	ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
	kill(weston.Pid(), SIGKILL);
	weston.Wait();
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.exitStatus, 1);
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_TRUE(result.ErrorLines()[0].starts_with(
		"zidozizivaz: lost the connection to the Wayland display " + socket))
		<< result.err;
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}

} // namespace
