// Waiting for a deadline on the runner's clock while the thread's window
// messages are handled: a waitable timer set to the deadline, and
// MsgWaitForMultipleObjects on it and the message queue.
#ifndef HOST_WINDOWS_MESSAGE_WAIT_H
#define HOST_WINDOWS_MESSAGE_WAIT_H

#include "host/common/FrameTarget.h"
#include "host/windows/WindowsHandles.h"


namespace host {

class MessageWait
{
public:
	enum Result {
		// The deadline has passed.
		kDeadline,
		// Messages were dispatched.
		kMessages
	};

	// A high-resolution timer where the system has one (Windows 10 from
	// 1803), else a plain one, whose ticks follow the system's timer period.
	MessageWait();

	MessageWait(const MessageWait&) = delete;
	MessageWait& operator=(const MessageWait&) = delete;

	// Dispatches every waiting message (kMessages), or else blocks until a
	// message arrives (and dispatches it: kMessages) or `deadline` passes
	// (kDeadline). Clock::time_point::max() has no deadline.
	Result Wait(Clock::time_point deadline);

private:
	KernelHandle fTimer;
};

// Dispatches the thread's waiting messages; false when there were none.
bool dispatch_messages();

} // namespace host

#endif
