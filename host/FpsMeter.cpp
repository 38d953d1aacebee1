#include "host/FpsMeter.h"

#include <algorithm>


namespace host {

namespace {

constexpr std::chrono::seconds kFpsPeriod{1};

}	// namespace


void
FpsMeter::FrameDrawn(Clock::time_point now, Clock::duration busy, Clock::duration tick)
{
	fFrames++;
	fBusy += busy;
	// The tick itself, not the time between frames: a run that never waits
	// (headless) would otherwise always be fully loaded.
	fTicks += std::max(tick, busy);
	if (fTicks > Clock::duration::zero())
		fLoad = 100 * std::chrono::duration<double>(fBusy) / fTicks;
	const Clock::duration elapsed = now - fStart;
	if (elapsed <= Clock::duration::zero())
		return;
	fFps = fFrames / std::chrono::duration<double>(elapsed).count();
	if (elapsed >= kFpsPeriod) {
		fStart = now;
		fFrames = 0;
		fBusy = Clock::duration::zero();
		fTicks = Clock::duration::zero();
	}
}

}	// namespace host
