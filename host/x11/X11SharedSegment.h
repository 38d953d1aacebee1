// A shared memory segment that the X server reads images from.
#ifndef HOST_X11_X11_SHARED_SEGMENT_H
#define HOST_X11_X11_SHARED_SEGMENT_H

#include <cstddef>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>


namespace host {

// Made with mode 0600 and attached by the server; marked for removal as
// soon as the server holds it, so that the system frees it when both sides
// let go, even when the host is killed.
class X11SharedSegment
{
public:
	X11SharedSegment(Display* display, size_t size);
	// Detaches the server (unless Disconnect came first), then the host.
	~X11SharedSegment();

	X11SharedSegment(const X11SharedSegment&) = delete;
	X11SharedSegment& operator=(const X11SharedSegment&) = delete;

	// False when the segment could not be made or the server refused it (a
	// remote server answers with an error): the caller falls back.
	bool IsAttached() const { return fAttached; }
	XShmSegmentInfo* Info() { return &fInfo; }
	const XShmSegmentInfo* Info() const { return &fInfo; }
	char* Address() const { return fInfo.shmaddr; }
	size_t Size() const { return fSize; }

	// The server lets go now (the display is about to close); the memory
	// stays the host's until the segment is destroyed.
	void Disconnect();

private:
	Display* fDisplay;
	XShmSegmentInfo fInfo = {0, -1, nullptr, False};
	size_t fSize;
	bool fAttached = false;
};

} // namespace host

#endif
