// The panel's contact label: the contact address in blue; a click starts a
// new mail to it.
#ifndef SAVER_EMAIL_STRING_VIEW_H
#define SAVER_EMAIL_STRING_VIEW_H

#include <StringView.h>

class EMailStringView : public BStringView
{
public:
	EMailStringView(
		BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags);
	virtual ~EMailStringView();

	virtual void MouseDown(BPoint where);
};

#endif
