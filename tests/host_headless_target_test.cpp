// The headless target: a frame smaller than the target goes into a black
// frame of the target's size, where it was placed.
#include <gtest/gtest.h>

#include "host/HeadlessTarget.h"
#include "tests/support/host_png.h"

#include <Bitmap.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;


TEST(HostHeadlessTarget, PartOfAFrameIsPlacedInABlackFrameOfTheTargetsSize)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "partial";
	std::string error;
	auto target = host::HeadlessTarget::Open({5, 4}, folder.string(), error);
	ASSERT_NE(target, nullptr) << error;
	BBitmap small(BRect(0, 0, 1, 1), B_RGB32);
	std::fill_n(static_cast<uint32*>(small.Bits()), 4, 0x123456u);
	target->Present(small, BPoint(2, 1));
	EXPECT_EQ(target->Failure(), "");

	test::PngImage image;
	ASSERT_TRUE(test::read_png(folder / "frame-0000.png", image, error)) << error;
	ASSERT_EQ(image.width, 5);
	ASSERT_EQ(image.height, 4);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 5; x++) {
			const bool inside = x >= 2 && x <= 3 && y >= 1 && y <= 2;
			EXPECT_EQ(image.At(x, y), inside ? 0x123456u : 0u) << x << "," << y;
		}
	}
}
