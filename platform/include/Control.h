// A view that holds an int32 value the user sets, such as a slider.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Message.h>
#include <View.h>

#include <memory>
#include <string>

class BControl : public BView
{
public:
	// The control takes ownership of the message (which may be null).
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	int32 Value() const { return fValue; }
	virtual void SetValue(int32 value);

	const char* Label() const { return fLabel.c_str(); }
	virtual void SetLabel(const char* label);

	BMessage* Message() const { return fMessage.get(); }
	// Takes ownership of the message (which may be null). B_OK.
	virtual status_t SetMessage(BMessage* message);

private:
	std::string fLabel;
	std::unique_ptr<BMessage> fMessage;
	int32 fValue = 0;
};

#endif
