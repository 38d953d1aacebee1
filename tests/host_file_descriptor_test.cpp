// The host's owner of a file descriptor: each one it is given is closed once,
// unless it was handed on.
#include <gtest/gtest.h>

#include "host/posix/FileDescriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>


namespace {

bool
is_open(int fd)
{
	return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}


int
open_null()
{
	return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace


TEST(HostFileDescriptor, ClosesWhatItHoldsOnceAndNothingItHandedOn)
{
	int first;
	int second;
	{
		host::FileDescriptor file(open_null());
		first = file.Get();
		ASSERT_GE(first, 0);
		second = open_null();
		ASSERT_GE(second, 0);
		file.Reset(second);
		EXPECT_FALSE(is_open(first));
		EXPECT_EQ(file.Get(), second);
	}
	EXPECT_FALSE(is_open(second));

	host::FileDescriptor file(open_null());
	EXPECT_EQ(file.Close(), 0);
	EXPECT_EQ(file.Get(), -1);
	// A second close must not close a descriptor that reused the number.
	const int reused = open_null();
	EXPECT_EQ(file.Close(), 0);
	EXPECT_TRUE(is_open(reused));

	host::FileDescriptor handed(reused);
	EXPECT_EQ(handed.Release(), reused);
	EXPECT_EQ(handed.Get(), -1);
	EXPECT_TRUE(is_open(reused));
	close(reused);
}
