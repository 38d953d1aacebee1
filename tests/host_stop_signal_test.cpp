// A forced end of a stop (a second stop signal, or the time limit) removes
// the temporary file being written on its way out.
#include <gtest/gtest.h>

#include "host/posix/StopSignal.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <filesystem>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;


TEST(HostStopSignal, AForcedEndRemovesTheFileBeingWritten)
{
	const fs::path file = test::home_path("frame.png.tmp");
	const struct
	{
		const char* what;
		bool secondSignal;
	} cases[] = {
		{"a second stop signal", true},
		// The stop is never served: the time limit ends the process.
		{"the time limit", false},
	};
	for (const auto& c : cases) {
		test::write_file(file, "half a picture");
		const fs::path other = test::home_path("other.tmp");
		test::write_file(other, "not being written");
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			host::StopSignal stop;
			const host::RemovedOnForcedEnd removed(file.string());
			kill(getpid(), SIGTERM);
			pollfd taken = {stop.Fd(), POLLIN, 0};
			poll(&taken, 1, -1);
			if (c.secondSignal)
				kill(getpid(), SIGTERM);
			// A write that never ends; a guard only ends it otherwise.
			sleep(30);
			_exit(0);
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what;
		EXPECT_FALSE(fs::exists(file)) << c.what;
		EXPECT_TRUE(fs::exists(other)) << c.what;
	}
}
