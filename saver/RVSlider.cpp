/*
 * The constructor passes the starting value through the same override as later SetValue calls, so
 * a non-null target is written during construction and must outlive the slider's use.
 */
#include "saver/RVSlider.h"

#include <algorithm>


RVSlider::RVSlider(BRect frame, const char* label, int32 minimum, int32 maximum, int32 value,
	const char* minLabel, const char* maxLabel, int32* target) :
	BSlider(frame, nullptr, label, nullptr, minimum, maximum, B_BLOCK_THUMB,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS),
	target(target)
{
	ResizeToPreferred();
	SetLimitLabels(minLabel, maxLabel);
	// One mark per value; counted in 64 bits, as the widest ranges overflow int32.
	SetHashMarkCount(int32(std::min<int64>(int64(maximum) - minimum + 1, INT32_MAX)));
	SetHashMarks(B_HASH_MARKS_BOTTOM);
	RVSlider::SetValue(value);
	BSlider::SetValue(value);
}


RVSlider::~RVSlider()
{
}


void
RVSlider::SetValue(int32 value)
{
	// The target gets the value exactly as passed, before BSlider handles it.
	if (target != nullptr)
		*target = value;
	BSlider::SetValue(value);
}
