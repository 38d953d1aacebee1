// The headless target: a frame smaller than the target goes into a black
// frame of the target's size, where it was placed, and a part that follows a
// frame in its tick goes over it in the same file; the report of an --output
// run.
#include <gtest/gtest.h>

#include "host/headless/HeadlessTarget.h"
#include "tests/support/host_png.h"

#include <Bitmap.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
	// A frame is written once it is complete: at the latest when the run ends.
	ASSERT_TRUE(target->FinishRun(error)) << error;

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


TEST(HostHeadlessTarget, APartThatFollowsAFrameInItsTickGoesIntoThatFramesFile)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "parts";
	std::string error;
	auto target = host::HeadlessTarget::Open({5, 4}, folder.string(), error);
	ASSERT_NE(target, nullptr) << error;
	BBitmap frame(BRect(0, 0, 4, 3), B_RGB32);
	BBitmap part(BRect(0, 0, 1, 1), B_RGB32);
	std::fill_n(static_cast<uint32*>(part.Bits()), 4, 0x123456u);
	// Two ticks: a frame with a part over it (as -fps gives them), then a
	// frame alone, and a part past the bottom-left corner again.
	for (const uint32 colour : {0x111111u, 0x222222u}) {
		std::fill_n(static_cast<uint32*>(frame.Bits()), 20, colour);
		target->Present(frame, BPoint(0, 0));
		if (colour == 0x111111u)
			target->Present(part, BPoint(-1, 3));
		ASSERT_EQ(target->WaitForTick(host::Clock::now(), -1, error), host::WaitResult::kTick)
			<< error;
	}
	ASSERT_TRUE(target->FinishRun(error)) << error;
	EXPECT_EQ(target->FramesPresented(), 2);
	EXPECT_FALSE(fs::exists(folder / "frame-0002.png"));

	test::PngImage first;
	test::PngImage second;
	ASSERT_TRUE(test::read_png(folder / "frame-0000.png", first, error)) << error;
	ASSERT_TRUE(test::read_png(folder / "frame-0001.png", second, error)) << error;
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 5; x++) {
			EXPECT_EQ(first.At(x, y), x == 0 && y == 3 ? 0x123456u : 0x111111u) << x << "," << y;
			EXPECT_EQ(second.At(x, y), 0x222222u) << x << "," << y;
		}
	}
}


TEST(HostHeadlessTarget, AFrameOfWhichAPartChangedIsWrittenWhole)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "changed";
	std::string error;
	auto target = host::HeadlessTarget::Open({5, 4}, folder.string(), error);
	ASSERT_NE(target, nullptr) << error;
	BBitmap frame(BRect(0, 0, 4, 3), B_RGB32);
	std::fill_n(static_cast<uint32*>(frame.Bits()), 20, 0x333333u);
	// Each file is the whole bitmap, not only what its part names.
	target->PresentPart(frame, BPoint(0, 0), BRect(1, 1, 2, 2));
	ASSERT_TRUE(target->FinishRun(error)) << error;

	test::PngImage image;
	ASSERT_TRUE(test::read_png(folder / "frame-0000.png", image, error)) << error;
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 5; x++)
			EXPECT_EQ(image.At(x, y), 0x333333u) << x << "," << y;
	}
}


TEST(HostHeadlessTarget, AFrameWithoutPixelsIsAFailureAndNoFile)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "empty";
	std::string error;
	auto target = host::HeadlessTarget::Open({5, 4}, folder.string(), error);
	ASSERT_NE(target, nullptr) << error;
	// A frame too large for the memory: its bitmap has no pixels.
	const BBitmap empty(BRect(0, 0, 99999, 99999), B_RGB32);
	ASSERT_FALSE(empty.IsValid());
	target->Present(empty, BPoint(0, 0));
	EXPECT_EQ(target->WaitForTick(host::Clock::now(), -1, error), host::WaitResult::kError);
	EXPECT_EQ(error,
		"cannot write " + (folder / "frame-0000.png").string() + ": the picture has no pixels");
	EXPECT_FALSE(fs::exists(folder / "frame-0000.png"));
}


TEST(HostHeadlessTarget, ReportsTheFramesWrittenAndTheOlderFramesLeftInTheFolder)
{
	const struct
	{
		const char* name;
		std::vector<std::string> before; // files in the folder before the run
		int frames;
		const char* written;
		int left; // older frame-*.png files not overwritten
	} cases[] = {
		{"fresh", {}, 3, "wrote 3 frames to FOLDER (frame-0000.png to frame-0002.png)", 0},
		{"one", {}, 1, "wrote 1 frame to FOLDER (frame-0000.png)", 0},
		{"none", {"frame-0000.png"}, 0, "wrote no frames to FOLDER", 1},
		{"overwritten", {"frame-0000.png", "frame-0001.png"}, 2,
			"wrote 2 frames to FOLDER (frame-0000.png to frame-0001.png)", 0},
		// Only frame-*.png counts, and only a name that this run did not
		// write: a longer run's, an unpadded one, any other.
		{"longer",
			{"frame-0000.png", "frame-0001.png", "frame-0002.png", "frame-1.png", "frame-x.png",
				"frame-0000.png.txt", "other.png", ".frame-0005.png.tmp"},
			1, "wrote 1 frame to FOLDER (frame-0000.png)", 4},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path folder = fs::path(std::getenv("HOME")) / "report" / c.name;
		fs::create_directories(folder);
		for (const std::string& name : c.before)
			std::ofstream(folder / name) << "old";
		std::string error;
		auto target = host::HeadlessTarget::Open({2, 2}, folder.string(), error);
		ASSERT_NE(target, nullptr) << error;
		BBitmap frame(BRect(0, 0, 1, 1), B_RGB32);
		for (int i = 0; i < c.frames; i++)
			target->Present(frame, BPoint(0, 0));
		ASSERT_EQ(target->Failure(), "");

		std::string written = c.written;
		written.replace(written.find("FOLDER"), 6, folder.string());
		EXPECT_EQ(target->WrittenText(), written);
		const std::string left = target->LeftOverText();
		if (c.left == 0)
			EXPECT_EQ(left, "");
		else {
			EXPECT_EQ(left,
				"warning: " + folder.string() + " still holds " + std::to_string(c.left)
					+ " older frame-*.png " + (c.left == 1 ? "file" : "files")
					+ " that this run did not overwrite");
		}
	}
}
