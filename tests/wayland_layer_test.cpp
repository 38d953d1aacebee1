// The Wayland target on the fixture's headless sway (layer shell, a seat
// without devices): every mode's frames read back from the compositor with
// grim, pixel for pixel the headless frames, at scale 1 and 2, with and
// without the -fps box; commits paced by frame callbacks, and none for a
// covered wallpaper; the keys and the close request that end a run; the
// layer surface's size.
#include <gtest/gtest.h>

#include "host/common/FpsMeter.h"
#include "host/headless/HeadlessTarget.h"
#include "host/wayland/WaylandOutput.h"
#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/sway_session.h"
#include "tests/support/test_files.h"

#include <Bitmap.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>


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
		ASSERT_TRUE(fSession.Open(ZZ_SWAY_SOCKET_FILE)) << "no headless sway: " ZZ_SWAY_SOCKET_FILE;
		fSocket = fSession.Socket();
	}

	void TearDown() override
	{
		if (!fSocket.empty())
			SetScale(1);
	}

	test::ProcessOptions Environment() const { return fSession.Environment(); }

	test::ProcessResult Sway(const std::vector<std::string>& command) const
	{
		return fSession.Sway(command);
	}

	void SetScale(int scale) const
	{
		const test::ProcessResult result
			= Sway({"output", "HEADLESS-1", "scale", std::to_string(scale)});
		ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
	}

	bool Screen(test::PngImage& image) const { return fSession.Screen(image); }

	test::SwaySession fSession;
	std::string fSocket;
};


// Frame `number` of the headless host at the output's size.
bool
headless_frame(test::PngImage& frame, int number = 0)
{
	const std::string frames = test::home_path("headless").string();
	const test::ProcessResult headless = test::run_host({"--output", frames, "--size",
		std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight), "--frames",
		std::to_string(number + 1)});
	std::string error;
	return headless.exitStatus == 0
		&& test::read_png(frames + "/" + host::HeadlessTarget::FrameFileName(number), frame, error);
}


TEST_F(WaylandLayer, EveryModeShowsTheHeadlessFramesAtScaleOneAndTwo)
{
	test::PngImage expected;
	ASSERT_TRUE(headless_frame(expected));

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


// The -fps box goes into the frame's own buffer: the face stays pixel for
// pixel everywhere else, and the box is there, in every mode.
TEST_F(WaylandLayer, EveryModeWithFpsShowsTheFaceOutsideTheBox)
{
	// The window's first frame is drawn at the size it starts with, and
	// drawn again from frame 0 at the size sway then tiles it to: the face
	// is the headless frame 1 there.
	std::array<test::PngImage, 2> expected;
	ASSERT_TRUE(headless_frame(expected[0], 0));
	ASSERT_TRUE(headless_frame(expected[1], 1));
	for (const int scale : {1, 2}) {
		SetScale(scale);
		// Where the box lies: its bitmap is made as large as its widest
		// figures ever need, whatever they are.
		host::FpsOverlay overlay(host::kDefaultDpi * scale);
		const BBitmap picture(BRect(0, 0, 0, 0), B_RGB32);
		const host::FpsOverlay::Box box
			= overlay.Compose(picture, BPoint(0, 0), kOutputHeight, host::FpsMeter(Clock::now()));
		const BRect area = host::pixel_area(box.bitmap, box.where);
		for (const std::string mode : {"--background", "--overlay", "--fullscreen", "-window"}) {
			SCOPED_TRACE(mode + " at scale " + std::to_string(scale));
			const test::PngImage& face = expected[mode == "-window" ? 1 : 0];
			test::Process host(
				{test::host_binary(), mode, "-fps", "-delay", kLongDelay}, Environment());
			bool faceOutside = false;
			bool boxInside = false;
			for (const auto guard = Clock::now() + 20s;
				 !(faceOutside && boxInside) && Clock::now() < guard;) {
				test::PngImage screen;
				if (!Screen(screen) || screen.width != face.width || screen.height != face.height) {
					std::this_thread::sleep_for(50ms);
					continue;
				}
				faceOutside = true;
				boxInside = false;
				for (int row = 0; row < screen.height; row++) {
					for (int column = 0; column < screen.width; column++) {
						const bool same = screen.At(column, row) == face.At(column, row);
						if (area.Contains(BPoint(float(column), float(row))))
							boxInside = boxInside || !same;
						else
							faceOutside = faceOutside && same;
					}
				}
			}
			EXPECT_TRUE(faceOutside);
			EXPECT_TRUE(boxInside);
			kill(host.Pid(), SIGTERM);
			const test::ProcessResult result = host.Wait();
			EXPECT_EQ(result.signal, SIGTERM) << result.err;
		}
	}
}


// With no delay the frames follow the compositor: a commit only after the
// frame callback of the one before, the -fps box in the same commit.
TEST_F(WaylandLayer, CommitsFollowTheFrameCallbacks)
{
	host::WaylandPlacement placement;
	placement.kind = host::WaylandPlacement::kBackground;
	std::string error;
	const auto output
		= host::WaylandOutput::Open(host::WaylandDisplay::Connect(""), placement, error);
	ASSERT_NE(output, nullptr) << error;
	const BBitmap frame(BRect(0, 0, kOutputWidth - 1, kOutputHeight - 1), B_RGB32);
	const BBitmap box(BRect(0, 0, 9, 9), B_RGB32);
	for (int tick = 0; tick < 30; tick++) {
		output->Present(frame, BPoint(0, 0));
		output->Present(box, BPoint(0, kOutputHeight - 10));
		ASSERT_EQ(output->WaitForTick(Clock::now(), -1, error), host::WaitResult::kTick) << error;
		const host::WaylandOutput::Counts& counts = output->FrameCounts();
		EXPECT_LE(counts.committed, counts.callbacks + 1);
		EXPECT_EQ(counts.committed + counts.skipped, tick + 1);
	}
	EXPECT_GE(output->FrameCounts().callbacks, 29);
}


// Under a full-screen window the wallpaper gets no frame callback, so it
// draws nothing more while the window is shown, and goes on once it is gone.
TEST_F(WaylandLayer, CoveredBackgroundWaitsForItsFrameCallback)
{
	std::string error;
	host::WaylandPlacement placement;
	placement.kind = host::WaylandPlacement::kBackground;
	const auto background
		= host::WaylandOutput::Open(host::WaylandDisplay::Connect(""), placement, error);
	ASSERT_NE(background, nullptr) << error;
	placement.kind = host::WaylandPlacement::kFullscreen;
	auto window = host::WaylandOutput::Open(host::WaylandDisplay::Connect(""), placement, error);
	ASSERT_NE(window, nullptr) << error;
	const BBitmap frame(BRect(0, 0, kOutputWidth - 1, kOutputHeight - 1), B_RGB32);
	const auto draw = [&](host::WaylandOutput& output, int ticks) {
		for (int tick = 0; tick < ticks; tick++) {
			output.Present(frame, BPoint(0, 0));
			ASSERT_EQ(output.WaitForTick(Clock::now(), -1, error), host::WaitResult::kTick)
				<< error;
		}
	};
	// The window is shown; the wallpaper commits under it, and the window
	// draws on, one frame per refresh of the output.
	draw(*window, 5);
	background->Present(frame, BPoint(0, 0));
	background->Commit();
	draw(*window, 30);
	// A readable stop descriptor: the wallpaper's wait reads what came and
	// ends without blocking.
	std::array<int, 2> stop;
	ASSERT_EQ(::pipe(stop.data()), 0);
	ASSERT_EQ(write(stop[1], "x", 1), 1);
	EXPECT_EQ(background->WaitForTick(Clock::now(), stop[0], error), host::WaitResult::kQuit);
	EXPECT_EQ(background->FrameCounts().committed, 1);
	EXPECT_EQ(background->FrameCounts().callbacks, 0);
	close(stop[0]);
	close(stop[1]);
	window.reset();
	EXPECT_EQ(background->WaitForTick(Clock::now(), -1, error), host::WaitResult::kTick) << error;
	EXPECT_EQ(background->FrameCounts().callbacks, 1);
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
		const test::ProcessResult result = test::type_until_it_ends(host, c.keys, Environment());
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
			if (!c.output.empty())
				placement.outputNames = {c.output};
			std::string error;
			const auto output
				= host::WaylandOutput::Open(host::WaylandDisplay::Connect(""), placement, error);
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
