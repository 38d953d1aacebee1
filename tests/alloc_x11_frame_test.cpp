// Heap use of the host's X11 loop: after frame 0, a frame shown in a window
// allocates nothing, whether the frame is put from its own pixels, through
// the image's shared memory or over the connection, and with the frame rate
// drawn on it.
//
// Replaces the global operator new, so it stays out of the sanitizer build.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/common/FrameRunner.h"
#include "host/x11/X11Output.h"
#include "saver/ZIDoziziZivaz.h"
#include "tests/support/CountingNew.h"
#include "tests/support/x11_display_fixture.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <memory>
#include <string>

namespace {

struct LoopCase
{
	const char* name;
	bool sharedMemory;
	bool fps;
	// Every frame put from the bitmap's own pixels, none copied.
	bool inPlace;
};


class AllocX11Frame : public X11DisplayFixture, public testing::WithParamInterface<LoopCase>
{
protected:
	// Allocations of a whole run of `frames` frames in a window of the
	// test's, the run's own set-up and frame 0 included.
	size_t RunAllocations(int64 frames)
	{
		const Window window = fDisplay.CreateWindow(160, 120);
		host::X11Placement placement;
		placement.kind = host::X11Placement::kWindowId;
		placement.windowId = window;
		placement.display.sharedMemory = GetParam().sharedMemory;
		std::string error;
		std::unique_ptr<host::X11Output> target = host::X11Output::Open(placement, error);
		EXPECT_NE(target, nullptr) << error;
		if (target == nullptr)
			return 0;

		BMessage settings;
		settings.AddInt8("detail", 5);
		std::unique_ptr<BScreenSaver> saver(instantiate_screen_saver(&settings, 0));
		host::RunOptions options;
		options.delay = 0;
		options.frames = frames;
		options.fps = GetParam().fps;

		const size_t before = counting_new::Allocations();
		EXPECT_EQ(host::run_saver(*saver, *target, options, error), host::RunStatus::kFinished)
			<< error;
		const size_t used = counting_new::Allocations() - before;
		// The image is attached with the first frame.
		EXPECT_EQ(target->UsesSharedMemory(), GetParam().sharedMemory);
		if (GetParam().inPlace) {
			EXPECT_EQ(target->Copies(), 0);
		}
		target.reset();
		fDisplay.Destroy(window);
		return used;
	}
};


TEST_P(AllocX11Frame, LoopAddsNothingPerFrame)
{
	// The font engine fills its process-wide caches on the first text.
	RunAllocations(1);
	const size_t shortRun = RunAllocations(5);
	const size_t longRun = RunAllocations(45);
	// The 40 extra frames allocate nothing.
	EXPECT_EQ(longRun, shortRun);
}


INSTANTIATE_TEST_SUITE_P(Presentations, AllocX11Frame,
	testing::Values(LoopCase{"SharedMemory", true, false, true},
		LoopCase{"PutImage", false, false, false},
		LoopCase{"SharedMemoryWithFps", true, true, false}),
	[](const testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

} // namespace
