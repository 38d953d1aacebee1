// The figures that -fps shows: frames per second, and the share of the tick
// spent drawing.
#ifndef HOST_FPS_METER_H
#define HOST_FPS_METER_H

#include "host/FrameTarget.h"

#include <SupportDefs.h>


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

}	// namespace host

#endif
