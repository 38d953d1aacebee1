// The memory of the saver's large bitmaps, shared with the X server: each
// bitmap's pixels are a segment the server has attached, so that a frame is
// put from the very pixels the saver drew, without a copy.
#ifndef HOST_X11_X11_SHARED_BITMAPS_H
#define HOST_X11_X11_SHARED_BITMAPS_H

#include "host/x11/X11SharedSegment.h"

#include <BitmapMemory.h>

#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>


namespace host {

// One segment per bitmap, attached once when the bitmap is made and detached
// when it is freed. The bitmaps keep the provider alive; Disconnect detaches
// what is left before the display closes, and later frees only let go of the
// memory.
class X11SharedBitmaps : public BPrivate::BitmapProvider
{
public:
	explicit X11SharedBitmaps(Display* display) : fDisplay(display) {}

	// Null once the server refused a segment (a remote one): the rest of
	// the run's bitmaps take memory of their own.
	void* Allocate(size_t length) override;
	void Free(void* bits) override;

	// The segment that holds `length` bytes from `bits`, or null where they
	// are not in one of a bitmap still alive.
	XShmSegmentInfo* Find(const void* bits, size_t length);
	// The segment that the server knows as `id`, null once its bitmap is
	// gone.
	XShmSegmentInfo* Find(ShmSeg id);

	void Disconnect();

private:
	Display* fDisplay;
	bool fRefused = false;
	std::vector<std::unique_ptr<X11SharedSegment>> fSegments;
};

} // namespace host

#endif
