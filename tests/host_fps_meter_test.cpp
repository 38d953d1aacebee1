// The -fps figures: frames per second over the wall clock, and the load as
// the share of each tick spent drawing, whether or not the run waits for it.
#include "host/FpsMeter.h"

#include <gtest/gtest.h>

#include <chrono>


using namespace std::chrono_literals;


TEST(FpsMeter, LoadIsTheShareOfTheTickAndFpsTheRateOverTheClock)
{
	const struct
	{
		const char* name;
		host::Clock::duration apart;	// between two frames on the clock
		host::Clock::duration busy;	// drawing one frame
		host::Clock::duration tick;
		double fps;
		double load;
	} cases[] = {
		{"on time", 50ms, 5ms, 50ms, 20, 10},
		// Headless frames follow each other at once; the tick is still 50 ms.
		{"never waiting", 5ms, 5ms, 50ms, 200, 10},
		{"no tick", 5ms, 5ms, 0ms, 200, 100},
		{"longer than the tick", 80ms, 80ms, 50ms, 12.5, 100},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const host::Clock::time_point start{};
		host::FpsMeter meter(start);
		// Eight frames, all within the first second.
		for (int frame = 1; frame <= 8; frame++)
			meter.FrameDrawn(start + frame * c.apart, c.busy, c.tick);
		EXPECT_DOUBLE_EQ(meter.Fps(), c.fps);
		EXPECT_DOUBLE_EQ(meter.Load(), c.load);
	}
}


TEST(FpsMeter, StartsAFreshPeriodAfterASecond)
{
	const host::Clock::time_point start{};
	host::FpsMeter meter(start);
	// A slow first second, then fast frames: the figures follow the new ones.
	meter.FrameDrawn(start + 1s, 900ms, 1s);
	EXPECT_DOUBLE_EQ(meter.Load(), 90);
	for (int frame = 1; frame <= 10; frame++)
		meter.FrameDrawn(start + 1s + frame * 10ms, 1ms, 10ms);
	EXPECT_DOUBLE_EQ(meter.Fps(), 100);
	EXPECT_DOUBLE_EQ(meter.Load(), 10);
}
