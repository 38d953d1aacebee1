// An area of the drawing plane that drawing can be limited to
// (BView::ConstrainClippingRegion). Here a region is one rectangle or
// nothing: regions of several rectangles are not offered.
#ifndef _REGION_H
#define _REGION_H

#include <Rect.h>
#include <SupportDefs.h>

class BRegion
{
public:
	// An empty region.
	BRegion() = default;
	explicit BRegion(BRect rect) { Set(rect); }

	// An invalid rectangle (NaN edges too) makes the region empty.
	void Set(BRect rect) { fFrame = rect.IsValid() ? rect : BRect(); }
	void MakeEmpty() { fFrame = BRect(); }

	// The rectangle; an invalid one for an empty region.
	BRect Frame() const { return fFrame; }
	int32 CountRects() const { return fFrame.IsValid() ? 1 : 0; }

private:
	BRect fFrame;
};

#endif
