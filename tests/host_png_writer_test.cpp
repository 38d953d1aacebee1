// The PNG files of a headless run: 8-bit RGB that reads back exactly, written
// at the fastest compression, and one line for a path that cannot be written.
#include <gtest/gtest.h>

#include "host/headless/PngWriter.h"
#include "tests/support/host_png.h"
#include "tests/support/test_files.h"

#include <Bitmap.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
