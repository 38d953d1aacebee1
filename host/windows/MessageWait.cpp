#include "host/windows/MessageWait.h"

#include <algorithm>
#include <chrono>

#include <windows.h>


namespace host {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

// The unit of a waitable timer's due time.
using TimerTicks = std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>;

} // namespace


bool
dispatch_messages()
{
	bool any = false;
	MSG message;
	while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
		any = true;
		TranslateMessage(&message);
		DispatchMessageW(&message);
	}
	return any;
}


MessageWait::MessageWait() :
	fTimer(CreateWaitableTimerExW(
		nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS))
{
	if (fTimer == nullptr)
		fTimer.reset(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
}


MessageWait::Result
MessageWait::Wait(Clock::time_point deadline)
{
	// The timer's clock is not the runner's: it counts once the runner's
	// clock has passed the deadline too.
	for (;;) {
		if (dispatch_messages())
			return kMessages;
		DWORD count = 0;
		DWORD timeout = INFINITE;
		if (deadline != Clock::time_point::max()) {
			const auto left = deadline - Clock::now();
			if (left <= Clock::duration::zero())
				return kDeadline;
			// A negative due time is relative, in units of 100 ns.
			LARGE_INTEGER due;
			due.QuadPart = -std::max<LONGLONG>(1, std::chrono::ceil<TimerTicks>(left).count());
			if (fTimer != nullptr
				&& SetWaitableTimer(fTimer.get(), &due, 0, nullptr, nullptr, FALSE)) {
				count = 1;
			} else
				timeout = DWORD(std::chrono::ceil<std::chrono::milliseconds>(left).count());
		}
		HANDLE timer = fTimer.get();
		const DWORD woken
			= MsgWaitForMultipleObjectsEx(count, &timer, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
		if (woken == WAIT_OBJECT_0 + count) {
			dispatch_messages();
			return kMessages;
		}
		// A wait that failed sleeps instead, so that the ticks keep their rate.
		if (woken == WAIT_FAILED) {
			if (deadline != Clock::time_point::max()) {
				const auto left
					= std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
				Sleep(DWORD(std::max<long long>(left.count(), 0)));
			}
			return kDeadline;
		}
	}
}

} // namespace host
