// The own window's icon: the frame's centred square, averaged down to each
// size, in _NET_WM_ICON's layout.
#include <gtest/gtest.h>

#include "host/x11/WindowIcon.h"

#include <Bitmap.h>

#include <memory>
#include <vector>


namespace {

std::unique_ptr<BBitmap>
frame_of(int width, int height, const std::vector<uint32>& words)
{
	auto frame = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	auto* bits = static_cast<uint32*>(frame->Bits());
	for (size_t i = 0; i < words.size(); i++)
		bits[i] = words[i];
	return frame;
}

} // namespace


TEST(HostWindowIcon, HoldsEachSizeWithItsWidthAndHeightInOpaquePixels)
{
	const auto frame = frame_of(3, 3, std::vector<uint32>(9, 0x204060));
	const std::vector<unsigned long> icon = host::window_icon(*frame, {2, 1});
	const unsigned long pixel = 0xff204060;
	EXPECT_EQ(icon, (std::vector<unsigned long>{2, 2, pixel, pixel, pixel, pixel, 1, 1, pixel}));
}


TEST(HostWindowIcon, AveragesTheCentredSquareOfTheFrame)
{
	// Four columns: only the middle two, a square of 2x2, make the icon; the
	// mean of 0, 1, 1 and 1 rounds to 1, and of 0x10, 0x11, 0x11 and 0x10
	// (16.5) up to 0x11.
	const auto frame = frame_of(
		4, 2, {0xffffff, 0x100000, 0x110101, 0xffffff, 0xffffff, 0x110101, 0x100101, 0xffffff});
	EXPECT_EQ(host::window_icon(*frame, {1}), (std::vector<unsigned long>{1, 1, 0xff110101}));
	// Taller than wide: the middle rows.
	const auto tall = frame_of(1, 3, {0xffffff, 0x123456, 0x000000});
	EXPECT_EQ(host::window_icon(*tall, {1}), (std::vector<unsigned long>{1, 1, 0xff123456}));
}


TEST(HostWindowIcon, AFrameSmallerThanTheIconIsEnlarged)
{
	const auto frame = frame_of(2, 1, {0x0000ff, 0xff0000});
	EXPECT_EQ(host::window_icon(*frame, {2}),
		(std::vector<unsigned long>{2, 2, 0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff}));
}
