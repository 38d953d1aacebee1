#include "host/windows/MessageWait.h"

#include <algorithm>
#include <chrono>

#include <windows.h>


namespace host {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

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
		due.QuadPart = -std::max<LONGLONG>(1,
			std::chrono::duration_cast<std::chrono::duration<LONGLONG, std::ratio<1, 10000000>>>(
				left)
				.count());
		if (fTimer != nullptr && SetWaitableTimer(fTimer.get(), &due, 0, nullptr, nullptr, FALSE))
			count = 1;
		else
			timeout = DWORD(std::chrono::ceil<std::chrono::milliseconds>(left).count());
	}
	HANDLE timer = fTimer.get();
	const DWORD woken
		= MsgWaitForMultipleObjectsEx(count, &timer, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
	if (woken == WAIT_OBJECT_0 + count) {
		dispatch_messages();
		return kMessages;
	}
	// The timer, the time-out, or a wait that failed, which must not spin.
	return kDeadline;
}

} // namespace host
