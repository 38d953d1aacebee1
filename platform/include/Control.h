// A view that holds an int32 value the user sets, such as a slider.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <View.h>

class BControl : public BView
{
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags)
		:
		BView(frame, name, resizingMode, flags),
		fLabel(label != nullptr ? label : "")
	{
		(void)message;
	}

	int32 Value() const { return fValue; }
	virtual void SetValue(int32 value) { fValue = value; }
	const char* Label() const { return fLabel.c_str(); }

private:
	std::string fLabel;
	int32 fValue = 0;
};

#endif
