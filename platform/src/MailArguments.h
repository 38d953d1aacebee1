// The arguments of the platform's mail launch (BRoster::Launch of
// "text/x-email"), read alike on every system: "mailto:ADDRESS", at most once,
// and "-subject" SUBJECT.
#ifndef _MAIL_ARGUMENTS_H
#define _MAIL_ARGUMENTS_H

#include <SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

struct MailArguments
{
	// "mailto:" and the address percent-encoded, so that it stays one
	// argument that no handler can take for an option; empty when there is
	// none.
	std::string uri;
	// As they were given, in their order.
	std::vector<std::string> subjects;
};

// B_OK with the arguments in `mail`; B_LAUNCH_FAILED for a type other than
// "text/x-email", B_BAD_VALUE for arguments that the handler cannot take.
status_t read_mail_arguments(
	const char* mimeType, int argc, const char* const* argv, MailArguments& mail);

// RFC 3986 unreserved characters and '@' stay; every other byte becomes %XX.
std::string percent_encoded(std::string_view text);

} // namespace BPrivate

#endif
