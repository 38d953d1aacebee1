/*
 * Holds a control's label, value and message; the setters only store what they get and neither
 * redraw nor send anything.
 */
#include <Control.h>


BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fLabel(label != nullptr ? label : ""),
	fMessage(message)
{
}


BControl::~BControl()
{
}


void
BControl::SetValue(int32 value)
{
	fValue = value;
}


void
BControl::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
}


status_t
BControl::SetMessage(BMessage* message)
{
	// The control takes ownership and lets go of the message it held; null leaves none.
	fMessage.reset(message);
	return B_OK;
}
