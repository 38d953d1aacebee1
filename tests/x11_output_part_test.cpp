// Frames of which only a part changed: the X11 output puts that part where
// the window shows the rest already, and the whole frame where it may not.
// Read back from the server, through each way to it: in place from the
// bitmap's segment, converted into a shared image (with alpha, and to 16 bits
// on a server of the test's own), and without MIT-SHM.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/x11/X11Output.h"
#include "host/x11/X11PixelFormat.h"
#include "tests/support/x11_output_support.h"
#include "tests/support/x11_private_server.h"
#include "tests/support/x11_test_display.h"

#include <Bitmap.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>


namespace {

using host::Clock;
using host::WaitResult;
using namespace std::chrono_literals;

constexpr int kWidth = 200;
constexpr int kHeight = 150;


// Every pixel differs from its neighbours in all channels; each seed makes
// another frame.
uint32
pattern_word(int x, int y, int seed)
{
	return (uint32((x * 3 + seed * 40) & 0xff) << 16) | (uint32((y * 5 + seed * 70) & 0xff) << 8)
		| uint32(((x ^ y) + seed * 20) & 0xff);
}


struct Path
{
	const char* name;
	// The shared server's (0), or a server of the test's own of this depth.
	int depth;
	// A window of the 32-bit visual, whose alpha the pixels are given.
	bool alpha;
	bool sharedMemory;
	bool inPlace;
};

constexpr Path kPaths[] = {
	{"in place", 0, false, true, true},
	{"converted into a shared image", 0, true, true, false},
	{"converted to 16 bits", 16, false, true, false},
	{"without MIT-SHM", 0, false, false, false},
};


// One path's window, its output and the saver's bitmap, and what the window
// should show: the bitmap's words of each put.
class Screen
{
public:
	Screen(X11TestDisplay& display, const Path& path) : fDisplay(display), fPath(path)
	{
		fWindow = path.alpha ? display.CreateWindowOfVisual(kWidth, kHeight, 32, TrueColor)
							 : display.CreateWindow(kWidth, kHeight);
		if (fWindow == 0)
			return;
		fTarget = test::open_window_id(fWindow, path.sharedMemory, display.Name());
		if (fTarget == nullptr)
			return;
		// After the output, so that its pixels can be a segment of it.
		_NewBitmap(kWidth, kHeight);
		XWindowAttributes attributes;
		XGetWindowAttributes(display.Get(), fWindow, &attributes);
		std::string error;
		EXPECT_TRUE(host::x11_pixel_format(
			display.Get(), attributes.visual, attributes.depth, fFormat, error))
			<< error;
	}

	~Screen()
	{
		if (fWindow != 0)
			fDisplay.Destroy(fWindow);
	}

	// No window where the server has no such visual.
	bool HasWindow() const { return fWindow != 0; }
	bool IsOpen() const { return fTarget != nullptr; }
	host::X11Output& Target() { return *fTarget; }
	Window XWindow() const { return fWindow; }

	// Draws frame `seed` into all of the bitmap, yet names only `part` as
	// changed: the window shows which pixels were put.
	void Frame(int seed, BRect part, bool whole = false)
	{
		_Draw(seed);
		fTarget->PresentPart(*fBitmap, BPoint(0, 0), part);
		_Shown(whole ? BRect(0, 0, fWidth - 1, fHeight - 1) : part);
	}

	// A frame whose pixels outside `part` are the last one's, as a saver
	// draws them: the window shows the whole bitmap.
	void TrueFrame(int seed, BRect part)
	{
		_Draw(seed, part);
		fTarget->PresentPart(*fBitmap, BPoint(0, 0), part);
		_Shown(BRect(0, 0, fWidth - 1, fHeight - 1));
	}

	// The -fps box over the frame of this tick, at `where`.
	void Box(int seed, int width, int height, BPoint where)
	{
		BBitmap box(BRect(0, 0, width - 1, height - 1), B_RGB32);
		auto* bits = static_cast<uint32*>(box.Bits());
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				bits[y * width + x] = pattern_word(x, y, seed);
				fShown[size_t((int(where.y) + y) * fWidth + int(where.x) + x)]
					= pattern_word(x, y, seed);
			}
		}
		fTarget->Present(box, where);
	}

	// Lets the output handle what came from the server so far.
	void Handle()
	{
		std::string error;
		EXPECT_TRUE(fTarget->FinishRun(error)) << error;
	}

	// Ends the tick as the runner does, once the server has drawn it.
	void EndTick()
	{
		XSync(fTarget->XDisplay(), False);
		std::string error;
		EXPECT_EQ(fTarget->WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;
		EXPECT_EQ(fTarget->LastPutInPlace(), fPath.inPlace);
	}

	// The window's pixel values, and those it should have.
	std::vector<uint32_t> Pixels() { return fDisplay.Pixels(fWindow, fWidth, fHeight); }
	std::vector<uint32_t> Expected() const
	{
		std::vector<uint32_t> pixels;
		for (const uint32 word : fShown)
			pixels.push_back(fFormat.Pixel(word));
		return pixels;
	}

	// Another bitmap of the same size, as the next frame's.
	void SwapBitmap() { _NewBitmap(fWidth, fHeight); }

	// The window and, once the output has seen it, the bitmap take the new
	// size.
	void Resize(int width, int height)
	{
		fDisplay.Resize(fWindow, width, height);
		const auto guard = Clock::now() + 30s;
		while ((fTarget->Width() != width || fTarget->Height() != height) && Clock::now() < guard) {
			std::string error;
			const WaitResult result = fTarget->WaitForTick(Clock::now() + 10ms, -1, error);
			ASSERT_TRUE(result == WaitResult::kTick || result == WaitResult::kDrawNow) << error;
		}
		ASSERT_EQ(fTarget->Width(), width);
		_NewBitmap(width, height);
	}

private:
	void _NewBitmap(int width, int height)
	{
		fBitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
		fWidth = width;
		fHeight = height;
		fShown.assign(size_t(width * height), 0);
		_Draw(0);
	}

	void _Draw(int seed, BRect area = BRect(0, 0, 1e6f, 1e6f))
	{
		auto* bits = static_cast<uint32*>(fBitmap->Bits());
		for (int y = 0; y < fHeight; y++) {
			for (int x = 0; x < fWidth; x++) {
				if (area.Contains(BPoint(x, y)))
					bits[y * fWidth + x] = pattern_word(x, y, seed);
			}
		}
	}

	void _Shown(BRect area)
	{
		const auto* bits = static_cast<const uint32*>(fBitmap->Bits());
		for (int y = int(area.top); y <= int(area.bottom); y++) {
			for (int x = int(area.left); x <= int(area.right); x++)
				fShown[size_t(y * fWidth + x)] = bits[y * fWidth + x];
		}
	}

	X11TestDisplay& fDisplay;
	const Path& fPath;
	Window fWindow = 0;
	std::unique_ptr<BBitmap> fBitmap;
	std::unique_ptr<host::X11Output> fTarget;
	host::X11PixelFormat fFormat;
	int fWidth = 0;
	int fHeight = 0;
	std::vector<uint32> fShown;
};


class X11OutputPart : public testing::Test
{
protected:
	// Runs `test` on a window of each path.
	void ForEachPath(const std::function<void(X11TestDisplay&, Screen&)>& test)
	{
		for (const Path& path : kPaths) {
			SCOPED_TRACE(path.name);
			X11TestDisplay* display = _Display(path.depth);
			if (display == nullptr)
				return;
			Screen screen(*display, path);
			if (!screen.HasWindow())
				continue;
			ASSERT_TRUE(screen.IsOpen());
			test(*display, screen);
		}
	}

	void SetUp() override
	{
		if (x11_test_display_name().empty())
			GTEST_SKIP() << "no X server (ZZ_DISPLAY_FILE)";
	}

private:
	X11TestDisplay* _Display(int depth)
	{
		std::unique_ptr<X11TestDisplay>& display = fDisplays[depth == 0 ? 0 : 1];
		if (display == nullptr) {
			if (depth == 0)
				display = std::make_unique<X11TestDisplay>(x11_test_display_name());
			else {
				// The shared server's depth is 24.
				fServer = std::make_unique<X11PrivateServer>(
					std::vector<std::string>{"-screen", "0", "320x240x" + std::to_string(depth)});
				EXPECT_NE(fServer->Name(), "") << "Xvfb did not start";
				display = std::make_unique<X11TestDisplay>(fServer->Name());
			}
		}
		EXPECT_TRUE(display->IsOpen()) << display->Name();
		return display->IsOpen() ? display.get() : nullptr;
	}

	std::unique_ptr<X11PrivateServer> fServer;
	std::unique_ptr<X11TestDisplay> fDisplays[2];
};


TEST_F(X11OutputPart, PutsOnlyTheChangedPartOnceTheWindowShowsTheFrame)
{
	ForEachPath([](X11TestDisplay&, Screen& screen) {
		// The first put to a window is whole, whatever the part.
		screen.Frame(1, BRect(10, 10, 19, 19), true);
		screen.EndTick();
		EXPECT_EQ(screen.Pixels(), screen.Expected());
		// Then only each part, wherever it goes, up to the edges and down to
		// one pixel.
		const BRect parts[] = {BRect(30, 20, 99, 59), BRect(150, 100, 199, 149),
			BRect(0, 140, 199, 149), BRect(0, 0, 0, 149), BRect(77, 33, 77, 33)};
		int seed = 2;
		for (const BRect& part : parts) {
			screen.Frame(seed++, part);
			screen.EndTick();
			ASSERT_EQ(screen.Pixels(), screen.Expected()) << "frame " << seed - 1;
		}
	});
}


TEST_F(X11OutputPart, AFrameThatChangesInPartsShowsAsTheBitmap)
{
	ForEachPath([](X11TestDisplay&, Screen& screen) {
		screen.Frame(1, BRect(0, 0, kWidth - 1, kHeight - 1));
		screen.EndTick();
		for (int seed = 2; seed < 8; seed++) {
			const float left = float(seed * 23 % 170);
			const float top = float(seed * 37 % 120);
			screen.TrueFrame(seed, BRect(left, top, left + 29, top + 29));
			screen.EndTick();
			ASSERT_EQ(screen.Pixels(), screen.Expected()) << "frame " << seed;
		}
	});
}


TEST_F(X11OutputPart, PutsTheWholeFrameWhereTheWindowMayNotShowIt)
{
	const struct
	{
		const char* name;
		std::function<void(X11TestDisplay&, Screen&)> change;
		// The frames drawn as a saver draws them (only the part changed)
		// and the window to show the bitmap, for a change after which the
		// server may keep what the window showed: it does for a window of
		// the 32-bit visual, which it composes off screen.
		bool trueFrames = false;
	} cases[] = {
		{"an exposure",
			[](X11TestDisplay& display, Screen& screen) {
				XClearArea(display.Get(), screen.XWindow(), 0, 0, 0, 0, True);
				XSync(display.Get(), False);
			}},
		{"a window mapped over it and gone",
			[](X11TestDisplay& display, Screen&) {
				display.Destroy(display.CreateWindow(60, 40, 0x123456));
			},
			true},
		{"unmapped and mapped again",
			[](X11TestDisplay& display, Screen& screen) {
				std::string error;
				XUnmapWindow(display.Get(), screen.XWindow());
				XSync(display.Get(), False);
				EXPECT_EQ(
					screen.Target().WaitForTick(Clock::now(), -1, error), WaitResult::kHidden);
				XMapWindow(display.Get(), screen.XWindow());
				XSync(display.Get(), False);
				EXPECT_EQ(screen.Target().WaitForTick(Clock::now() + 30s, -1, error),
					WaitResult::kDrawNow);
			}},
		{"another bitmap", [](X11TestDisplay&, Screen& screen) { screen.SwapBitmap(); }},
		{"a new size",
			[](X11TestDisplay&, Screen& screen) { screen.Resize(kWidth - 20, kHeight - 10); }},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		ForEachPath([&c](X11TestDisplay& display, Screen& screen) {
			const auto frame = [&](int seed, BRect part, bool whole) {
				if (c.trueFrames)
					screen.TrueFrame(seed, part);
				else
					screen.Frame(seed, part, whole);
			};
			frame(1, BRect(0, 0, 9, 9), true);
			screen.EndTick();
			frame(2, BRect(20, 20, 29, 29), false);
			screen.EndTick();
			c.change(display, screen);
			screen.Handle();
			// The next frame goes whole, whatever its part; the one after it
			// in part again.
			frame(3, BRect(40, 40, 49, 49), true);
			screen.EndTick();
			EXPECT_EQ(screen.Pixels(), screen.Expected());
			frame(4, BRect(60, 60, 69, 69), false);
			screen.EndTick();
			EXPECT_EQ(screen.Pixels(), screen.Expected());
		});
	}
}


TEST_F(X11OutputPart, TheFpsBoxGoesOverAFramePutInPartAndThePartGoesOverTheLastBox)
{
	ForEachPath([](X11TestDisplay&, Screen& screen) {
		screen.TrueFrame(1, BRect(0, 0, kWidth - 1, kHeight - 1));
		screen.Box(9, 60, 30, BPoint(0, kHeight - 30));
		screen.EndTick();
		EXPECT_EQ(screen.Pixels(), screen.Expected());
		// A part far from the box, and the box again.
		screen.TrueFrame(2, BRect(120, 10, 159, 39));
		screen.Box(8, 60, 30, BPoint(0, kHeight - 30));
		screen.EndTick();
		EXPECT_EQ(screen.Pixels(), screen.Expected());
		// A smaller box, the frame's part over the last one as the runner
		// widens it; then none.
		screen.TrueFrame(3, BRect(0, 10, 159, kHeight - 1));
		screen.Box(7, 40, 20, BPoint(0, kHeight - 20));
		screen.EndTick();
		EXPECT_EQ(screen.Pixels(), screen.Expected());
		screen.TrueFrame(4, BRect(0, kHeight - 20, 39, kHeight - 1));
		screen.EndTick();
		EXPECT_EQ(screen.Pixels(), screen.Expected());
	});
}

} // namespace
