// The preview's pictures: the saver's window inside a parent of this
// process, run as the .scr's /p runs it. Wine shows no drawing of another
// process's child window, so windows_scr_test.cpp tests the .scr's own child
// there and this its pictures: the headless frames of the parent's size,
// then of its new size, until the parent goes.
#include <gtest/gtest.h>

#include "host/common/FrameRunner.h"
#include "host/windows/ScreenSaverWindow.h"
#include "tests/windows/support/png_frames.h"
#include "tests/windows/support/preview_parent.h"
#include "tests/windows/support/screen_capture.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>


namespace {

constexpr int kFrames = 80;


// The preview as the runner sees it; before each wait, what the parent's
// client area shows is compared with the headless frames of its size, and
// the parent is resized, then destroyed, as the settings' dialog may.
class WatchedPreview : public host::FrameTarget
{
public:
	WatchedPreview(host::ScreenSaverWindow& preview, test::PreviewParent& parent) :
		fPreview(preview),
		fParent(parent),
		fSmall(test::read_headless_frames(test::headless_run(160, 120, 5, kFrames), kFrames)),
		fLarger(test::read_headless_frames(test::headless_run(200, 150, 5, kFrames), kFrames))
	{
	}

	int Width() const override { return fPreview.Width(); }
	int Height() const override { return fPreview.Height(); }
	void SetViewColor(rgb_color color) override { fPreview.SetViewColor(color); }
	void Present(const BBitmap& bitmap, BPoint where) override { fPreview.Present(bitmap, where); }
	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override
	{
		fPreview.PresentPart(bitmap, where, part);
	}
	bool FinishRun(std::string& error) override { return fPreview.FinishRun(error); }

	host::WaitResult WaitForTick(
		host::Clock::time_point deadline, int stopFd, std::string& error) override
	{
		if (fParent.Window() != nullptr) {
			const std::vector<test::Frame>& frames = Width() == 160 ? fSmall : fLarger;
			const POINT origin = fParent.Origin();
			const test::Frame shown = test::capture_screen(origin.x, origin.y, Width(), Height());
			const auto found = std::find(frames.begin(), frames.end(), shown);
			if (found != frames.end())
				(Width() == 160 ? fSmallSeen : fLargerSeen).insert(int(found - frames.begin()));
		}
		// The frames at either size, then the parent gone.
		fTicks++;
		if (fTicks == 30)
			fParent.Resize(200, 150);
		if (fTicks == 60)
			fParent.Destroy();
		return fPreview.WaitForTick(deadline, stopFd, error);
	}

	const std::set<int>& SmallSeen() const { return fSmallSeen; }
	const std::set<int>& LargerSeen() const { return fLargerSeen; }

private:
	host::ScreenSaverWindow& fPreview;
	test::PreviewParent& fParent;
	std::vector<test::Frame> fSmall;
	std::vector<test::Frame> fLarger;
	std::set<int> fSmallSeen;
	std::set<int> fLargerSeen;
	int fTicks = 0;
};

} // namespace


TEST(WindowsPreview, ShowsTheHeadlessFramesOfItsParentsSizeFollowsItAndEndsWithIt)
{
	test::PreviewParent parent(160, 120);
	host::WindowPlacement placement;
	placement.kind = host::WindowPlacement::kPreview;
	placement.parent = parent.Window();
	std::string error;
	const std::unique_ptr<host::ScreenSaverWindow> preview
		= host::ScreenSaverWindow::Open(placement, error);
	ASSERT_NE(preview, nullptr) << error;
	EXPECT_EQ(preview->Width(), 160);
	EXPECT_EQ(preview->Height(), 120);
	WatchedPreview watched(*preview, parent);

	BMessage settings;
	std::unique_ptr<BScreenSaver> saver(instantiate_screen_saver(&settings, 1));
	host::RunOptions options;
	// A guard against a preview that does not end with its parent.
	options.frames = 200;
	EXPECT_EQ(host::run_saver(*saver, watched, options, error), host::RunStatus::kQuit) << error;
	// Most ticks show their frame by the next wait, from the first ones on;
	// the count starts again with the new size, 30 ticks in.
	ASSERT_GE(watched.SmallSeen().size(), 10u);
	ASSERT_GE(watched.LargerSeen().size(), 10u);
	EXPECT_LT(*watched.SmallSeen().begin(), 5);
	EXPECT_LT(*watched.LargerSeen().begin(), 5);
}
