#include "host/FrameTarget.h"

#include <cerrno>
#include <climits>

#include <poll.h>


namespace host {

int
poll_timeout_ms(Clock::time_point deadline)
{
	const Clock::duration left = deadline - Clock::now();
	if (left <= Clock::duration::zero())
		return 0;
	const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
	return milliseconds > INT_MAX ? INT_MAX : int(milliseconds);
}


bool
fd_readable(int fd)
{
	if (fd < 0)
		return false;
	pollfd entry = {fd, POLLIN, 0};
	int ready;
	do
		ready = poll(&entry, 1, 0);
	while (ready < 0 && errno == EINTR);
	return ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}	// namespace host
