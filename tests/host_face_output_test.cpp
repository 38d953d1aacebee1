// The real saver module through the host, headless: the files of a run and
// what the pictures show.
#include <gtest/gtest.h>

#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <png.h>

namespace fs = std::filesystem;


namespace {

} // namespace


TEST(HostFaceOutput, WritesExactlyTheFramesAskedForWithTheFaceInTheMiddle)
{
	const fs::path folder = test::home_path("face");
	// The module installed beside the program, as a user runs it.
	const test::ProcessResult result
		= test::run_host({"--output", folder.string(), "--size", "320x240", "--frames", "3"});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");

	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	ASSERT_EQ(
		names, (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png"}));

	for (const std::string& name : names) {
		test::PngImage image;
		std::string error;
		ASSERT_TRUE(test::read_png(folder / name, image, error)) << error;
		EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_RGB);
		ASSERT_EQ(image.width, 320);
		ASSERT_EQ(image.height, 240);
		// The relief covers less than the screen's height: the corners stay
		// black.
		for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}})
			EXPECT_EQ(image.At(x, y), 0u) << name << " " << x << "," << y;
		// The middle is the face, flat-shaded: lit, in more than one shade.
		std::set<uint32_t> shades;
		for (int y = 100; y < 140; y++) {
			for (int x = 140; x < 180; x++) {
				EXPECT_NE(image.At(x, y), 0u) << name << " " << x << "," << y;
				shades.insert(image.At(x, y));
			}
		}
		EXPECT_GT(shades.size(), 1u) << name;
	}
}
