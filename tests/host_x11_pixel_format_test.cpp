// The pixel formats of the X visuals, without a server: channel values
// scaled to a mask's width, the mean grey and its nearest colormap grey, and
// pixels laid out in an image's bytes.
#include <gtest/gtest.h>

#include "host/x11/X11PixelFormat.h"

#include <cstdlib>
#include <string>
#include <vector>


namespace {

using host::X11Grey;
using host::X11PixelFormat;


TEST(HostX11PixelFormat, ScalesAChannelValueToTheNearestOfItsBits)
{
	struct Case
	{
		uint32 value;
		int bits;
		uint32 scaled;
	};
	const Case cases[] = {
		{0, 5, 0},
		{255, 5, 31},
		{4, 5, 0},
		{5, 5, 1},
		{128, 5, 16},
		{200, 6, 49},
		{1, 10, 4},
		{128, 10, 514},
		{255, 10, 1023},
		{128, 16, 32896},
		{255, 16, 65535},
	};
	for (const Case& c : cases)
		EXPECT_EQ(host::scale_channel(c.value, c.bits), c.scaled) << c.value << " " << c.bits;
	// Eight bits keep the value: the 24- and 32-bit frames stay as they are.
	for (uint32 value = 0; value < 256; value++)
		EXPECT_EQ(host::scale_channel(value, 8), value);
}


TEST(HostX11PixelFormat, TakesTheMeanChannelRoundedToTheNearest)
{
	EXPECT_EQ(host::mean_channel(0x000000), 0u);
	EXPECT_EQ(host::mean_channel(0x010000), 0u);
	EXPECT_EQ(host::mean_channel(0x000101), 1u);
	EXPECT_EQ(host::mean_channel(0xff8041), 149u);
	EXPECT_EQ(host::mean_channel(0xffffff), 255u);
	EXPECT_EQ(host::mean_channel(0xff7f7f7f), 127u);
}


TEST(HostX11PixelFormat, PutsEachChannelIntoItsMask)
{
	struct Case
	{
		unsigned long red, green, blue;
		int depth;
		bool usable;
		X11PixelFormat::Kind kind;
		// The word 0xff8041.
		uint32 pixel;
	};
	const Case cases[] = {
		{0xff0000, 0xff00, 0xff, 24, true, X11PixelFormat::kCopy, 0xff8041},
		{0xff0000, 0xff00, 0xff, 32, true, X11PixelFormat::kOpaque, 0xffff8041},
		{0xff000000, 0xff0000, 0xff00, 32, true, X11PixelFormat::kConvert, 0xff8041ff},
		{0xff, 0xff00, 0xff0000, 24, true, X11PixelFormat::kConvert, 0x4180ff},
		{0xf800, 0x7e0, 0x1f, 16, true, X11PixelFormat::kConvert, 0xfc08},
		{0x7c00, 0x3e0, 0x1f, 15, true, X11PixelFormat::kConvert, 0x7e08},
		{0x3ff00000, 0xffc00, 0x3ff, 30, true, X11PixelFormat::kConvert, 0x3ff80905},
		{0x3ff, 0xffc00, 0x3ff00000, 30, true, X11PixelFormat::kConvert, 0x10580bff},
		{0x7, 0x38, 0xc0, 8, true, X11PixelFormat::kConvert, 0x67},
		// Masks beyond the depth, overlapping, with a gap, missing, wider
		// than 16 bits.
		{0x3ff00000, 0xffc00, 0x3ff, 24, false, X11PixelFormat::kCopy, 0},
		{0xff0000, 0xff0100, 0xff, 24, false, X11PixelFormat::kCopy, 0},
		{0xf0f000, 0xff00, 0xff, 24, false, X11PixelFormat::kCopy, 0},
		{0, 0xff00, 0xff, 24, false, X11PixelFormat::kCopy, 0},
		{0x1ffff, 0x3fe0000, 0xfc000000, 32, false, X11PixelFormat::kCopy, 0},
	};
	for (const Case& c : cases) {
		const auto format = host::mask_pixel_format(c.red, c.green, c.blue, c.depth);
		ASSERT_EQ(format.has_value(), c.usable) << std::hex << c.red << " " << c.green;
		if (format) {
			EXPECT_EQ(format->kind, c.kind) << std::hex << c.red;
			EXPECT_EQ(format->Pixel(0xff8041), c.pixel) << std::hex << c.red;
			// A row gives what each word gives.
			const uint32 words[3] = {0xff8041, 0x000000, 0xffffff};
			uint32 pixels[3] = {};
			format->ConvertRow(words, pixels, 3);
			for (int i = 0; i < 3; i++)
				EXPECT_EQ(pixels[i], format->Pixel(words[i])) << std::hex << c.red;
		}
	}
}


TEST(HostX11PixelFormat, KeepsGreysNeutralWhereTheChannelsDifferInWidth)
{
	struct Case
	{
		unsigned long red, green, blue;
		int depth;
		uint32 word;
		uint32 pixel;
	};
	const Case cases[] = {
		// 5-6-5: green's level follows red's and blue's 13 (26.42 of 63)
		// where its own rounding (25) would tint the grey.
		{0xf800, 0x7e0, 0x1f, 16, 0x676767, 13u << 11 | 26u << 5 | 13},
		// Its own 31 is 16/1953 off neutral, 30 is 15/1953: 30.
		{0xf800, 0x7e0, 0x1f, 16, 0x7f7f7f, 15u << 11 | 30u << 5 | 15},
		// Where its own rounding is the nearest, it stays.
		{0xf800, 0x7e0, 0x1f, 16, 0x6b6b6b, 13u << 11 | 26u << 5 | 13},
		{0xf800, 0x7e0, 0x1f, 16, 0x000000, 0x0000},
		{0xf800, 0x7e0, 0x1f, 16, 0xffffff, 0xffff},
		// Red the wide one, in the low bits.
		{0x3f, 0x7c0, 0xf800, 16, 0x7f7f7f, 15u << 11 | 15u << 6 | 30},
		// A colour next to the grey keeps every channel's own rounding.
		{0xf800, 0x7e0, 0x1f, 16, 0x676768, 13u << 11 | 25u << 5 | 13},
		// Channels of one width are equal anyway.
		{0x7c00, 0x3e0, 0x1f, 15, 0x7f7f7f, 15u << 10 | 15u << 5 | 15},
		{0x3ff00000, 0xffc00, 0x3ff, 30, 0x808080, 514u << 20 | 514u << 10 | 514},
	};
	for (const Case& c : cases) {
		const auto format = host::mask_pixel_format(c.red, c.green, c.blue, c.depth);
		ASSERT_TRUE(format.has_value());
		EXPECT_EQ(format->Pixel(c.word), c.pixel) << std::hex << c.word << " " << c.green;
	}

	// Every 5-6-5 grey: red and blue equal, green the 6-bit level nearest
	// to them.
	const auto format = host::mask_pixel_format(0xf800, 0x7e0, 0x1f, 16);
	for (uint32 value = 0; value < 256; value++) {
		uint32 pixel = 0;
		const uint32 word = value * 0x010101;
		format->ConvertRow(&word, &pixel, 1);
		const int red = int(pixel >> 11);
		const int green = int(pixel >> 5 & 0x3f);
		EXPECT_EQ(red, int(host::scale_channel(value, 5))) << value;
		EXPECT_EQ(int(pixel & 0x1f), red) << value;
		for (int other = 0; other < 64; other++)
			EXPECT_LE(std::abs(green * 31 - red * 63), std::abs(other * 31 - red * 63)) << value;
	}
}


TEST(HostX11PixelFormat, ShowsEachMeanAsTheNearestGreyByItsActualValue)
{
	// Black, white and a middle grey, in no order; pixels not their values.
	const std::vector<X11Grey> greys = {{9, 65535}, {5, 0}, {7, 0x8080}};
	const X11PixelFormat format = host::grey_pixel_format(greys);
	struct Case
	{
		uint32 word;
		uint32 pixel;
	};
	const Case cases[] = {
		{0x000000, 5},
		{0xffffff, 9},
		{0x808080, 7},
		// 64 * 257 lies halfway between black and the middle grey: the
		// darker one.
		{0x404040, 5},
		{0x414141, 7},
		{0xc0c0c0, 9},
		// The mean of a colour: (255 + 1) / 3 = 85.
		{0xff0000, 7},
		{0x0000ff, 7},
		{0x400000, 5},
	};
	for (const Case& c : cases)
		EXPECT_EQ(format.Pixel(c.word), c.pixel) << std::hex << c.word;
}


TEST(HostX11PixelFormat, ShowsAColourWhereItIsNearerThanTheMeanGrey)
{
	const std::vector<X11Grey> greys = {{5, 0}, {7, 0x8080}, {9, 65535}};
	const std::vector<host::X11Colour> colours = {{3, 0x28c828}, {4, 0x0000ff}};
	const X11PixelFormat format = host::grey_pixel_format(greys, colours);
	struct Case
	{
		uint32 word;
		uint32 pixel;
	};
	const Case cases[] = {
		{0x28c828, 3},
		{0x0000ff, 4},
		// Blue over the window's grey: nearer to blue than to the mean grey
		// (107) where it covers most of the pixel, else the grey.
		{0x3030e0, 4},
		{0x6c6cec, 7},
		// A grey is always its grey; a colour far from both, its mean's.
		{0x808080, 7},
		{0xffffff, 9},
		{0xff0000, 7},
	};
	for (const Case& c : cases)
		EXPECT_EQ(format.Pixel(c.word), c.pixel) << std::hex << c.word;
	// Without colours, the mean's grey.
	EXPECT_EQ(host::grey_pixel_format(greys).Pixel(0x0000ff), 7u);
}


TEST(HostX11PixelFormat, LaysPixelsOutInTheImagesBitsAndByteOrder)
{
	struct Case
	{
		int bitsPerPixel;
		int byteOrder;
		std::vector<uint8> bytes;
	};
	const Case cases[] = {
		{32, LSBFirst, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
		{32, MSBFirst, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
		{24, LSBFirst, {0x44, 0x33, 0x22, 0x88, 0x77, 0x66}},
		{24, MSBFirst, {0x22, 0x33, 0x44, 0x66, 0x77, 0x88}},
		{16, LSBFirst, {0x44, 0x33, 0x88, 0x77}},
		{16, MSBFirst, {0x33, 0x44, 0x77, 0x88}},
		{8, LSBFirst, {0x44, 0x88}},
		{8, MSBFirst, {0x44, 0x88}},
	};
	const uint32 pixels[2] = {0x11223344, 0x55667788};
	for (const Case& c : cases) {
		// One byte more than the pixels take: it must stay as it was.
		std::vector<char> out(c.bytes.size() + 1, char(0x5a));
		host::store_pixels(pixels, 2, c.bitsPerPixel, c.byteOrder, out.data());
		std::vector<uint8> written(out.begin(), out.end() - 1);
		EXPECT_EQ(written, c.bytes) << c.bitsPerPixel << " " << c.byteOrder;
		EXPECT_EQ(out.back(), char(0x5a));
	}
}

} // namespace
