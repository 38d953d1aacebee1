// Starts applications by the type of document they handle.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <SupportDefs.h>

// Identifies a running application (here: its process id).
typedef int32 team_id;

class BRoster
{
public:
	BRoster();
	~BRoster();

	// Starts the preferred application for the MIME type with the arguments.
	// On this system the one type known is "text/x-email", handled by
	// xdg-email: the arguments "mailto:ADDRESS" and "-subject" SUBJECT become
	// `xdg-email --subject SUBJECT mailto:ENCODED`, the address
	// percent-encoded so that it stays one argument that cannot be read as an
	// option. The program is started directly (no shell) and reaped when it
	// ends; Launch does not wait for it. On Windows the shell opens
	// `mailto:ENCODED?subject=ENCODED` in the user's mail program.
	//
	// B_OK once it runs (its process id in *team when team is not null);
	// B_BAD_VALUE for arguments the handler cannot take; B_LAUNCH_FAILED when
	// the type is unknown or no handler can be started.
	status_t Launch(
		const char* mimeType, int argc, const char* const* args, team_id* team = nullptr) const;
};

#endif
