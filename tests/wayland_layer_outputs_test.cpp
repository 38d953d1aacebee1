// The layer modes over two outputs of the fixture's headless sway, from one
// process: each output's frames pixel for pixel the headless ones at its
// size and scale, an output that appears or goes while the host runs, and
// the keys, buttons and pointer motion that end the overlay on any of them.
#include <gtest/gtest.h>

#include "host/headless/HeadlessTarget.h"
#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/sway_session.h"
#include "tests/support/test_files.h"
#include "tests/support/wayland_virtual_pointer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>


namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";
// Frame 1 is not due within any test: frame 0 stays on the screen.
const std::string kLongDelay = "2000000000";


struct OutputCase
{
	std::string name;
	int width;
	int height;
	int scale;
};

// The fixture's own output, and a second one that the tests make, smaller
// and at another scale.
const OutputCase kFirst = {"HEADLESS-1", 640, 480, 1};
const OutputCase kSecond = {"HEADLESS-2", 320, 240, 2};


class WaylandLayerOutputs : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fSession.Open(ZZ_SWAY_SOCKET_FILE)) << "no headless sway: " ZZ_SWAY_SOCKET_FILE;
		const test::ProcessResult outputs = fSession.Sway({"-t", "get_outputs"});
		if (outputs.out.find('"' + kSecond.name + '"') == std::string::npos) {
			ASSERT_EQ(fSession.Sway({"create_output"}).exitStatus, 0);
		}
		ASSERT_TRUE(EnableSecond());
	}

	bool EnableSecond() const
	{
		return fSession
				   .Sway({"output", kSecond.name, "enable", "mode",
					   std::to_string(kSecond.width) + "x" + std::to_string(kSecond.height),
					   "scale", std::to_string(kSecond.scale)})
				   .exitStatus
			== 0;
	}

	// The outputs' names and each one's current mode, WxH, as swaymsg
	// shows them.
	std::vector<std::string> OutputNames() const
	{
		std::vector<std::string> names;
		const std::string text = fSession.Sway({"-t", "get_outputs", "-p"}).out;
		for (size_t at = text.find("Output "); at != std::string::npos;
			 at = text.find("Output ", at + 1)) {
			const size_t end = text.find(' ', at + 7);
			names.push_back(text.substr(at + 7, end - at - 7));
		}
		return names;
	}

	std::string ModeOf(const std::string& name) const
	{
		const std::string text = fSession.Sway({"-t", "get_outputs", "-p"}).out;
		const size_t output = text.find("Output " + name + " ");
		const size_t mode = text.find("Current mode: ", output);
		if (output == std::string::npos || mode == std::string::npos)
			return "";
		const size_t start = mode + 14;
		return text.substr(start, text.find(' ', start) - start);
	}

	// Waits until the output shows the headless host's frame 0 of its size.
	bool ShowsFrameZero(const OutputCase& output) const
	{
		const std::string frames = test::home_path("headless-" + output.name).string();
		const test::ProcessResult headless = test::run_host({"--output", frames, "--size",
			std::to_string(output.width) + "x" + std::to_string(output.height), "--frames", "1"});
		test::PngImage expected;
		std::string error;
		if (headless.exitStatus != 0
			|| !test::read_png(
				frames + "/" + host::HeadlessTarget::FrameFileName(0), expected, error))
			return false;
		for (const auto guard = Clock::now() + 20s; Clock::now() < guard;) {
			test::PngImage screen;
			if (fSession.Screen(screen, output.name) && screen.width == expected.width
				&& screen.pixels == expected.pixels)
				return true;
			std::this_thread::sleep_for(50ms);
		}
		return false;
	}

	test::Process Host(const std::vector<std::string>& arguments) const
	{
		std::vector<std::string> command = {test::host_binary()};
		command.insert(command.end(), arguments.begin(), arguments.end());
		return test::Process(command, fSession.Environment());
	}

	test::SwaySession fSession;
};


// Each output has its own saver from its own image: frame 0 on both, not
// the next frame of one amplitude.
TEST_F(WaylandLayerOutputs, BackgroundAndOverlayCoverEveryOutput)
{
	for (const char* mode : {"--background", "--overlay"}) {
		SCOPED_TRACE(mode);
		test::Process host = Host({mode, "-delay", kLongDelay});
		EXPECT_TRUE(ShowsFrameZero(kFirst));
		EXPECT_TRUE(ShowsFrameZero(kSecond));
		kill(host.Pid(), SIGTERM);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.signal, SIGTERM) << result.err;
	}
}


// --wl-output limits the surfaces to the outputs it names, and puts a
// full-screen window on the one it names.
TEST_F(WaylandLayerOutputs, NamedOutputsOnly)
{
	for (const char* mode : {"--background", "--overlay", "--fullscreen"}) {
		SCOPED_TRACE(mode);
		test::Process host
			= Host({"--module", kFakeSaver, mode, "--wl-output", kSecond.name, "--frames", "2"});
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		EXPECT_EQ(result.out,
			"create image=1 detail=none\nstart 320x240 preview=0 tick=50000\ndraw 0 320x240\n"
			"draw 1 320x240\nstop\ndestroyed\n");
	}
}


// An output made while the host runs gets its surface and a saver that
// draws on it from frame 0, at the output's size. (Sway 1.7's headless
// outputs cannot be disabled or taken away: their commit fails.)
TEST_F(WaylandLayerOutputs, OutputMadeWhileItRunsGetsItsSurfaceAndAFrame)
{
	test::Process host = Host({"--module", kFakeSaver, "--background"});
	ASSERT_TRUE(host.WaitForOutput("draw 1 640x480\n")) << host.Wait().err;
	const std::vector<std::string> before = OutputNames();
	ASSERT_EQ(fSession.Sway({"create_output"}).exitStatus, 0);
	std::string made;
	for (const std::string& name : OutputNames()) {
		if (std::find(before.begin(), before.end(), name) == before.end())
			made = name;
	}
	ASSERT_FALSE(made.empty());
	const std::string size = ModeOf(made);
	ASSERT_TRUE(host.WaitForOutput("start " + size + " preview=0 tick=50000\n")) << host.Wait().err;
	EXPECT_TRUE(host.WaitForOutput("draw 0 " + size + "\n"));
	kill(host.Pid(), SIGTERM);
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.signal, SIGTERM) << result.err;
	EXPECT_TRUE(result.err.empty()) << result.err;
}


// The overlay's keyboard focus may be on either output: a key ends the whole
// run there.
TEST_F(WaylandLayerOutputs, OneKeyOnEitherOutputEndsTheOverlay)
{
	for (const OutputCase& output : {kFirst, kSecond}) {
		SCOPED_TRACE(output.name);
		test::Process host = Host({"--module", kFakeSaver, "--overlay"});
		ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
		fSession.Sway({"focus", "output", output.name});
		const test::ProcessResult result
			= test::type_until_it_ends(host, {"-k", "a"}, fSession.Environment());
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		EXPECT_NE(result.out.find("stop\ndestroyed\nstop\ndestroyed\n"), std::string::npos)
			<< result.out;
	}
}


// The pointer ends the overlay when it moves beyond a few pixels or presses
// a button; a jolt of a pixel or two does not.
TEST_F(WaylandLayerOutputs, PointerMotionAndButtonsEndTheOverlay)
{
	test::VirtualPointer pointer(fSession.Socket());
	ASSERT_TRUE(pointer.Ok());
	// Into the first output, away from its edges.
	pointer.Move(-10000, -10000);
	pointer.Move(100, 100);

	test::Process host = Host({"--module", kFakeSaver, "--overlay"});
	ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
	// Jolts, frame after frame, while the host draws on.
	for (int frame = 2; frame < 20 && !test::has_ended(host); frame++) {
		pointer.Move(2, 1);
		pointer.Move(-2, -1);
		host.WaitForOutput("draw " + std::to_string(frame) + " ");
	}
	EXPECT_FALSE(test::has_ended(host));
	for (const auto guard = Clock::now() + 20s; Clock::now() < guard && !test::has_ended(host);) {
		pointer.Move(30, 0);
		pointer.Move(-30, 0);
		std::this_thread::sleep_for(50ms);
	}
	const test::ProcessResult moved = host.Wait();
	EXPECT_EQ(moved.exitStatus, 0) << moved.err;

	test::Process clicked = Host({"--module", kFakeSaver, "--overlay"});
	ASSERT_TRUE(clicked.WaitForOutput("draw 1 ")) << clicked.Wait().err;
	for (const auto guard = Clock::now() + 20s;
		 Clock::now() < guard && !test::has_ended(clicked);) {
		pointer.Click();
		std::this_thread::sleep_for(50ms);
	}
	const test::ProcessResult result = clicked.Wait();
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}

} // namespace
