// SIGINT and SIGTERM as a readable descriptor, so that the frame runner's
// wait sees them in the same poll() as the display connection.
#ifndef HOST_STOP_SIGNAL_H
#define HOST_STOP_SIGNAL_H

#include "host/FileDescriptor.h"

#include <signal.h>


namespace host {

// While an object of this class lives, SIGINT and SIGTERM are blocked in the
// calling thread and arrive only through Fd(), a signalfd: there is no signal
// handler and no global flag, so nothing can be lost between a check and a
// wait, and nothing runs in signal context. Create it in the main thread
// before any other thread starts (the mask is inherited), and before the
// saver runs. The destructor consumes the stop signals that arrived (they
// have been served) and restores the previous mask and dispositions.
//
// A child started while it lives inherits the blocked mask: spawn children
// with posix_spawnattr_setsigmask (POSIX_SPAWN_SETSIGMASK) and an empty set.
class StopSignal
{
public:
	StopSignal();
	~StopSignal();

	StopSignal(const StopSignal&) = delete;
	StopSignal& operator=(const StopSignal&) = delete;

	// Readable once SIGINT or SIGTERM has arrived; -1 if the signalfd could
	// not be made (the signals then keep their ordinary effect).
	int Fd() const { return fFd.Get(); }
	// Whether a stop was asked for (the signal is left pending).
	bool Requested() const;

private:
	FileDescriptor fFd;
	sigset_t fOldMask;
	struct sigaction fOldInt;
	struct sigaction fOldTerm;
};

} // namespace host

#endif
