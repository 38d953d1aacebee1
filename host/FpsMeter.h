// The figures that -fps shows, frames per second and the share of the tick
// spent drawing, and their drawing over the frames.
#ifndef HOST_FPS_METER_H
#define HOST_FPS_METER_H

#include "host/FrameTarget.h"

#include <Bitmap.h>
#include <SupportDefs.h>
#include <View.h>

#include <memory>


namespace host {

// Both figures are taken over periods of about a second; until the first
// period is over, over the frames so far.
class FpsMeter
{
public:
	explicit FpsMeter(Clock::time_point start) : fStart(start) {}

	// A frame that took `busy` to draw, at `now`, in a tick of `tick`. A
	// frame drawn back to back with the next (a tick of 0, or a frame longer
	// than its tick) spends all its time drawing.
	void FrameDrawn(Clock::time_point now, Clock::duration busy, Clock::duration tick);

	double Fps() const { return fFps; }
	// In percent, 0 to 100.
	double Load() const { return fLoad; }

private:
	Clock::time_point fStart;
	int64 fFrames = 0;
	Clock::duration fBusy = Clock::duration::zero();
	Clock::duration fTicks = Clock::duration::zero();
	double fFps = 0;
	double fLoad = 0;
};


// The frames that -fps shows: the saver's picture with the figures in the
// bottom-left corner, as XScreenSaver hacks show them ("FPS: N.N" and, under
// it, "Load: N.N%"), on a dark plate that keeps them readable. The text is
// 12 pixels high at 96 DPI, in proportion at other DPIs.
class FpsOverlay
{
public:
	explicit FpsOverlay(double dpi = kDefaultDpi);

	// The picture at `where` in a black frame of width x height, the figures
	// of `meter` over it. The frame is made again only when the size changes.
	const BBitmap& Compose(
		const BBitmap& picture, BPoint where, int width, int height, const FpsMeter& meter);

private:
	void _Prepare(int width, int height);
	void _DrawFigures(const FpsMeter& meter);

	// The text's size and the plate's margin around it, in pixels.
	float fFontSize;
	float fMargin;
	std::unique_ptr<BBitmap> fFrame;
	// Declared after the bitmap, so that it is destroyed (and detaches
	// itself) before the bitmap goes.
	std::unique_ptr<BView> fView;
};

} // namespace host

#endif
