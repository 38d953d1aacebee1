/*
 * A click gets the base class's handling first, then launches the handler for the text/x-email
 * type with three arguments: the recipient, an option and its subject text.
 */
#include "saver/EMailStringView.h"

#include "saver/Contact.h"

#include <Roster.h>

#include <string>


EMailStringView::EMailStringView(
	BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags) :
	BStringView(frame, name, text, resizingMode, flags)
{
	SetHighColor({0, 0, 255, 255});
}


EMailStringView::~EMailStringView()
{
}


void
EMailStringView::MouseDown(BPoint where)
{
	BStringView::MouseDown(where);

	std::string arguments[]
		= {std::string("mailto:") + contactAddress, "-subject", "ZIDoziziZivaz v 0.0.2"};
	// These pointers borrow the strings' own storage, so the array above must outlive the Launch
	// call.
	char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data()};
	// A missing mail program shows nothing: the result is not looked at.
	BRoster roster;
	roster.Launch("text/x-email", 3, argv, nullptr);
}
