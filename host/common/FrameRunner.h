// Drives a saver the way the platform's screen-saver runner does, through a
// FrameTarget.
#ifndef HOST_COMMON_FRAME_RUNNER_H
#define HOST_COMMON_FRAME_RUNNER_H

#include "host/common/FpsMeter.h"
#include "host/common/FrameTarget.h"

#include <Bitmap.h>
#include <Rect.h>
#include <ScreenSaver.h>

#include <BitmapPresenter.h>

#include <optional>
#include <string>

class BView;


namespace host {

class FpsMeter;

struct RunOptions
{
	// Given to SetTickSize after the factory, before StartSaver; otherwise
	// the saver's own TickSize() holds.
	std::optional<bigtime_t> delay;
	// Stop after this many Draw calls; otherwise until the target quits.
	std::optional<int64> frames;
	// Frame rate and load in the bottom-left corner of every frame.
	bool fps = false;
	// Readable when the run should stop (StopSignal::Fd()), or -1.
	int stopFd = -1;
};


enum class RunStatus {
	kFinished, // the frames asked for were drawn
	kQuit, // the target or a signal ended the run
	kError, // the target failed (the display was lost), or a frame had no memory
	kInitFailed, // InitCheck was not B_OK: the saver was not started
	kStartFailed // StartSaver was not B_OK: nothing was drawn
};

// Exit status of the program for a run's result: 0 for a run that ended as
// asked, 1 otherwise.
int exit_status(RunStatus status);


// The runner's rules for the frames of one saver in one view, for the
// saver's own run and for the settings window's preview alike:
// Draw(view, frame) once per tick, frame numbers from 0, the tick re-read
// after every tick (a negative one counts as 0). When LoopOnCount() is
// non-zero, after that many frames come LoopOffCount() idle ticks and then
// frame 0 again. When the view's size has changed since the last tick, the
// next Draw gets frame 0.
//
// Ticks follow deadlines on the monotonic clock, each one tick after the
// one before, so that the rate does not drift; a frame that took longer
// than its tick moves the next deadline to now instead of bursting.
class FrameTicker
{
public:
	// The first tick is due at `start`. Each frame drawn is counted in
	// `meter` when there is one.
	FrameTicker(
		BScreenSaver& saver, BView& view, Clock::time_point start, FpsMeter* meter = nullptr);

	// When the next tick is due.
	Clock::time_point Deadline() const { return fDeadline; }

	// The tick that is due: Draw with the next frame number, or nothing in
	// the rest between two loops; then the deadline moves on one tick. True
	// when Draw was called.
	bool Tick();
	// The next tick is due now, for a change that must be seen at once; the
	// ticks go on from there.
	void DueNow() { fDeadline = Clock::now(); }

private:
	BScreenSaver& fSaver;
	BView& fView;
	FpsMeter* fMeter;
	BRect fBounds;
	Clock::time_point fDeadline;
	int32 fFrame = 0;
	int32 fIdleTicks = 0;
};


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


// The saver's InitCheck: true on B_OK, else false with one line in `error`
// that names the status.
bool saver_is_set_up(BScreenSaver& saver, std::string& error);

// Runs the saver on the target:
//   InitCheck (stop unless B_OK); SetTickSize(delay) when given;
//   StartSaver(view, false) (stop unless B_OK); then the ticks of a
//   FrameTicker, the view resized to the target's size and its colour given
//   to the target before each, with a wait for the target's next tick after
//   each; a tick at once when the target asks for it (kDrawNow), and none
//   while it is hidden, so that the run goes on where it was when it is
//   shown again. At the end StopSaver
//   (only after a successful StartSaver).
//
// The saver is not deleted here: its owner deletes it before the image is
// unloaded. On any status but kFinished and kQuit, `error` holds one line.
RunStatus run_saver(
	BScreenSaver& saver, FrameTarget& target, const RunOptions& options, std::string& error);

} // namespace host

#endif
