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


// Where the host view's DrawBitmap goes: the saver's bitmap straight to the
// target, whole or as the part that changed, and with the frame rate, the box
// with the figures over it as a second Present of the frame.
class HostPresenter : public BitmapPresenter
{
public:
	HostPresenter(FrameTarget& target, const FpsMeter* meter) : fTarget(target), fMeter(meter)
	{
		if (meter != nullptr)
			fOverlay.emplace(target.Dpi());
	}

	void Present(const BBitmap& bitmap, BPoint where) override { _Frame(bitmap, where, nullptr); }

	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override
	{
		_Frame(bitmap, where, &part);
	}

	// The first frame that could not be made, as one line; empty when every
	// frame so far had its pixels.
	const std::string& Failure() const { return fFailure; }

private:
	// The frame, whole or the part of it that changed, then the box.
	void _Frame(const BBitmap& bitmap, BPoint where, const BRect* part)
	{
		// A bitmap without pixels is a frame the memory left could not
		// hold: no target could show it, and the run ends saying so.
		if (!_HasPixels(bitmap))
			return;
		if (!fOverlay) {
			_Show(bitmap, where, part);
			return;
		}
		// The box is made from the frame before the frame goes: where the
		// last box was and this one is not, the target shows the old box
		// until the frame is drawn there again.
		const FpsOverlay::Box box = fOverlay->Compose(bitmap, where, fTarget.Height(), *fMeter);
		const BRect boxArea = pixel_area(box.bitmap, box.where);
		const BRect under = fLastBox & pixel_area(bitmap, where);
		BRect widened;
		if (part != nullptr && under.IsValid() && !boxArea.Contains(under)) {
			widened = *part | under.OffsetByCopy(-where.x, -where.y);
			part = &widened;
		}
		_Show(bitmap, where, part);
		fLastBox = boxArea;
		if (_HasPixels(box.bitmap))
			fTarget.Present(box.bitmap, box.where);
	}

	void _Show(const BBitmap& bitmap, BPoint where, const BRect* part)
	{
		if (part != nullptr)
			fTarget.PresentPart(bitmap, where, *part);
		else
			fTarget.Present(bitmap, where);
	}

	bool _HasPixels(const BBitmap& bitmap)
	{
		if (bitmap.IsValid())
			return true;
		if (fFailure.empty())
			fFailure = frame_memory_text(bitmap.Bounds());
		return false;
	}

	FrameTarget& fTarget;
	const FpsMeter* fMeter;
	std::optional<FpsOverlay> fOverlay;
	// Where the last box went on the target; none before the first.
	BRect fLastBox;
	std::string fFailure;
};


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
