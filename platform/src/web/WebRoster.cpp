// Launching in the page: a page starts no program, and shows no panel whose
// address would ask for the mail program.
#include <Roster.h>


BRoster::BRoster()
{
}


BRoster::~BRoster()
{
}


status_t
BRoster::Launch(const char*, int, const char* const*, team_id*) const
{
	return B_LAUNCH_FAILED;
}
