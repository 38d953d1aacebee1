// A stand-in for xdg-email placed first on PATH: every start records its
// arguments, so that tests see exactly what a mail launch ran.
#ifndef TESTS_SUPPORT_MAIL_STAND_IN_H
#define TESTS_SUPPORT_MAIL_STAND_IN_H

#include <filesystem>
#include <string>
#include <vector>

class MailStandIn
{
public:
	// With `installed` false, PATH names only an empty folder: no handler.
	explicit MailStandIn(bool installed = true);
	~MailStandIn();

	MailStandIn(const MailStandIn&) = delete;
	MailStandIn& operator=(const MailStandIn&) = delete;

	// Waits until every child process of this process has ended (a guard of
	// some seconds against a hang), then returns the argument vectors of all
	// starts so far (without the program name).
	std::vector<std::vector<std::string>> Launches() const;

	const std::filesystem::path& Folder() const { return fFolder; }

private:
	std::filesystem::path fFolder;
	std::string fOldPath;
	bool fHadPath;
};

// Whether a process whose parent is this process still exists (zombies count).
bool has_child_processes();

#endif
