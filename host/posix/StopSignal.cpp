#include "host/posix/StopSignal.h"

#include "host/common/FrameTarget.h"
#include "host/posix/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>


namespace host {

namespace {

constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};


bool
make_pipe(FileDescriptor& readEnd, FileDescriptor& writeEnd)
{
	int ends[2];
	if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
		return false;
	readEnd.Reset(ends[0]);
	writeEnd.Reset(ends[1]);
	return true;
}


// The descriptor of the two that became readable first within `timeout`, or
// -1.
int
wait_readable(int first, int second, std::chrono::milliseconds timeout)
{
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now());
		pollfd entries[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
		const int ready = poll(entries, 2, int(std::max<long>(left.count(), 0)));
		if (ready > 0)
			return (entries[0].revents & POLLIN) != 0 ? first : second;
		if (ready == 0 || errno != EINTR)
			return -1;
	}
}


// RemovedOnForcedEnd's file; the watch thread reads it.
std::mutex sRemovedLock;
std::string sRemoved;


// The host's only sockets are its display connections: once they are shut
// down, Xlib's reads and writes fail at once instead of waiting on a server
// that does not answer. Standard input and output are left alone.
void
shut_down_sockets()
{
	DIR* folder = opendir("/proc/self/fd");
	if (folder == nullptr)
		return;
	while (const dirent* entry = readdir(folder)) {
		const int fd = std::atoi(entry->d_name);
		struct stat status;
		if (fd > STDERR_FILENO && fd != dirfd(folder) && fstat(fd, &status) == 0
			&& S_ISSOCK(status.st_mode))
			shutdown(fd, SHUT_RDWR);
	}
	closedir(folder);
}

} // namespace


StopSignal::StopSignal()
{
	sigemptyset(&fSignals);
	for (size_t i = 0; i < std::size(kStopSignals); i++) {
		struct sigaction current;
		sigaction(kStopSignals[i], nullptr, &current);
		// nohup's run goes on when the terminal closes.
		if (kStopSignals[i] != SIGHUP || current.sa_handler != SIG_IGN)
			sigaddset(&fSignals, kStopSignals[i]);
	}
	if (sigprocmask(SIG_BLOCK, &fSignals, &fOldMask) != 0)
		return;
	fBlocked = true;

	// An ignored signal is dropped before it could become pending, and the
	// run must stop on SIGINT and SIGTERM (a background job may have
	// inherited SIGINT ignored). While blocked, the default action never
	// runs; where unblocked (the thread, after the first) it ends the process.
	struct sigaction defaultAction = {};
	defaultAction.sa_handler = SIG_DFL;
	sigemptyset(&defaultAction.sa_mask);
	for (size_t i = 0; i < std::size(kStopSignals); i++) {
		sigaction(kStopSignals[i], nullptr, &fOldActions[i]);
		if (sigismember(&fSignals, kStopSignals[i]))
			sigaction(kStopSignals[i], &defaultAction, nullptr);
	}

	fSignalFd.Reset(signalfd(-1, &fSignals, SFD_CLOEXEC | SFD_NONBLOCK));
	if (fSignalFd.Get() < 0 || !make_pipe(fTakenRead, fTakenWrite)
		|| !make_pipe(fQuitRead, fQuitWrite)) {
		fTakenRead.Close();
		End();
		return;
	}
	fWatcher = std::thread(&StopSignal::_Watch, this);
}


StopSignal::~StopSignal()
{
	End();
}


bool
StopSignal::Requested() const
{
	return fd_readable(fTakenRead.Get());
}


int
StopSignal::End()
{
	if (!fBlocked)
		return fReceived.load();
	fBlocked = false;
	if (fWatcher.joinable()) {
		while (write(fQuitWrite.Get(), "", 1) < 0 && errno == EINTR) {
		}
		fWatcher.join();
	}
	// A stop that was asked for has been served: consume it, so that
	// unblocking does not let it kill the process on the way out.
	signalfd_siginfo info;
	while (read(fSignalFd.Get(), &info, sizeof info) == ssize_t(sizeof info)) {
		int none = 0;
		fReceived.compare_exchange_strong(none, int(info.ssi_signo));
	}
	fSignalFd.Close();
	for (size_t i = 0; i < std::size(kStopSignals); i++)
		sigaction(kStopSignals[i], &fOldActions[i], nullptr);
	sigprocmask(SIG_SETMASK, &fOldMask, nullptr);
	return fReceived.load();
}


void
StopSignal::_Watch()
{
	pollfd descriptors[2] = {{fSignalFd.Get(), POLLIN, 0}, {fQuitRead.Get(), POLLIN, 0}};
	signalfd_siginfo info;
	for (;;) {
		if (poll(descriptors, 2, -1) < 0 && errno != EINTR)
			return;
		if ((descriptors[1].revents & POLLIN) != 0)
			return;
		if ((descriptors[0].revents & POLLIN) != 0
			&& read(fSignalFd.Get(), &info, sizeof info) == ssize_t(sizeof info))
			break;
	}
	int signal = int(info.ssi_signo);
	fReceived.store(signal);
	// The first one has been read, so a second one is a signal of its own,
	// readable here in turn.
	while (write(fTakenWrite.Get(), "", 1) < 0 && errno == EINTR) {
	}
	int ready = wait_readable(fQuitRead.Get(), fSignalFd.Get(), kStopGrace);
	if (ready < 0) {
		shut_down_sockets();
		ready = wait_readable(fQuitRead.Get(), fSignalFd.Get(), kStopLimit - kStopGrace);
	}
	if (ready == fQuitRead.Get())
		return;
	if (ready == fSignalFd.Get()
		&& read(fSignalFd.Get(), &info, sizeof info) == ssize_t(sizeof info))
		signal = int(info.ssi_signo);
	{
		const std::lock_guard<std::mutex> lock(sRemovedLock);
		if (!sRemoved.empty())
			unlink(sRemoved.c_str());
		// Held: nothing else is written from here on.
		pthread_sigmask(SIG_UNBLOCK, &fSignals, nullptr);
		raise(signal);
	}
}


RemovedOnForcedEnd::RemovedOnForcedEnd(const std::string& path)
{
	const std::lock_guard<std::mutex> lock(sRemovedLock);
	sRemoved = path;
}


RemovedOnForcedEnd::~RemovedOnForcedEnd()
{
	const std::lock_guard<std::mutex> lock(sRemovedLock);
	sRemoved.clear();
}


void
end_by_signal(int signal)
{
	if (signal == 0)
		return;
	std::signal(signal, SIG_DFL);
	sigset_t only;
	sigemptyset(&only);
	sigaddset(&only, signal);
	sigprocmask(SIG_UNBLOCK, &only, nullptr);
	raise(signal);
}

} // namespace host
