// The face itself on the fixture's Xvfb, from the module installed beside the
// host: a relief as high as the window, centred, on black, in a window handed
// over by -window-id or by XScreenSaver, and again at the window's new size;
// under a daemon, the detail that the settings file or the command line gives.
#include <gtest/gtest.h>

#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x11_display_fixture.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;


class X11HostFace : public X11DisplayFixture
{
protected:
	// Waits until the window's centre shows the face (a guard only), then
	// tells whether the corners are black.
	testing::AssertionResult ShowsTheFace(Window window, int width, int height)
	{
		const auto guard = Clock::now() + 30s;
		std::vector<uint32_t> pixels;
		for (;;) {
			pixels = fDisplay.Pixels(window, width, height);
			if (pixels.size() != size_t(width) * size_t(height))
				return testing::AssertionFailure() << "cannot read the window";
			if (Pixel(pixels, width, width / 2, height / 2) != 0)
				break;
			if (Clock::now() > guard)
				return testing::AssertionFailure() << "the centre stayed black";
			usleep(10000);
		}
		const int corners[4][2]
			= {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
		for (const auto& corner : corners) {
			if (Pixel(pixels, width, corner[0], corner[1]) != 0) {
				return testing::AssertionFailure()
					<< "corner (" << corner[0] << ", " << corner[1] << ") is " << std::hex
					<< Pixel(pixels, width, corner[0], corner[1]);
			}
		}
		return testing::AssertionSuccess();
	}

	static uint32_t Pixel(const std::vector<uint32_t>& pixels, int width, int x, int y)
	{
		return pixels[size_t(y) * size_t(width) + size_t(x)];
	}
};

} // namespace


TEST_F(X11HostFace, ShowsTheFaceInTheGivenWindowAndAtItsNewSize)
{
	const Window window = fDisplay.CreateWindow(100, 60);
	test::Process host(
		{test::host_binary(), "-window-id", x11_window_id(window), "-delay", "20000"});
	EXPECT_TRUE(ShowsTheFace(window, 100, 60));

	// The new centre lies outside the frames of the old size: it shows only
	// once the run has started over at the new size.
	fDisplay.Resize(window, 300, 200);
	EXPECT_TRUE(ShowsTheFace(window, 300, 200));

	fDisplay.Destroy(window);
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
}


TEST_F(X11HostFace, ShowsTheFaceInTheWindowThatXScreenSaverHandsOver)
{
	const Window window = fDisplay.CreateWindow(120, 90);
	test::ProcessOptions options;
	options.environment = {{"XSCREENSAVER_WINDOW", x11_window_id(window)}};
	test::Process host({test::host_binary(), "-root", "-delay", "20000"}, options);
	EXPECT_TRUE(ShowsTheFace(window, 120, 90));

	ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.signal, SIGTERM) << result.err;
	EXPECT_EQ(result.err, "");
}


TEST_F(X11HostFace, UserSettingsDrawsTheSavedDetailUnderADaemon)
{
	constexpr int kWidth = 160;
	constexpr int kHeight = 120;
	// The frame at the face's full height, where the details differ most.
	constexpr int kFrames = 20;
	test::write_file(test::home_path(".config/zidozizivaz/settings"), "int8 detail 2\n");
	const struct
	{
		std::vector<std::string> arguments;
		int detail;
	} cases[] = {
		// MATE's command: the saved detail.
		{{"--root", "--user-settings"}, 2},
		// XScreenSaver's: its dialog's -detail, else the default.
		{{"--root"}, 5},
		{{"--root", "--detail", "7"}, 7},
		{{"--root", "--user-settings", "--detail", "7"}, 7},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.arguments.back());
		const std::string frames = test::home_path("frames-" + std::to_string(c.detail)).string();
		ASSERT_EQ(
			test::run_host({"--output", frames, "--size",
							   std::to_string(kWidth) + "x" + std::to_string(kHeight), "--frames",
							   std::to_string(kFrames), "--detail", std::to_string(c.detail)})
				.exitStatus,
			0);
		test::PngImage image;
		std::string error;
		ASSERT_TRUE(test::read_png(frames + "/frame-0019.png", image, error)) << error;

		const Window window = fDisplay.CreateWindow(kWidth, kHeight);
		std::vector<std::string> arguments
			= {test::host_binary(), "--delay", "0", "--frames", std::to_string(kFrames)};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		// What MATE passes on: HOME, not XDG_CONFIG_HOME.
		test::ProcessOptions options;
		options.environment = {{"XSCREENSAVER_WINDOW", x11_window_id(window)}};
		options.unset = {"XDG_CONFIG_HOME"};
		const test::ProcessResult result = test::run_process(arguments, options);
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		EXPECT_EQ(result.err, "");
		EXPECT_EQ(fDisplay.Pixels(window, kWidth, kHeight), image.pixels);
		fDisplay.Destroy(window);
	}
}
