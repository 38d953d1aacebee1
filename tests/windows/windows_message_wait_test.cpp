// The Windows host's wait for a tick: it ends at the deadline, not before,
// and at once for a message.
#include <gtest/gtest.h>

#include "host/windows/MessageWait.h"

#include <chrono>

#include <windows.h>


using host::Clock;
using host::MessageWait;
using namespace std::chrono_literals;


TEST(WindowsMessageWait, EndsAtTheDeadlineNotBefore)
{
	MessageWait wait;
	for (const auto ahead : {0ms, 1ms, 20ms, 60ms}) {
		const Clock::time_point deadline = Clock::now() + ahead;
		MessageWait::Result result;
		while ((result = wait.Wait(deadline)) == MessageWait::kMessages) {
		}
		EXPECT_EQ(result, MessageWait::kDeadline);
		EXPECT_GE(Clock::now(), deadline) << ahead.count() << " ms";
	}
	EXPECT_EQ(wait.Wait(Clock::now() - 1s), MessageWait::kDeadline);
}


TEST(WindowsMessageWait, AMessageEndsTheWaitAndIsDispatched)
{
	MessageWait wait;
	ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
	// Long before the deadline; with none, too.
	EXPECT_EQ(wait.Wait(Clock::now() + 60s), MessageWait::kMessages);
	MSG message;
	EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));

	ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
	EXPECT_EQ(wait.Wait(Clock::time_point::max()), MessageWait::kMessages);
}
