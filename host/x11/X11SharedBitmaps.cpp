#include "host/x11/X11SharedBitmaps.h"

#include <algorithm>


namespace host {

void*
X11SharedBitmaps::Allocate(size_t length)
{
	if (fDisplay == nullptr || fRefused)
		return nullptr;
	auto segment = std::make_unique<X11SharedSegment>(fDisplay, length);
	if (!segment->IsAttached()) {
		// Once refused, always refused.
		fRefused = true;
		return nullptr;
	}
	fSegments.push_back(std::move(segment));
	return fSegments.back()->Address();
}


void
X11SharedBitmaps::Free(void* bits)
{
	const auto found = std::find_if(fSegments.begin(), fSegments.end(),
		[bits](const auto& segment) { return segment->Address() == bits; });
	if (found != fSegments.end())
		fSegments.erase(found);
}


XShmSegmentInfo*
X11SharedBitmaps::Find(const void* bits, size_t length)
{
	for (const auto& segment : fSegments) {
		if (segment->IsAttached() && segment->Address() == bits && segment->Size() >= length)
			return segment->Info();
	}
	return nullptr;
}


XShmSegmentInfo*
X11SharedBitmaps::Find(ShmSeg id)
{
	for (const auto& segment : fSegments) {
		if (segment->IsAttached() && segment->Info()->shmseg == id)
			return segment->Info();
	}
	return nullptr;
}


void
X11SharedBitmaps::Disconnect()
{
	for (const auto& segment : fSegments)
		segment->Disconnect();
	fDisplay = nullptr;
}

} // namespace host
