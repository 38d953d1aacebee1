// The host program on the fixture's Xvfb, with a saver that draws only a spot
// of its view: where no frame reaches, the window shows the view colour that
// the saver set, on the first frame and after an exposure or a new size, as
// the platform's app_server fills a view's exposed area with it; a
// transparent view colour leaves the window's own background there.
#include <gtest/gtest.h>

#include "tests/support/host_process.h"
#include "tests/support/x11_display_fixture.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";

constexpr int kWidth = 90;
constexpr int kHeight = 60;
constexpr uint32_t kBackground = 0x123456;
constexpr uint32_t kRed = 0xff0000;


// Whether the window's pixels are the fake saver's spot (the middle ninth of
// the window, its pixel (x, y) of frame f red f, green x, blue y) and `around`
// everywhere else.
testing::AssertionResult
shows_spot(const std::vector<uint32_t>& pixels, int width, int height, uint32_t around)
{
	if (pixels.size() != size_t(width) * size_t(height))
		return testing::AssertionFailure() << "read " << pixels.size() << " pixels";
	const int left = width / 3;
	const int top = height / 3;
	const uint32_t frame = pixels[size_t(top) * size_t(width) + size_t(left)] & 0xff0000;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const bool spot = x >= left && x < 2 * left && y >= top && y < 2 * top;
			const uint32_t expected
				= spot ? frame | uint32_t(x - left) << 8 | uint32_t(y - top) : around;
			const uint32_t pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
			if (pixel != expected) {
				testing::Message message;
				message << "pixel (" << x << ", " << y << ") is " << std::hex << pixel << ", not "
						<< expected;
				return testing::AssertionFailure() << message;
			}
		}
	}
	return testing::AssertionSuccess();
}


class X11HostProgramViewColour : public X11DisplayFixture
{
protected:
	// The host with the fake saver's spot (and its view colour red), in a
	// window of its own or in `window`; its tick of 5 s leaves the window
	// to what the host does between frames.
	std::unique_ptr<test::Process> Start(bool red, Window window = None)
	{
		std::vector<std::string> arguments
			= {test::host_binary(), "--module", kFakeSaver, "-delay", "5000000"};
		if (window != None)
			arguments.insert(arguments.end(), {"-window-id", x11_window_id(window)});
		else
			arguments.insert(arguments.end(), {"-geometry", "90x60"});
		test::ProcessOptions options;
		options.environment = {{"ZZ_FAKE_SAVER", red ? "spot,red-view" : "spot"}};
		auto host = std::make_unique<test::Process>(arguments, options);
		EXPECT_TRUE(host->WaitForOutput("draw 0 ")) << host->Wait().err;
		return host;
	}

	// Whether the window shows the spot in `around` once the host has drawn
	// it (a guard of 30 s against a hang).
	testing::AssertionResult ShowsSpot(Window window, int width, int height, uint32_t around)
	{
		testing::AssertionResult shown = testing::AssertionFailure();
		for (const auto guard = Clock::now() + 30s; Clock::now() < guard; usleep(10000)) {
			shown = shows_spot(fDisplay.Pixels(window, width, height), width, height, around);
			if (shown)
				break;
		}
		return shown;
	}

	// Ends the host as the stop signal does.
	static void Stop(test::Process& host)
	{
		kill(host.Pid(), SIGTERM);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.signal, SIGTERM) << result.err;
		EXPECT_EQ(result.err, "");
	}
};


TEST_F(X11HostProgramViewColour, ShowsAroundTheFrameFirstAndAfterAnExposure)
{
	const struct
	{
		const char* name;
		bool handed;
		bool red;
		// The window's pixel around the spot.
		uint32_t around;
	} cases[] = {
		{"handed window, red", true, true, kRed},
		{"handed window, transparent", true, false, kBackground},
		{"own window, red", false, true, kRed},
		{"own window, transparent", false, false, 0},
	};
	const struct
	{
		const char* name;
		std::function<void(X11TestDisplay&, Window)> expose;
	} exposures[] = {
		{"cleared",
			[](X11TestDisplay& display, Window window) {
				XClearArea(display.Get(), window, 0, 0, 0, 0, True);
				XSync(display.Get(), False);
			}},
		{"a window over it and gone",
			[](X11TestDisplay& display, Window) {
				display.Destroy(display.CreateWindow(40, 30, 0x00ff00));
			}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Window window = c.handed ? fDisplay.CreateWindow(kWidth, kHeight, kBackground) : None;
		const std::unique_ptr<test::Process> host = Start(c.red, window);
		if (!c.handed)
			window = fDisplay.FindWindow("ZIDoziziZivaz");
		ASSERT_NE(window, Window(None));
		ASSERT_TRUE(ShowsSpot(window, kWidth, kHeight, c.around)) << "first frame";
		for (const auto& exposure : exposures) {
			exposure.expose(fDisplay, window);
			EXPECT_TRUE(ShowsSpot(window, kWidth, kHeight, c.around)) << exposure.name;
		}
		Stop(*host);
		if (!c.handed)
			continue;
		// Drawn, not set: the window's own background is as it was.
		XClearArea(fDisplay.Get(), window, 0, 0, 0, 0, False);
		EXPECT_EQ(fDisplay.Pixels(window, kWidth, kHeight),
			std::vector<uint32_t>(kWidth * kHeight, kBackground));
		fDisplay.Destroy(window);
	}
}


TEST_F(X11HostProgramViewColour, ShowsAroundTheFrameAfterANewSize)
{
	const Window window = fDisplay.CreateWindow(kWidth, kHeight, kBackground);
	// The server keeps what the window showed where it still is: only the
	// host can put the view colour where the last frame's spot was.
	XSetWindowAttributes attributes = {};
	attributes.bit_gravity = NorthWestGravity;
	XChangeWindowAttributes(fDisplay.Get(), window, CWBitGravity, &attributes);
	const std::unique_ptr<test::Process> host = Start(true, window);
	ASSERT_TRUE(ShowsSpot(window, kWidth, kHeight, kRed));

	fDisplay.Resize(window, 120, kHeight);
	ASSERT_TRUE(host->WaitForOutput("draw 0 120x60\n")) << host->Wait().err;
	EXPECT_TRUE(ShowsSpot(window, 120, kHeight, kRed));
	Stop(*host);
	fDisplay.Destroy(window);
}

} // namespace
