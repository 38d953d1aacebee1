// Frames put from the bitmap's own pixels: with MIT-SHM and a visual of the
// bitmap's layout, a large bitmap's pixels are a segment the server has
// attached, and the server reads the frame from there, never while the next
// one is drawn; everything else is copied as before.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/x11/X11Output.h"
#include "tests/support/StopTimer.h"
#include "tests/support/x11_display_fixture.h"
#include "tests/support/x11_output_support.h"
#include "tests/support/x11_private_server.h"

#include <Bitmap.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


namespace {

using host::Clock;
using host::WaitResult;
using host::X11Placement;
using namespace std::chrono_literals;

// What shows where no frame was put.
constexpr unsigned long kBackground = 0x00c0ffee;


// Every pixel differs from its neighbours in all three channels; `seed`
// makes another frame of the same size.
uint32
pattern_word(int x, int y, int seed)
{
	return (uint32((x * 3 + seed) & 0xff) << 16) | (uint32(y * 5 & 0xff) << 8)
		| uint32(((x ^ y) + seed) & 0xff);
}


void
draw_pattern(BBitmap& bitmap, int seed)
{
	const int width = bitmap.BytesPerRow() / 4;
	const int height = bitmap.BitsLength() / bitmap.BytesPerRow();
	auto* bits = static_cast<uint32*>(bitmap.Bits());
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++)
			bits[y * width + x] = pattern_word(x, y, seed);
	}
}


// Made after the output, so that its pixels come from the output's memory
// when they are large enough.
std::unique_ptr<BBitmap>
pattern_bitmap(int width, int height, int seed = 0)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	draw_pattern(*bitmap, seed);
	return bitmap;
}


// The pattern's pixels where a bitmap of width x height at (left, top)
// covers a window of windowWidth x windowHeight, the background elsewhere.
std::vector<uint32_t>
expected_pixels(int windowWidth, int windowHeight, int width, int height, int left = 0, int top = 0,
	int seed = 0)
{
	std::vector<uint32_t> pixels;
	for (int y = 0; y < windowHeight; y++) {
		for (int x = 0; x < windowWidth; x++) {
			const bool covered = x >= left && x < left + width && y >= top && y < top + height;
			pixels.push_back(covered ? pattern_word(x - left, y - top, seed) : kBackground);
		}
	}
	return pixels;
}


class X11ZeroCopy : public X11DisplayFixture
{
protected:
	std::unique_ptr<host::X11Output> OpenWindowId(Window window, bool sharedMemory = true)
	{
		return test::open_window_id(window, sharedMemory);
	}

	// Presents the bitmap and waits until the server has drawn it, then
	// for the next tick, as the runner does before the next frame.
	static void Show(host::X11Output& target, const BBitmap& bitmap, BPoint where = BPoint(0, 0))
	{
		target.Present(bitmap, where);
		XSync(target.XDisplay(), False);
		std::string error;
		ASSERT_EQ(target.WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;
	}

	// Handles the target's events until it has the size (within a guard).
	static bool WaitForSize(host::X11Output& target, int width, int height)
	{
		const auto guard = Clock::now() + 30s;
		while ((target.Width() != width || target.Height() != height) && Clock::now() < guard) {
			std::string error;
			const WaitResult result = target.WaitForTick(Clock::now() + 10ms, -1, error);
			if (result != WaitResult::kTick && result != WaitResult::kDrawNow)
				return false;
		}
		return target.Width() == width && target.Height() == height;
	}

	// Uncovers the whole window, as a window going away above it does, and
	// lets the target handle the exposure.
	void Uncover(host::X11Output& target, Window window)
	{
		XClearArea(fDisplay.Get(), window, 0, 0, 0, 0, True);
		XSync(fDisplay.Get(), False);
		std::string error;
		// Its round trip brings the exposure, which came before it.
		ASSERT_TRUE(target.FinishRun(error)) << error;
		XSync(target.XDisplay(), False);
	}
};


TEST_F(X11ZeroCopy, PutsTheFrameFromItsOwnPixelsAlsoAcrossAResize)
{
	const Window window = fDisplay.CreateWindow(200, 150, kBackground);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);

	auto frame = pattern_bitmap(200, 150);
	Show(*target, *frame);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 200, 150));
	EXPECT_TRUE(target->LastPutInPlace());
	EXPECT_TRUE(target->UsesSharedMemory());

	// The next frame drawn into the same pixels.
	draw_pattern(*frame, 7);
	Show(*target, *frame);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 200, 150, 0, 0, 7));

	// A new size, a new bitmap and with it a new segment; the old one goes.
	fDisplay.Resize(window, 256, 120);
	ASSERT_TRUE(WaitForSize(*target, 256, 120));
	frame = pattern_bitmap(256, 120, 3);
	Show(*target, *frame);
	EXPECT_EQ(fDisplay.Pixels(window, 256, 120), expected_pixels(256, 120, 256, 120, 0, 0, 3));
	EXPECT_TRUE(target->LastPutInPlace());
	EXPECT_EQ(target->Copies(), 0);
}


TEST_F(X11ZeroCopy, AnExposedFrameIsPutAgainOnlyWhileItsPixelsAreThatFrame)
{
	const Window window = fDisplay.CreateWindow(200, 150, kBackground);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	auto frame = pattern_bitmap(200, 150);
	target->Present(*frame, BPoint(0, 0));

	// Before the next tick the pixels are still the frame's: put again.
	Uncover(*target, window);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 200, 150));

	// After it the saver draws into them: a frame half drawn never shows,
	// the background does until the frame is done.
	std::string error;
	ASSERT_EQ(target->WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;
	draw_pattern(*frame, 5);
	Uncover(*target, window);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 0, 0));
	Show(*target, *frame);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 200, 150, 0, 0, 5));

	// A bitmap that is gone is not read again.
	auto last = pattern_bitmap(200, 150, 2);
	target->Present(*last, BPoint(0, 0));
	XSync(target->XDisplay(), False);
	last.reset();
	Uncover(*target, window);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 0, 0));
	EXPECT_EQ(target->Copies(), 0);
}


TEST_F(X11ZeroCopy, NoTickWhileTheServerHasNotReadTheFrame)
{
	// A server of the test's own, held by a grab of another client: the
	// target's put waits there unread.
	X11PrivateServer server;
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	X11TestDisplay display(server.Name());
	ASSERT_TRUE(display.IsOpen());
	const Window window = display.CreateWindow(200, 150);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	const auto frame = pattern_bitmap(200, 150);
	std::string error;

	XGrabServer(display.Get());
	XSync(display.Get(), False);
	target->Present(*frame, BPoint(0, 0));
	EXPECT_TRUE(target->LastPutInPlace());
	// The deadline has passed, yet no tick comes: only the stop ends the
	// wait.
	const StopTimer stop(100ms);
	EXPECT_EQ(target->WaitForTick(Clock::now(), stop.Fd(), error), WaitResult::kQuit);
	EXPECT_TRUE(stop.Fired());
	EXPECT_EQ(error, "");
	XUngrabServer(display.Get());
	XSync(display.Get(), False);
}


TEST_F(X11ZeroCopy, EverythingElseIsCopiedAsBefore)
{
	XVisualInfo alpha;
	const bool hasAlpha
		= XMatchVisualInfo(fDisplay.Get(), DefaultScreen(fDisplay.Get()), 32, TrueColor, &alpha);
	const struct
	{
		const char* name;
		bool sharedMemory;
		const XVisualInfo* visual;
		// The bitmap and where it goes in the window of 200 x 150.
		int width, height, left, top;
		uint32_t alpha;
	} cases[] = {
		{"without shared memory", false, nullptr, 200, 150, 0, 0, 0},
		{"a small bitmap", true, nullptr, 100, 80, 0, 0, 0},
		{"a bitmap partly outside", true, nullptr, 200, 150, 20, 10, 0},
		{"a visual with alpha", true, hasAlpha ? &alpha : nullptr, 200, 150, 0, 0, 0xff000000},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		if (c.alpha != 0 && c.visual == nullptr)
			continue;
		const Window window = fDisplay.CreateWindow(200, 150, kBackground, c.visual);
		auto target = OpenWindowId(window, c.sharedMemory);
		ASSERT_NE(target, nullptr);
		Show(*target, *pattern_bitmap(c.width, c.height), BPoint(c.left, c.top));
		std::vector<uint32_t> expected
			= expected_pixels(200, 150, c.width, c.height, c.left, c.top);
		for (uint32_t& pixel : expected) {
			if (pixel != kBackground)
				pixel |= c.alpha;
		}
		// The background of a window with alpha is what the server makes
		// of it: only the frame's pixels are compared there.
		std::vector<uint32_t> pixels = fDisplay.Pixels(window, 200, 150);
		for (size_t i = 0; i < pixels.size(); i++) {
			if (expected[i] == kBackground)
				pixels[i] = kBackground;
		}
		EXPECT_EQ(pixels, expected);
		EXPECT_FALSE(target->LastPutInPlace());
		EXPECT_EQ(target->Copies(), 1);
		fDisplay.Destroy(window);
	}

	// A bitmap made before the output has memory of its own.
	const auto early = pattern_bitmap(200, 150);
	const Window window = fDisplay.CreateWindow(200, 150, kBackground);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	Show(*target, *early);
	EXPECT_EQ(fDisplay.Pixels(window, 200, 150), expected_pixels(200, 150, 200, 150));
	EXPECT_FALSE(target->LastPutInPlace());
}


TEST_F(X11ZeroCopy, ABitmapOutlivingTheOutputKeepsItsPixels)
{
	const Window window = fDisplay.CreateWindow(200, 150, kBackground);
	auto target = OpenWindowId(window);
	ASSERT_NE(target, nullptr);
	const auto frame = pattern_bitmap(200, 150, 9);
	Show(*target, *frame);
	target.reset();

	// The server has let go; the pixels are still the bitmap's.
	const auto* bits = static_cast<const uint32*>(frame->Bits());
	EXPECT_EQ(bits[0], pattern_word(0, 0, 9));
	EXPECT_EQ(bits[200 * 150 - 1], pattern_word(199, 149, 9));
}

} // namespace
