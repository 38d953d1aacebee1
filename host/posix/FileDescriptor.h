// An open file descriptor that is closed when its owner goes.
#ifndef HOST_POSIX_FILE_DESCRIPTOR_H
#define HOST_POSIX_FILE_DESCRIPTOR_H

#include <unistd.h>


namespace host {

// Holds one descriptor, or none (-1).
class FileDescriptor
{
public:
	explicit FileDescriptor(int fd = -1) : fFd(fd) {}
	~FileDescriptor() { Close(); }

	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;

	int Get() const { return fFd; }

	// Closes the one held and holds `fd` instead.
	void Reset(int fd)
	{
		Close();
		fFd = fd;
	}

	// Hands the descriptor to the caller, who closes it (fdopen's FILE).
	int Release()
	{
		const int fd = fFd;
		fFd = -1;
		return fd;
	}

	// close()'s result, which may be the first sign of a failed write; 0
	// when none is held.
	int Close()
	{
		const int result = fFd >= 0 ? close(fFd) : 0;
		fFd = -1;
		return result;
	}

private:
	int fFd;
};


// True when `fd` (>= 0) can be read now, or hung up, failed or is not open;
// false for -1.
bool fd_readable(int fd);

} // namespace host

#endif
