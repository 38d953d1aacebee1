// The pixel formats of the X visuals, without a server: channel values
// scaled to a mask's width, the mean grey and its nearest colormap grey, and
// pixels laid out in an image's bytes.
#include <gtest/gtest.h>

#include "host/x11/X11PixelFormat.h"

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
