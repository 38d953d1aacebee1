// SIGINT, SIGTERM and SIGHUP as a readable descriptor, so that the frame
// runner's wait sees them in the same poll() as the display connection; and
// the guard that makes a stop end the process in time whatever else hangs.
#ifndef HOST_POSIX_STOP_SIGNAL_H
#define HOST_POSIX_STOP_SIGNAL_H

#include "host/posix/FileDescriptor.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <signal.h>


namespace host {

// While an object of this class lives, the stop signals are blocked in the
// calling thread and arrive only through Fd(): no signal handler and no
// global flag, so nothing can be lost between a check and a wait, and
// nothing runs in signal context. Create it in the main thread before any
// other thread starts (the mask is inherited), and before the saver runs.
// SIGHUP counts only when it was not ignored (nohup keeps a run going).
//
// A thread of its own takes the first stop signal, so that:
// - a second one ends the process at once, by its default action (after
//   RemovedOnForcedEnd's file is removed);
// - once kStopGrace has passed, the process's sockets (its display
//   connections) are shut down, so that no wait on a server that does not
//   answer can hold the clean stop: every read and write on them fails;
// - once kStopLimit has passed, the process ends by the first signal at once
//   (after the same).
// End() (or the destructor) ends the thread, consumes the stop signals still
// pending (they have been served) and restores the previous mask and
// dispositions; end_by_signal with what it returns then ends the process as
// the stop asked.
//
// A child started while it lives inherits the blocked mask: spawn children
// with posix_spawnattr_setsigmask (POSIX_SPAWN_SETSIGMASK) and an empty set.
class StopSignal
{
public:
	static constexpr std::chrono::milliseconds kStopGrace{1000};
	static constexpr std::chrono::milliseconds kStopLimit{1800};

	StopSignal();
	~StopSignal();

	StopSignal(const StopSignal&) = delete;
	StopSignal& operator=(const StopSignal&) = delete;

	// Readable once the thread has taken a stop signal (at once, though not
	// before kill() returns); -1 if it could not be made (the signals then
	// keep their ordinary effect).
	int Fd() const { return fTakenRead.Get(); }
	// Whether a stop was asked for.
	bool Requested() const;
	// Ends the watch as described above, once; the stop signal that came
	// first, 0 when none did.
	int End();

private:
	void _Watch();

	sigset_t fSignals;
	bool fBlocked = false;
	sigset_t fOldMask;
	struct sigaction fOldActions[3];
	// The signalfd that the thread reads, and the pipe that it writes to
	// once it took the first signal (Fd() is its read end).
	FileDescriptor fSignalFd;
	FileDescriptor fTakenRead;
	FileDescriptor fTakenWrite;
	// The thread ends when this becomes readable.
	FileDescriptor fQuitRead;
	FileDescriptor fQuitWrite;
	std::atomic<int> fReceived{0};
	std::thread fWatcher;
};


// While it lives, a forced end of the process (a second stop signal, or
// kStopLimit passed) first removes the file at `path`: a hidden temporary
// file being written, which a clean end renames or removes itself. One at a
// time.
class RemovedOnForcedEnd
{
public:
	explicit RemovedOnForcedEnd(const std::string& path);
	~RemovedOnForcedEnd();

	RemovedOnForcedEnd(const RemovedOnForcedEnd&) = delete;
	RemovedOnForcedEnd& operator=(const RemovedOnForcedEnd&) = delete;
};


// Ends the process by `signal` with its default action (a stop signal that
// was served, so that the parent sees what ended the run); returns only when
// `signal` is 0.
void end_by_signal(int signal);

} // namespace host

#endif
