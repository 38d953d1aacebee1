// The Wayland target on the fixture's headless weston (no layer shell, no
// seat): the window's sizes, the frames it commits with what went over them
// and their damage, its three buffers, and how a wait ends.
#include <gtest/gtest.h>

#include "host/wayland/WaylandOutput.h"
#include "tests/support/wayland_socket.h"

#include <Bitmap.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

using namespace std::chrono_literals;
using host::Clock;
using host::WaitResult;
using host::WaylandOutput;
using host::WaylandPlacement;


class WaylandOutputTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fSocket = test::wayland_socket(ZZ_WESTON_SOCKET_FILE);
		ASSERT_FALSE(fSocket.empty()) << "no headless weston: " ZZ_WESTON_SOCKET_FILE;
		setenv("WAYLAND_DISPLAY", fSocket.c_str(), 1);
	}

	std::unique_ptr<WaylandOutput> Open(const WaylandPlacement& placement, std::string& error)
	{
		host::WaylandDisplayPointer display = host::WaylandDisplay::Connect(fSocket);
		if (display == nullptr) {
			error = "cannot connect to " + fSocket;
			return nullptr;
		}
		return WaylandOutput::Open(std::move(display), placement, error);
	}

	std::unique_ptr<WaylandOutput> OpenWindow(int width, int height)
	{
		WaylandPlacement placement;
		placement.size = host::FrameSize{width, height};
		std::string error;
		std::unique_ptr<WaylandOutput> output = Open(placement, error);
		EXPECT_NE(output, nullptr) << error;
		return output;
	}

	std::string fSocket;
};


// A bitmap whose pixel (x, y) is 0xXXRRGGBB = seed, x, y, each a byte.
std::unique_ptr<BBitmap>
pattern(int width, int height, uint32_t seed)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	auto* bits = static_cast<uint32_t*>(bitmap->Bits());
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++)
			bits[y * width + x] = seed << 16 | uint32_t(x & 0xff) << 8 | uint32_t(y & 0xff);
	}
	return bitmap;
}


// Waits (handling the compositor's events) until a Present commits again.
bool
present_when_free(WaylandOutput& output, const BBitmap& bitmap, BPoint where = BPoint(0, 0))
{
	const int64 before = output.FrameCounts().committed;
	std::string error;
	for (const auto guard = Clock::now() + 10s; Clock::now() < guard;) {
		output.Present(bitmap, where);
		output.Commit();
		if (output.FrameCounts().committed > before)
			return true;
		if (output.WaitForTick(Clock::now() + 20ms, -1, error) == WaitResult::kError)
			return false;
	}
	return false;
}


TEST_F(WaylandOutputTest, WindowKeepsItsSizeWhereTheCompositorLeavesIt)
{
	const auto output = OpenWindow(320, 200);
	ASSERT_NE(output, nullptr);
	EXPECT_EQ(output->Width(), 320);
	EXPECT_EQ(output->Height(), 200);
	EXPECT_EQ(output->SurfaceSize(), (host::FrameSize{320, 200}));
	EXPECT_EQ(output->Dpi(), host::kDefaultDpi);
}


TEST_F(WaylandOutputTest, FullscreenTakesTheOutputsSize)
{
	WaylandPlacement placement;
	placement.kind = WaylandPlacement::kFullscreen;
	std::string error;
	const auto output = Open(placement, error);
	ASSERT_NE(output, nullptr) << error;
	EXPECT_EQ(output->SurfaceSize(), (host::FrameSize{1920, 1080}));
	EXPECT_EQ(output->Width(), 1920);
	EXPECT_EQ(output->Height(), 1080);
}


// XRGB8888 is the bitmap's own B, G, R, X order: the buffer holds the same
// words, their X byte set, since weston's pixman renderer takes it for alpha.
TEST_F(WaylandOutputTest, CommitsTheBitmapsPixelsAsTheyAreButOpaque)
{
	const auto output = OpenWindow(37, 23);
	ASSERT_NE(output, nullptr);
	const auto frame = pattern(37, 23, 0x5a);
	output->Present(*frame, BPoint(0, 0));
	output->Commit();
	ASSERT_EQ(output->FrameCounts().committed, 1);
	const auto* bits = static_cast<const uint32_t*>(frame->Bits());
	std::vector<uint32_t> expected(bits, bits + 37 * 23);
	for (uint32_t& word : expected)
		word |= 0xff000000;
	EXPECT_EQ(
		std::vector<uint32_t>(output->LastFrame().begin(), output->LastFrame().end()), expected);
}


// A bitmap that covers only a part (a resize came in meanwhile, or a saver
// that draws a spot) leaves the rest in the view colour, black for a
// transparent one, whatever the buffer held before; opaque, as every word.
TEST_F(WaylandOutputTest, PartOfABitmapLeavesTheRestInTheViewColour)
{
	const struct
	{
		rgb_color viewColor;
		uint32_t rest;
	} cases[] = {
		{{255, 255, 255, 0}, 0},
		{{255, 0, 0, 255}, 0xff0000},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.rest);
		const auto output = OpenWindow(4, 3);
		ASSERT_NE(output, nullptr);
		const auto part = pattern(2, 2, 0x11);
		// Every buffer has held the whole frame before.
		for (int round = 0; round < host::WaylandBuffers::kCount; round++)
			ASSERT_TRUE(present_when_free(*output, *pattern(4, 3, 0xff)));
		output->SetViewColor(c.viewColor);
		ASSERT_TRUE(present_when_free(*output, *part, BPoint(1, 1)));
		const uint32_t p = 0xff110000;
		const uint32_t r = c.rest | 0xff000000;
		// clang-format off
		const std::vector<uint32_t> expected = {
			r, r,         r,         r,
			r, p | 0x000, p | 0x100, r,
			r, p | 0x001, p | 0x101, r,
		};
		// clang-format on
		EXPECT_EQ(std::vector<uint32_t>(output->LastFrame().begin(), output->LastFrame().end()),
			expected);
	}
}


// What follows the tick's frame (the -fps box) goes over it in the same
// buffer and commit; the damage is the frame's part and the box's place,
// and the whole buffer for a frame without a part.
TEST_F(WaylandOutputTest, WhatFollowsTheFrameGoesOverItInOneCommit)
{
	const auto output = OpenWindow(64, 48);
	ASSERT_NE(output, nullptr);
	const auto frame = pattern(64, 48, 0x21);
	const auto box = pattern(8, 4, 0x42);
	std::string error;
	output->Present(*frame, BPoint(0, 0));
	ASSERT_EQ(output->WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;
	EXPECT_EQ(output->LastDamage(), BRect(0, 0, 63, 47));

	output->PresentPart(*frame, BPoint(0, 0), BRect(10, 5, 19, 9));
	output->Present(*box, BPoint(0, 44));
	ASSERT_EQ(output->WaitForTick(Clock::now(), -1, error), WaitResult::kTick) << error;
	EXPECT_EQ(output->FrameCounts().committed, 2);
	EXPECT_EQ(output->LastDamage(), BRect(0, 5, 19, 47));
	const std::span<const uint32> shown = output->LastFrame();
	ASSERT_EQ(shown.size(), 64u * 48u);
	const auto* frameBits = static_cast<const uint32_t*>(frame->Bits());
	const auto* boxBits = static_cast<const uint32_t*>(box->Bits());
	for (int y = 0; y < 48; y++) {
		for (int x = 0; x < 64; x++) {
			const bool inBox = x < 8 && y >= 44;
			const uint32_t word = inBox ? boxBits[(y - 44) * 8 + x] : frameBits[y * 64 + x];
			ASSERT_EQ(shown[size_t(y) * 64 + size_t(x)], word | 0xff000000) << x << "," << y;
		}
	}
}


// A buffer is drawn into again only after its release; with all three held,
// a frame is skipped, and a release makes room again.
TEST_F(WaylandOutputTest, SkipsAFrameWhileEveryBufferIsBusy)
{
	const auto output = OpenWindow(64, 48);
	ASSERT_NE(output, nullptr);
	const auto frame = pattern(64, 48, 1);
	// No events are read between these, so no release can arrive.
	for (int index = 0; index < 5; index++) {
		output->Present(*frame, BPoint(0, 0));
		output->Commit();
	}
	EXPECT_EQ(output->FrameCounts().committed, host::WaylandBuffers::kCount);
	EXPECT_EQ(output->FrameCounts().skipped, 5 - host::WaylandBuffers::kCount);
	EXPECT_TRUE(present_when_free(*output, *frame));
}


TEST_F(WaylandOutputTest, WaitEndsAtTheDeadlineOrOnTheStopDescriptor)
{
	const auto output = OpenWindow(64, 48);
	ASSERT_NE(output, nullptr);
	std::string error;
	EXPECT_EQ(output->WaitForTick(Clock::now() + 10ms, -1, error), WaitResult::kTick);
	std::array<int, 2> pipe;
	ASSERT_EQ(::pipe(pipe.data()), 0);
	ASSERT_EQ(write(pipe[1], "x", 1), 1);
	EXPECT_EQ(output->WaitForTick(Clock::time_point::max(), pipe[0], error), WaitResult::kQuit);
	close(pipe[0]);
	close(pipe[1]);
}


TEST_F(WaylandOutputTest, LayerModesNeedALayerShell)
{
	for (const auto kind : {WaylandPlacement::kBackground, WaylandPlacement::kOverlay}) {
		WaylandPlacement placement;
		placement.kind = kind;
		std::string error;
		EXPECT_EQ(Open(placement, error), nullptr);
		const std::string option
			= kind == WaylandPlacement::kBackground ? "--background" : "--overlay";
		EXPECT_EQ(error,
			"the Wayland compositor on " + fSocket
				+ " has no layer shell (zwlr_layer_shell_v1), which " + option + " needs");
	}
}

} // namespace
