// A long run of the real module through the host's own parts, for the leak
// checkers: LeakSanitizer in the sanitizer build, and valgrind through
// scripts/check-valgrind. 2,000 frames through the frame runner, a new size
// (and so a new frame 0) every 100 frames, and the settings panel opened and
// closed 20 times on the view tree of the host's settings window; then the
// saver is deleted and the image unloaded, as the host does at its end.
#include <gtest/gtest.h>

#include "host/common/ConfigPanel.h"
#include "host/common/FrameRunner.h"
#include "host/posix/ModuleImage.h"

#include <Bitmap.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <Slider.h>
#include <View.h>

#include <BitmapPrivate.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>


using BPrivate::BitmapPrivate;


namespace {

constexpr int kFrames = 2000;
constexpr int kFramesPerSize = 100;

// Small, so that the run stays short under valgrind.
constexpr struct
{
	int width;
	int height;
} kSizes[] = {{64, 48}, {96, 72}, {160, 120}, {80, 60}, {128, 96}, {65, 49}, {100, 100}};


// Every BSlider in the tree below `view`.
void
find_sliders(BView* view, std::vector<BSlider*>& sliders)
{
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		if (auto* slider = dynamic_cast<BSlider*>(child))
			sliders.push_back(slider);
		find_sliders(child, sliders);
	}
}


// Takes every frame at once. After each hundredth frame it takes the next
// size and opens the settings panel, which stays open for the new frame 0
// (so that the first frame reads the panel's slider) and closes after it.
class CyclingTarget : public host::FrameTarget
{
public:
	explicit CyclingTarget(BScreenSaver& saver) : fSaver(saver) { _OpenPanel(); }

	int Width() const override { return kSizes[fSize].width; }
	int Height() const override { return kSizes[fSize].height; }

	void Present(const BBitmap& bitmap, BPoint where) override
	{
		fPresented++;
		if (BitmapPrivate::PixelWidth(bitmap) != Width()
			|| BitmapPrivate::PixelHeight(bitmap) != Height() || where != BPoint(0, 0))
			fMismatches++;
	}

	host::WaitResult WaitForTick(host::Clock::time_point, int, std::string&) override
	{
		fWaits++;
		if (fWaits % kFramesPerSize == 1)
			_ClosePanel();
		if (fWaits % kFramesPerSize == 0) {
			fSize = (fSize + 1) % std::size(kSizes);
			_OpenPanel();
		}
		return host::WaitResult::kTick;
	}

	bool FinishRun(std::string&) override { return true; }

	void Finish() { _ClosePanel(); }

	int Presented() const { return fPresented; }
	int Mismatches() const { return fMismatches; }
	int PanelsOpened() const { return fOpened; }
	// The detail that the latest panel's slider was moved to, or 0 when the
	// panel has no slider.
	int LastDetail() const { return fLastDetail; }

private:
	void _OpenPanel()
	{
		fPanel.emplace(fSaver);
		fOpened++;
		fPanel->Draw();
		std::vector<BSlider*> sliders;
		find_sliders(fPanel->PanelView(), sliders);
		if (!sliders.empty()) {
			// Details 1 to 3 in turn, so that the meshes differ.
			fLastDetail = 1 + fOpened % 3;
			sliders.back()->SetValue(fLastDetail);
			fPanel->Draw();
		}
	}

	void _ClosePanel()
	{
		if (!fPanel)
			return;
		fPanel->Close();
		// Deletes every view, the module's widgets included.
		fPanel.reset();
	}

	BScreenSaver& fSaver;
	size_t fSize = 0;
	int fWaits = 0;
	int fPresented = 0;
	int fMismatches = 0;
	int fOpened = 0;
	int fLastDetail = 0;
	std::optional<host::ConfigPanel> fPanel;
};

} // namespace


TEST(HostLeak, ManyFramesSizesAndPanelsThenEverythingIsReleased)
{
	std::string error;
	std::unique_ptr<host::ModuleImage> image
		= host::ModuleImage::Load(ZZ_BINARY_DIR "/lib/zidozizivaz/ZIDoziziZivaz", error);
	ASSERT_NE(image, nullptr) << error;

	BMessage settings;
	settings.AddInt8("detail", 2);
	std::unique_ptr<BScreenSaver> saver(image->Factory()(&settings, host::kModuleImageId));
	ASSERT_NE(saver, nullptr);

	{
		CyclingTarget target(*saver);
		host::RunOptions options;
		options.delay = 0;
		options.frames = kFrames;
		const host::RunStatus status = host::run_saver(*saver, target, options, error);
		target.Finish();
		EXPECT_EQ(status, host::RunStatus::kFinished) << error;
		EXPECT_EQ(target.Presented(), kFrames);
		// Every frame had the size of the target it was drawn for.
		EXPECT_EQ(target.Mismatches(), 0);
		EXPECT_EQ(target.PanelsOpened(), kFrames / kFramesPerSize);

		// The latest slider position reached the saver when its panel closed.
		if (target.LastDetail() != 0) {
			BMessage state;
			EXPECT_EQ(saver->SaveState(&state), B_OK);
			int8 detail = 0;
			EXPECT_EQ(state.FindInt8("detail", &detail), B_OK);
			EXPECT_EQ(detail, target.LastDetail());
		}
	}

	// As the host ends: the saver first, the image last.
	saver.reset();
	image.reset();
}
