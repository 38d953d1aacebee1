// Where the frame runner's frames go: a window, the root window, a window
// handed over by XScreenSaver, PNG files, or nowhere.
#ifndef HOST_COMMON_FRAME_TARGET_H
#define HOST_COMMON_FRAME_TARGET_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include <chrono>
#include <string>

class BBitmap;


namespace host {

// The runner's clock: CLOCK_MONOTONIC, so that tick deadlines do not move
// when the wall clock is set.
using Clock = std::chrono::steady_clock;


// The dots per inch of a target without a display to ask, as the toolkits
// take it.
inline constexpr double kDefaultDpi = 96;


// What happened while the target waited for the next tick.
enum class WaitResult {
	// The deadline was reached: draw the next frame. A size change that
	// arrived meanwhile shows in Width() and Height(); the runner compares
	// them before every frame and starts again at frame 0 when they differ.
	kTick,
	// Draw the next frame now, without waiting for the deadline, and tick
	// on from it: the size changed (the runner starts again at frame 0), or
	// the target can be seen again after kHidden.
	kDrawNow,
	// Nobody can see the target (it is unmapped, iconified or covered):
	// nothing is drawn until it can be seen again. The runner waits again
	// with no deadline (Clock::time_point::max()), and the target blocks
	// then until it is shown (kDrawNow) or the run ends.
	kHidden,
	// The run ends as asked: the window was closed, Escape or q was pressed,
	// the target window was destroyed (exit status 0), or the stop
	// descriptor became readable (SIGINT, SIGTERM, SIGHUP: the host then ends
	// by that signal).
	kQuit,
	// The run cannot go on, exit status 1; the error text says why in one
	// line (for example the display that was lost).
	kError
};


// The interface between the frame runner and an output.
//
// The runner, once per tick:
//   1. reads Width() and Height() and, if they changed, restarts at frame 0
//      with a view of the new size; gives the view's colour to
//      SetViewColor;
//   2. calls the saver's Draw; each DrawBitmap of the host's view arrives as
//      one Present (the saver hands over a finished frame in one piece), or
//      as one PresentPart when the saver names the part that changed; with
//      -fps, the box of the figures follows it as a second Present, a small
//      bitmap over the frame's bottom-left corner;
//   3. calls WaitForTick with the next tick's deadline, or with none while
//      the target is hidden.
//
// All calls come from the one thread that runs the saver.
class FrameTarget
{
public:
	virtual ~FrameTarget() = default;

	// The current size in pixels, both at least 1. The host's view for the
	// next frame has bounds (0, 0, Width() - 1, Height() - 1).
	virtual int Width() const = 0;
	virtual int Height() const = 0;
	// The dots per inch that text on the target is sized by; kDefaultDpi
	// where there is no display to ask (headless).
	virtual double Dpi() const { return kDefaultDpi; }

	// The colour of the host's view (BView::ViewColor), before every frame:
	// what shows where no frame has drawn, as the platform's app_server fills
	// an exposed view with it. A window is filled with it around the first
	// frame, the first of a new size and where it was exposed, and not at all
	// while it is transparent (alpha 0, the view's default); a target that
	// makes every frame's picture anew puts backdrop_color around each frame.
	virtual void SetViewColor(rgb_color color) { (void)color; }

	// A finished frame, or a part of one, with its top-left corner at `where`
	// in the target's pixels. The bitmap is only borrowed for the call: a
	// target that must show it again later (exposure) keeps its own copy, or
	// reads the bitmap's pixels only until the next WaitForTick returns
	// (X11Output, whose server reads them until then: nothing draws into
	// them before).
	// The bitmap may be larger or smaller than the target (a resize that
	// arrived after the frame was started): the target shows the part that
	// overlaps. Present never fails loudly; a target whose output broke
	// reports it from the next WaitForTick.
	virtual void Present(const BBitmap& bitmap, BPoint where) = 0;
	// The same frame, of which only `part` (whole pixels of the bitmap, in
	// its own coordinates, within it) differs from what the target shows of
	// the bitmap's last Present, the -fps box over it included: a target
	// that keeps what it shows may draw only that. By default the whole
	// bitmap, for targets that compose whole frames.
	virtual void PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
	{
		(void)part;
		Present(bitmap, where);
	}

	// Waits until `deadline` (on Clock) while handling the target's events,
	// and returns early for everything but kTick.
	//
	// `stopFd` is a descriptor that becomes readable when the run is asked to
	// stop (SIGINT, SIGTERM, SIGHUP: see StopSignal.h), or -1 for none. A target
	// that blocks includes it in the same poll()/ppoll() as its own
	// descriptors (for X11 the connection number), so that a signal ends the
	// wait at once and no signal is lost between a check and the wait. When
	// it is readable, WaitForTick returns kQuit without reading it.
	//
	// Headless targets do not wait: they look at `stopFd` without blocking
	// and return kTick at once, even before the deadline.
	//
	// On kError `error` holds one line (without a newline) naming the fault.
	virtual WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) = 0;

	// Called once when the run ends after its last frame, with no
	// WaitForTick after it: false, with one line in `error`, when the output
	// of a frame failed in a way that no WaitForTick has reported yet.
	virtual bool FinishRun(std::string& error) = 0;

	// What a run that ended as asked says at its end, after FinishRun: a
	// warning for standard error and a result for standard output, one line
	// each, empty for none (the files a headless run wrote).
	struct EndText
	{
		std::string warning;
		std::string result;
	};
	virtual EndText EndOfRunText() const { return {}; }
};


// The one line that every target gives for a frame whose bitmap, of these
// bounds, could not be allocated: "frame of 16384x16384 needs 1024 MiB: out
// of memory" (its bytes rounded up to whole MiB).
std::string frame_memory_text(const BRect& bounds);

// What a target that makes every frame's picture anew shows where the frame
// does not reach: the view colour, black where that is transparent.
constexpr rgb_color
backdrop_color(rgb_color viewColor)
{
	return viewColor.alpha != 0 ? viewColor : rgb_color{0, 0, 0, 255};
}

// The whole pixels that a bitmap covers with its top-left corner at `where`
// (whole coordinates).
BRect pixel_area(const BBitmap& bitmap, BPoint where = BPoint(0, 0));

} // namespace host

#endif
