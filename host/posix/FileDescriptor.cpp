#include "host/posix/FileDescriptor.h"

#include <cerrno>

#include <poll.h>


namespace host {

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
	// A descriptor that hung up, failed or was closed stops as well: no stop
	// could come through it any more, and polling it would never wait.
	return ready > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace host
