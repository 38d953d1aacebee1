// The PNG files of a headless run: 8-bit RGB that reads back exactly, written
// at the fastest compression, and one line for a path that cannot be written.
#include <gtest/gtest.h>

#include "host/headless/PngWriter.h"
#include "tests/support/host_png.h"
#include "tests/support/test_files.h"

#include <Bitmap.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <png.h>
#include <sys/stat.h>

namespace fs = std::filesystem;


TEST(HostPngWriter, WritesEightBitRgbThatReadsBackExactly)
{
	BBitmap bitmap(BRect(0, 0, 6, 2), B_RGB32);
	uint32* pixels = static_cast<uint32*>(bitmap.Bits());
	for (int i = 0; i < 7 * 3; i++)
		pixels[i] = uint32(i * 0x0b0d07) & 0xffffff;
	const fs::path path = fs::path(std::getenv("HOME")) / "picture.png";
	std::string error;
	ASSERT_TRUE(host::write_png(path, bitmap, error)) << error;

	// Renamed into place: no temporary file beside it, and the mode of a
	// file made with 0666.
	EXPECT_EQ(test::folder_entries(path.parent_path()), std::vector<std::string>{"picture.png"});
	const mode_t mask = umask(0);
	umask(mask);
	EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666 & ~mask));

	test::PngImage image;
	ASSERT_TRUE(test::read_png(path, image, error)) << error;
	EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_RGB);
	EXPECT_EQ(image.bitDepth, 8);
	ASSERT_EQ(image.width, 7);
	ASSERT_EQ(image.height, 3);
	for (int i = 0; i < 7 * 3; i++)
		EXPECT_EQ(image.pixels[i], pixels[i]) << i;

	// The zlib stream of the first data chunk: deflate, compressed (its
	// first block is not a stored one) at the fastest level (FLEVEL 0,
	// which levels 0 and 1 write).
	const std::string bytes = test::read_file(path);
	const size_t data = bytes.find("IDAT");
	ASSERT_NE(data, std::string::npos);
	EXPECT_EQ(uint8_t(bytes[data + 4]) & 0x0f, 8);
	EXPECT_EQ(uint8_t(bytes[data + 5]) >> 6, 0);
	EXPECT_NE((uint8_t(bytes[data + 6]) >> 1) & 3, 0);
}


// Pictures of flat colour, as the frames are, and of noise, whose rows run
// into several coded blocks and checksum blocks, read back exactly; a row
// width that is no multiple of four pixels takes the filter's last pixels
// one by one.
TEST(HostPngWriter, LargePicturesReadBackExactly)
{
	std::mt19937 random(5);
	const struct
	{
		const char* name;
		int width;
		int height;
		uint32 (*pixel)(std::mt19937& random, int x, int y);
	} cases[] = {
		{"black", 641, 101, [](std::mt19937&, int, int) { return uint32(0); }},
		{"bands", 1023, 333,
			[](std::mt19937&, int x, int y) { return uint32((x / 37 + y / 11) % 5 * 0x333333); }},
		{"noise", 517, 211,
			[](std::mt19937& random, int, int) { return uint32(random()) & 0xffffff; }},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BBitmap bitmap(BRect(0, 0, c.width - 1, c.height - 1), B_RGB32);
		uint32* pixels = static_cast<uint32*>(bitmap.Bits());
		for (int y = 0; y < c.height; y++) {
			for (int x = 0; x < c.width; x++)
				pixels[y * c.width + x] = c.pixel(random, x, y);
		}
		const fs::path path = fs::path(std::getenv("HOME")) / (std::string(c.name) + ".png");
		std::string error;
		ASSERT_TRUE(host::write_png(path, bitmap, error)) << error;
		test::PngImage image;
		ASSERT_TRUE(test::read_png(path, image, error)) << error;
		ASSERT_EQ(image.width, c.width);
		ASSERT_EQ(image.height, c.height);
		EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), pixels));
	}
}


TEST(HostPngWriter, UnwritablePathGivesOneLine)
{
	BBitmap bitmap(BRect(0, 0, 3, 3), B_RGB32);
	const fs::path blocker = fs::path(std::getenv("HOME")) / "blocker";
	std::ofstream(blocker) << "file";
	std::string error;
	EXPECT_FALSE(host::write_png((blocker / "x.png").string(), bitmap, error));
	EXPECT_NE(error.find("x.png"), std::string::npos) << error;

	// A folder in the picture's place stays as it is, and nothing is left
	// beside it.
	const fs::path folder = fs::path(std::getenv("HOME")) / "taken";
	fs::create_directories(folder / "picture.png");
	EXPECT_FALSE(host::write_png((folder / "picture.png").string(), bitmap, error));
	EXPECT_EQ(
		error, "cannot write " + (folder / "picture.png").string() + ": it is not a plain file");
	EXPECT_EQ(test::folder_entries(folder), std::vector<std::string>{"picture.png"});

	BBitmap empty(BRect(0, 0, -1, -1), B_RGB32);
	const fs::path nothing = fs::path(std::getenv("HOME")) / "empty.png";
	EXPECT_FALSE(host::write_png(nothing.string(), empty, error));
}
