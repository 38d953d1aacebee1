#include "host/common/FrameRunner.h"

#include "host/common/FpsMeter.h"
#include "host/common/StatusName.h"

#include <Bitmap.h>
#include <View.h>

#include <BitmapPresenter.h>
#include <ViewPrivate.h>

#include <algorithm>
#include <climits>
#include <optional>


using BPrivate::ViewPrivate;


namespace host {

namespace {

// A saver's tick beyond a day is taken as a day: the deadline sums stay far
// from overflow.
constexpr bigtime_t kMaxTick = 24LL * 60 * 60 * 1000000;


BRect
bounds_for(int width, int height)
{
	return BRect(0, 0, float(width - 1), float(height - 1));
}


Clock::duration
tick_duration(const BScreenSaver& saver)
{
	const bigtime_t tick = std::clamp<bigtime_t>(saver.TickSize(), 0, kMaxTick);
	return std::chrono::microseconds(tick);
}

} // namespace


FrameTicker::FrameTicker(
	BScreenSaver& saver, BView& view, Clock::time_point start, FpsMeter* meter) :
	fSaver(saver),
	fView(view),
	fMeter(meter),
	fBounds(view.Bounds()),
	fDeadline(start)
{
}


bool
FrameTicker::Tick()
{
	if (fView.Bounds() != fBounds) {
		fBounds = fView.Bounds();
		fFrame = 0;
		fIdleTicks = 0;
	}

	bool drawn = false;
	const int32 onCount = fSaver.LoopOnCount();
	if (onCount > 0 && fFrame >= onCount) {
		// The rest between two loops; then the loop starts again.
		if (fIdleTicks < fSaver.LoopOffCount())
			fIdleTicks++;
		else {
			fFrame = 0;
			fIdleTicks = 0;
		}
	}
	if (onCount <= 0 || fFrame < onCount) {
		const Clock::time_point start = Clock::now();
		fSaver.Draw(&fView, fFrame);
		if (fMeter != nullptr) {
			const Clock::time_point end = Clock::now();
			fMeter->FrameDrawn(end, end - start, tick_duration(fSaver));
		}
		// Frame 0 would start the run over: after the largest frame
		// number the count goes on from 1.
		fFrame = fFrame == INT32_MAX ? 1 : fFrame + 1;
		drawn = true;
	}
	fDeadline = std::max(fDeadline + tick_duration(fSaver), Clock::now());
	return drawn;
}


int
exit_status(RunStatus status)
{
	return status == RunStatus::kFinished || status == RunStatus::kQuit ? 0 : 1;
}


bool
saver_is_set_up(BScreenSaver& saver, std::string& error)
{
	const status_t status = saver.InitCheck();
	if (status != B_OK)
		error = "the saver could not be set up (InitCheck returned " + status_name(status) + ")";
	return status == B_OK;
}


RunStatus
run_saver(BScreenSaver& saver, FrameTarget& target, const RunOptions& options, std::string& error)
{
	if (!saver_is_set_up(saver, error))
		return RunStatus::kInitFailed;
	if (options.delay)
		saver.SetTickSize(*options.delay);

	int width = target.Width();
	int height = target.Height();
	BView view(bounds_for(width, height), "zidozizivaz", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	const Clock::time_point start = Clock::now();
	FpsMeter meter(start);
	HostPresenter presenter(target, options.fps ? &meter : nullptr);
	ViewPrivate::SetPresenter(view, &presenter);

	if (const status_t status = saver.StartSaver(&view, false); status != B_OK) {
		error = "the saver declined to run (StartSaver returned " + status_name(status) + ")";
		return RunStatus::kStartFailed;
	}

	RunStatus result = RunStatus::kFinished;
	FrameTicker ticker(saver, view, start, options.fps ? &meter : nullptr);
	int64 drawn = 0;
	bool hidden = false;
	while (!options.frames || drawn < *options.frames) {
		if (!hidden) {
			if (target.Width() != width || target.Height() != height) {
				width = target.Width();
				height = target.Height();
				view.ResizeTo(float(width - 1), float(height - 1));
			}
			// Before every frame: the saver may set it at any time.
			target.SetViewColor(view.ViewColor());
			if (ticker.Tick()) {
				drawn++;
				if (!presenter.Failure().empty()) {
					error = presenter.Failure();
					result = RunStatus::kError;
					break;
				}
				if (options.frames && drawn == *options.frames)
					break;
			}
		}

		// No ticks while nobody sees the target: it blocks until it is shown.
		const WaitResult waited = target.WaitForTick(
			hidden ? Clock::time_point::max() : ticker.Deadline(), options.stopFd, error);
		if (waited == WaitResult::kQuit) {
			result = RunStatus::kQuit;
			break;
		}
		if (waited == WaitResult::kError) {
			result = RunStatus::kError;
			break;
		}
		hidden = waited == WaitResult::kHidden;
		if (waited == WaitResult::kDrawNow)
			ticker.DueNow();
	}
	if (result == RunStatus::kFinished && !target.FinishRun(error))
		result = RunStatus::kError;
	saver.StopSaver();
	return result;
}

} // namespace host
