// A control that picks a whole value from a range on a horizontal bar.
#ifndef _SLIDER_H
#define _SLIDER_H

#include <Control.h>

enum thumb_style {
	B_BLOCK_THUMB = 0,
	B_TRIANGLE_THUMB = 1
};

class BSlider : public BControl
{
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
};

#endif
