// A stop descriptor for the X11 tests that becomes readable after a while: it
// ends a wait that blocks, and shows whether it was what ended one.
#ifndef TESTS_SUPPORT_STOP_TIMER_H
#define TESTS_SUPPORT_STOP_TIMER_H

// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/common/FrameTarget.h"
#include "host/posix/FileDescriptor.h"

#include <chrono>

#include <sys/timerfd.h>


class StopTimer
{
public:
	explicit StopTimer(std::chrono::milliseconds after) :
		fTimer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
	{
		itimerspec when = {};
		when.it_value.tv_sec = time_t(after.count() / 1000);
		when.it_value.tv_nsec = long(after.count() % 1000 * 1000000);
		EXPECT_EQ(timerfd_settime(fTimer.Get(), 0, &when, nullptr), 0);
	}

	int Fd() const { return fTimer.Get(); }
	bool Fired() const { return host::fd_readable(fTimer.Get()); }

private:
	host::FileDescriptor fTimer;
};

#endif
