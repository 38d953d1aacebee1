// The module's frames as the Windows build draws them, against the Linux
// host's headless frames of the same size and detail: every detail over a
// full cycle, pixel for pixel, so that no C library's last bit (mingw's exp,
// sin and cos against glibc's) reaches a frame unseen.
#include <gtest/gtest.h>

#include "host/common/FrameRunner.h"
#include "host/common/FrameTarget.h"
#include "tests/windows/support/png_frames.h"

#include <Bitmap.h>
#include <Message.h>
#include <ScreenSaver.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>


namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 72;
constexpr int kCycle = 40;


// Every tick's picture, composed from its Presents over the view colour, as
// the headless host makes it.
class FrameCollector : public host::FrameTarget
{
public:
	int Width() const override { return kWidth; }
	int Height() const override { return kHeight; }
	void SetViewColor(rgb_color color) override
	{
		const rgb_color backdrop = host::backdrop_color(color);
		fBackdrop = uint32_t(backdrop.red) << 16 | uint32_t(backdrop.green) << 8 | backdrop.blue;
	}

	void Present(const BBitmap& bitmap, BPoint where) override
	{
		if (!fInFrame) {
			fFrames.push_back(
				{kWidth, kHeight, std::vector<uint32_t>(kWidth * kHeight, fBackdrop)});
			fInFrame = true;
		}
		test::Frame& frame = fFrames.back();
		const auto* bits = static_cast<const uint32_t*>(bitmap.Bits());
		const int columns = bitmap.BytesPerRow() / 4;
		const int rows = bitmap.BitsLength() / std::max(bitmap.BytesPerRow(), 1);
		for (int y = 0; y < rows; y++) {
			for (int x = 0; x < columns; x++) {
				const int toX = x + int(where.x);
				const int toY = y + int(where.y);
				if (toX >= 0 && toX < kWidth && toY >= 0 && toY < kHeight)
					frame.words[size_t(toY) * kWidth + toX]
						= bits[size_t(y) * columns + x] & 0xffffff;
			}
		}
	}

	host::WaitResult WaitForTick(host::Clock::time_point, int, std::string&) override
	{
		fInFrame = false;
		return host::WaitResult::kTick;
	}

	bool FinishRun(std::string&) override { return true; }

	const std::vector<test::Frame>& Frames() const { return fFrames; }

private:
	std::vector<test::Frame> fFrames;
	uint32_t fBackdrop = 0;
	bool fInFrame = false;
};


class WindowsFrames : public testing::TestWithParam<int>
{
};

} // namespace


// One detail per process: the module's amplitude lasts for the process, and
// each headless run started from a fresh one.
TEST_P(WindowsFrames, EqualTheHeadlessFramesOverAFullCycle)
{
	const int detail = GetParam();
	const std::vector<test::Frame> expected
		= test::read_headless_frames(test::headless_run(kWidth, kHeight, detail, kCycle), kCycle);
	ASSERT_EQ(expected.size(), size_t(kCycle));

	BMessage settings;
	settings.AddInt8("detail", int8(detail));
	std::unique_ptr<BScreenSaver> saver(instantiate_screen_saver(&settings, 1));
	FrameCollector target;
	host::RunOptions options;
	options.frames = kCycle;
	std::string error;
	ASSERT_EQ(host::run_saver(*saver, target, options, error), host::RunStatus::kFinished) << error;
	ASSERT_EQ(target.Frames().size(), size_t(kCycle));
	int differing = 0;
	for (int frame = 0; frame < kCycle; frame++) {
		const std::string difference
			= test::first_difference(target.Frames()[frame], expected[frame]);
		if (!difference.empty()) {
			differing++;
			ADD_FAILURE() << "detail " << detail << ", frame " << frame << ": " << difference;
		}
	}
	EXPECT_EQ(differing, 0);
}


INSTANTIATE_TEST_SUITE_P(Details, WindowsFrames, testing::Range(1, 11));
