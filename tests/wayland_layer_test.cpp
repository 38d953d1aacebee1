// The Wayland target on the fixture's headless sway (layer shell, a seat
// without devices): every mode's frames read back from the compositor with
// grim, pixel for pixel the headless frames, at scale 1 and 2; the keys and
// the close request that end a run; the layer surface's size.
#include <gtest/gtest.h>

#include "host/wayland/WaylandOutput.h"
#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/wayland_socket.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>


namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";
// The fixture's output (see tests/CMakeLists.txt).
constexpr int kOutputWidth = 640;
constexpr int kOutputHeight = 480;
// Frame 1 is not due within any test: frame 0 stays on the screen.
const std::string kLongDelay = "2000000000";


class WaylandLayer : public testing::Test
{
protected:
	void SetUp() override
	{
		fSocket = test::wayland_socket(ZZ_SWAY_SOCKET_FILE);
		ASSERT_FALSE(fSocket.empty()) << "no headless sway: " ZZ_SWAY_SOCKET_FILE;
		fSwaySocket = std::filesystem::path(fSocket).parent_path() / "sway-ipc.sock";
		setenv("WAYLAND_DISPLAY", fSocket.c_str(), 1);
	}

	void TearDown() override
	{
		if (!fSocket.empty())
			SetScale(1);
	}

	test::ProcessOptions Environment() const
	{
		test::ProcessOptions options;
		options.environment = {{"WAYLAND_DISPLAY", fSocket}};
		options.unset = {"DISPLAY"};
		return options;
	}

	test::ProcessResult Sway(const std::vector<std::string>& command) const
	{
		std::vector<std::string> arguments = {"/usr/bin/swaymsg", "-s", fSwaySocket};
		arguments.insert(arguments.end(), command.begin(), command.end());
		return test::run_process(arguments, Environment());
	}

	void SetScale(int scale) const
	{
		const test::ProcessResult result
			= Sway({"output", "HEADLESS-1", "scale", std::to_string(scale)});
		ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
	}

	// The screen as grim reads it; false when it cannot.
	bool Screen(test::PngImage& image) const
	{
		const std::string path = test::home_path("screen.png").string();
		const test::ProcessResult result
			= test::run_process({"/usr/bin/grim", "-t", "png", path}, Environment());
		std::string error;
		return result.exitStatus == 0 && test::read_png(path, image, error);
	}

	std::string fSocket;
	std::string fSwaySocket;
};


// Keys through a virtual keyboard until the host ends: a key sent before the
// host has its wl_keyboard is lost, so it is sent again.
test::ProcessResult
type_until_it_ends(test::Process& host, const std::vector<std::string>& keys,
	const test::ProcessOptions& environment)
{
	for (const auto guard = Clock::now() + 20s; Clock::now() < guard;) {
		std::vector<std::string> arguments = {"/usr/bin/wtype"};
		arguments.insert(arguments.end(), keys.begin(), keys.end());
		test::run_process(arguments, environment);
		// Ended? (Left to Wait to collect.)
		siginfo_t info = {};
		if (waitid(P_PID, id_t(host.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0
			|| info.si_pid != 0)
			break;
		std::this_thread::sleep_for(100ms);
	}
	return host.Wait();
}


TEST_F(WaylandLayer, EveryModeShowsTheHeadlessFramesAtScaleOneAndTwo)
{
	const std::string frames = test::home_path("headless").string();
	const test::ProcessResult headless = test::run_host({"--output", frames, "--size",
		std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight), "--frames", "1"});
	ASSERT_EQ(headless.exitStatus, 0) << headless.err;
	test::PngImage expected;
	std::string error;
	ASSERT_TRUE(test::read_png(frames + "/frame-0000.png", expected, error)) << error;

	for (const int scale : {1, 2}) {
		SetScale(scale);
		for (const char* mode : {"--background", "--overlay", "--fullscreen"}) {
			SCOPED_TRACE(std::string(mode) + " at scale " + std::to_string(scale));
			test::Process host({test::host_binary(), mode, "-delay", kLongDelay}, Environment());
			test::PngImage screen;
			bool same = false;
			for (const auto guard = Clock::now() + 20s; !same && Clock::now() < guard;) {
				same = Screen(screen) && screen.width == expected.width
					&& screen.pixels == expected.pixels;
				if (!same)
					std::this_thread::sleep_for(50ms);
			}
			EXPECT_TRUE(same) << "the screen is " << screen.width << "x" << screen.height;
			kill(host.Pid(), SIGTERM);
			const test::ProcessResult result = host.Wait();
			EXPECT_EQ(result.signal, SIGTERM) << result.err;
		}
	}
}


TEST_F(WaylandLayer, EscapeAndQEndTheWindowAnyKeyTheOverlay)
{
	struct Case
	{
		std::vector<std::string> arguments;
		std::vector<std::string> keys;
	};
	const std::vector<Case> cases = {
		{{}, {"-P", "Escape", "-p", "Escape"}},
		{{}, {"-k", "q"}},
		{{"--fullscreen"}, {"-k", "q"}},
		{{"--overlay"}, {"-k", "a"}},
		{{"--overlay"}, {"-P", "space", "-p", "space"}},
	};
	for (const Case& c : cases) {
		std::vector<std::string> arguments = {test::host_binary(), "--module", kFakeSaver};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		test::Process host(arguments, Environment());
		ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
		const test::ProcessResult result = type_until_it_ends(host, c.keys, Environment());
		EXPECT_EQ(result.exitStatus, 0) << c.keys[1] << ": " << result.err;
		EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
	}
}


// Keys other than Escape and q leave the window open.
TEST_F(WaylandLayer, OtherKeysLeaveTheWindowOpen)
{
	test::Process host({test::host_binary(), "--module", kFakeSaver}, Environment());
	ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
	for (const char* key : {"a", "Return", "space"})
		test::run_process({"/usr/bin/wtype", "-k", key}, Environment());
	// Still drawing after the keys.
	ASSERT_TRUE(host.WaitForOutput("draw 30 ")) << host.Wait().err;
	kill(host.Pid(), SIGTERM);
	EXPECT_EQ(host.Wait().signal, SIGTERM);
}


TEST_F(WaylandLayer, WindowClosesOnItsCloseRequest)
{
	test::Process host({test::host_binary(), "--module", kFakeSaver}, Environment());
	ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
	const test::ProcessResult kill = Sway({"[app_id=zidozizivaz]", "kill"});
	EXPECT_EQ(kill.exitStatus, 0) << kill.out;
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}


// The layer surface's buffer is its configured size times the scale; no
// layer mode holds an idle inhibitor, the own window does.
TEST_F(WaylandLayer, SizesScalesAndIdleInhibition)
{
	struct Case
	{
		host::WaylandPlacement::Kind kind;
		std::string output;
		bool inhibits;
	};
	const std::vector<Case> cases = {
		{host::WaylandPlacement::kBackground, "", false},
		{host::WaylandPlacement::kOverlay, "HEADLESS-1", false},
		{host::WaylandPlacement::kFullscreen, "", true},
	};
	for (const int scale : {1, 2}) {
		SetScale(scale);
		for (const Case& c : cases) {
			SCOPED_TRACE(std::to_string(int(c.kind)) + " at scale " + std::to_string(scale));
			host::WaylandPlacement placement;
			placement.kind = c.kind;
			placement.outputName = c.output;
			std::string error;
			const auto output
				= host::WaylandOutput::Open(host::WaylandOutput::Connect(""), placement, error);
			ASSERT_NE(output, nullptr) << error;
			const host::FrameSize logical = {kOutputWidth / scale, kOutputHeight / scale};
			EXPECT_EQ(output->SurfaceSize(), logical);
			EXPECT_EQ(output->Width(), kOutputWidth);
			EXPECT_EQ(output->Height(), kOutputHeight);
			EXPECT_EQ(output->Dpi(), host::kDefaultDpi * scale);
			EXPECT_EQ(output->InhibitsIdle(), c.inhibits);
		}
	}
}


TEST_F(WaylandLayer, UnknownOutputIsNamed)
{
	const test::ProcessResult result
		= test::run_host({"--background", "--wl-output", "DP-9"}, Environment());
	EXPECT_EQ(result.exitStatus, 1);
	EXPECT_EQ(result.ErrorLines(),
		std::vector<std::string>{"zidozizivaz: --wl-output: no output named 'DP-9' on " + fSocket
			+ " (outputs: HEADLESS-1)"});
}

} // namespace
