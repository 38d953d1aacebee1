#include "host/x11/X11SharedSegment.h"

#include "host/x11/X11Resources.h"

#include <sys/ipc.h>
#include <sys/shm.h>


namespace host {

X11SharedSegment::X11SharedSegment(Display* display, size_t size) : fDisplay(display), fSize(size)
{
	fInfo.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
	if (fInfo.shmid < 0)
		return;
	void* address = shmat(fInfo.shmid, nullptr, 0);
	if (address == reinterpret_cast<void*>(-1)) {
		shmctl(fInfo.shmid, IPC_RMID, nullptr);
		fInfo.shmid = -1;
		return;
	}
	fInfo.shmaddr = static_cast<char*>(address);
	fInfo.readOnly = False;

	// A remote server answers the attach with an error rather than a failed
	// status: trap it and let the caller fall back.
	{
		XErrorTrap trap(fDisplay);
		const bool sent = XShmAttach(fDisplay, &fInfo);
		fAttached = sent && !trap.Failed();
	}
	shmctl(fInfo.shmid, IPC_RMID, nullptr);
}


X11SharedSegment::~X11SharedSegment()
{
	Disconnect();
	if (fInfo.shmaddr != nullptr)
		shmdt(fInfo.shmaddr);
}


void
X11SharedSegment::Disconnect()
{
	if (!fAttached)
		return;
	// The server handles requests in order: once the detach is answered, no
	// put reads the memory any more.
	XShmDetach(fDisplay, &fInfo);
	XSync(fDisplay, False);
	fAttached = false;
}

} // namespace host
