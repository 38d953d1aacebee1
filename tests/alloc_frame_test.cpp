// Heap use of a steady-state frame. Frame 0 builds the buffer, the mesh and
// its exponentials, and takes the room for the frames the buffer keeps;
// after it, neither a frame of the saver, which fills its triangles itself
// and keeps the first frame of each amplitude, nor the host's headless loop
// allocates anything.
//
// Replaces the global operator new, so it stays out of the sanitizer build.
#include <gtest/gtest.h>

#include "host/common/FrameRunner.h"
#include "host/headless/HeadlessTarget.h"
#include "saver/ZIDoziziZivaz.h"
#include "tests/support/CountingNew.h"

#include <Message.h>
#include <Rect.h>
#include <ScreenSaver.h>
#include <View.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<BScreenSaver>
make_saver(int8 detail)
{
	BMessage settings;
	settings.AddInt8("detail", detail);
	return std::unique_ptr<BScreenSaver>(instantiate_screen_saver(&settings, 0));
}


TEST(AllocFrame, SaverFrameAllocatesNothing)
{
	for (int8 detail : {1, 5}) {
		std::unique_ptr<BScreenSaver> saver = make_saver(detail);
		BView view(BRect(0, 0, 319, 239), "host", 0, 0);
		ASSERT_EQ(saver->StartSaver(&view, false), B_OK);
		saver->Draw(&view, 0);
		// Beyond a full rise and fall, turns included: frames drawn and
		// kept, and frames written from what was kept.
		for (int32 frame = 1; frame <= 45; frame++) {
			const size_t allocations = counting_new::Allocations();
			const size_t deallocations = counting_new::Deallocations();
			saver->Draw(&view, frame);
			// Read before an assertion's message can allocate.
			const size_t made = counting_new::Allocations() - allocations;
			const size_t released = counting_new::Deallocations() - deallocations;
			EXPECT_EQ(made, 0u) << "detail " << int(detail) << ", frame " << frame;
			EXPECT_EQ(released, 0u) << "detail " << int(detail) << ", frame " << frame;
		}
		saver->StopSaver();
	}
}


// Allocations of a whole headless run of `frames` frames, the run's own
// set-up and frame 0 included.
size_t
headless_run_allocations(int64 frames)
{
	std::unique_ptr<BScreenSaver> saver = make_saver(5);
	host::HeadlessTarget target(host::FrameSize{320, 240});
	host::RunOptions options;
	options.delay = 0;
	options.frames = frames;
	std::string error;
	const size_t before = counting_new::Allocations();
	EXPECT_EQ(host::run_saver(*saver, target, options, error), host::RunStatus::kFinished) << error;
	const size_t used = counting_new::Allocations() - before;
	EXPECT_EQ(target.FramesPresented(), frames);
	return used;
}


TEST(AllocFrame, HeadlessLoopAddsNothingPerFrame)
{
	const size_t shortRun = headless_run_allocations(5);
	const size_t longRun = headless_run_allocations(45);
	EXPECT_EQ(longRun, shortRun);
}

} // namespace
