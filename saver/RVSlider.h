// A slider that keeps an int32 variable equal to its value.
#ifndef SAVER_RVSLIDER_H
#define SAVER_RVSLIDER_H

#include <Slider.h>

class RVSlider : public BSlider
{
public:
	// `target` may be null; the slider does not own it.
	RVSlider(BRect frame, const char* label, int32 minimum, int32 maximum, int32 value,
		const char* minLabel, const char* maxLabel, int32* target);
	virtual ~RVSlider();

	// Stores the value in the target first, then moves the slider.
	virtual void SetValue(int32 value);

private:
	int32* target;
};

#endif
