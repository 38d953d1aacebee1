#include "host/StopSignal.h"

#include "host/FrameTarget.h"

#include <sys/signalfd.h>
#include <unistd.h>


namespace host {

StopSignal::StopSignal()
{
	sigset_t stopSignals;
	sigemptyset(&stopSignals);
	sigaddset(&stopSignals, SIGINT);
	sigaddset(&stopSignals, SIGTERM);
	if (sigprocmask(SIG_BLOCK, &stopSignals, &fOldMask) != 0)
		return;

	// An ignored signal is dropped before it could become pending, and the
	// run must stop on both (a background job may have inherited SIGINT
	// ignored). While blocked, the default action never runs.
	struct sigaction defaultAction = {};
	defaultAction.sa_handler = SIG_DFL;
	sigemptyset(&defaultAction.sa_mask);
	sigaction(SIGINT, &defaultAction, &fOldInt);
	sigaction(SIGTERM, &defaultAction, &fOldTerm);

	fFd.Reset(signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
	if (fFd.Get() < 0) {
		sigaction(SIGINT, &fOldInt, nullptr);
		sigaction(SIGTERM, &fOldTerm, nullptr);
		sigprocmask(SIG_SETMASK, &fOldMask, nullptr);
	}
}


StopSignal::~StopSignal()
{
	if (fFd.Get() < 0)
		return;
	// A stop that was asked for has been served: consume it, so that
	// unblocking does not let it kill the process on the way out.
	signalfd_siginfo info;
	while (read(fFd.Get(), &info, sizeof info) == ssize_t(sizeof info)) {
	}
	fFd.Close();
	sigaction(SIGINT, &fOldInt, nullptr);
	sigaction(SIGTERM, &fOldTerm, nullptr);
	sigprocmask(SIG_SETMASK, &fOldMask, nullptr);
}


bool
StopSignal::Requested() const
{
	return fd_readable(fFd.Get());
}

} // namespace host
