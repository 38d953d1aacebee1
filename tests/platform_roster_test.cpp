// BRoster::Launch for "text/x-email": what reaches xdg-email, and how
// awkward addresses stay one percent-encoded argument that no shell reads.
#include <gtest/gtest.h>

#include "tests/support/MailStandIn.h"

#include <Roster.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

using Arguments = std::vector<std::string>;


// Takes the arguments by value because Launch wants mutable char pointers. The pointers lead into
// this function's own strings, which live until Launch has returned.
status_t
launch(const char* type, Arguments arguments, team_id* team = nullptr)
{
	std::vector<char*> vector;
	for (std::string& argument : arguments)
		vector.push_back(argument.data());
	BRoster roster;
	return roster.Launch(type, int(vector.size()), vector.data(), team);
}

} // namespace


TEST(PlatformRoster, MailArgumentsBecomeAnXdgEmailCommandLine)
{
	MailStandIn standIn;
	// Starts at -1, so a positive value afterwards proves that Launch stored an id.
	team_id team = -1;
	ASSERT_EQ(launch("text/x-email",
				  {"mailto:someone@example.org", "-subject", "ZIDoziziZivaz v 0.0.2"}, &team),
		B_OK);
	EXPECT_GT(team, 0);
	const auto launches = standIn.Launches();
	ASSERT_EQ(launches.size(), 1u);
	// The address came first but goes out last, behind the subject option, whose single dash has
	// become two.
	EXPECT_EQ(launches[0],
		(Arguments{"--subject", "ZIDoziziZivaz v 0.0.2", "mailto:someone@example.org"}));
	// The child was reaped, not left as a zombie.
	EXPECT_FALSE(has_child_processes());
}


TEST(PlatformRoster, AwkwardAddressesStayOneEncodedArgument)
{
	// The process id in the name keeps parallel runs apart. The file would appear only if a shell
	// expanded the $(touch ...) address built from it.
	const std::filesystem::path canary = std::filesystem::temp_directory_path()
		/ ("zidozizivaz-canary-" + std::to_string(getpid()));
	const std::string touch = "$(touch " + canary.string() + ")";
	struct Case
	{
		std::string address;
		std::string uri;
	};
	const std::vector<Case> cases = {
		{"two words@example.org", "mailto:two%20words@example.org"},
		{"\"quoted\"@example.org", "mailto:%22quoted%22@example.org"},
		{"'single'@example.org", "mailto:%27single%27@example.org"},
		{"a;rm -rf x@example.org", "mailto:a%3Brm%20-rf%20x@example.org"},
		{"--help", "mailto:--help"},
		{"-attach=/etc/passwd@example.org", "mailto:-attach%3D%2Fetc%2Fpasswd@example.org"},
		{"a@b.org?cc=c@d.org&body=x", "mailto:a@b.org%3Fcc%3Dc@d.org%26body%3Dx"},
		{"line\nbreak@example.org", "mailto:line%0Abreak@example.org"},
		{"100%@example.org", "mailto:100%25@example.org"},
		{"`id`|$HOME@example.org", "mailto:%60id%60%7C%24HOME@example.org"},
		{"tilde~under_score.dot-dash@example.org", "mailto:tilde~under_score.dot-dash@example.org"},
		{"\xc3\xa9@example.org", "mailto:%C3%A9@example.org"},
		{"", "mailto:"},
		{touch, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.address);
		MailStandIn standIn;
		ASSERT_EQ(launch("text/x-email", {"mailto:" + c.address, "-subject", "-s; $(x)"}), B_OK);
		const auto launches = standIn.Launches();
		ASSERT_EQ(launches.size(), 1u);
		ASSERT_EQ(launches[0].size(), 3u);
		EXPECT_EQ(launches[0][0], "--subject");
		// The subject is handed over as it is: it is --subject's value.
		EXPECT_EQ(launches[0][1], "-s; $(x)");
		// An empty uri marks the canary case, whose text depends on the temporary directory and
		// process id; only the general checks below apply to it.
		if (!c.uri.empty()) {
			EXPECT_EQ(launches[0][2], c.uri);
		}
		EXPECT_TRUE(launches[0][2].starts_with("mailto:"));
		EXPECT_EQ(launches[0][2].find_first_of(" \"';`$|\n"), std::string::npos);
	}
	EXPECT_FALSE(std::filesystem::exists(canary)) << "an address reached a shell";
}


TEST(PlatformRoster, WhatTheHandlerCannotTakeIsRefused)
{
	MailStandIn standIn;
	EXPECT_EQ(launch("text/x-email", {"-subject"}), B_BAD_VALUE);
	EXPECT_EQ(launch("text/x-email", {"mailto:a@b.org", "mailto:c@d.org"}), B_BAD_VALUE);
	EXPECT_EQ(launch("text/x-email", {"--attach", "/etc/passwd"}), B_BAD_VALUE);
	EXPECT_EQ(launch("text/x-email", {"a@b.org"}), B_BAD_VALUE);
	BRoster roster;
	EXPECT_EQ(roster.Launch("text/x-email", -1, nullptr), B_BAD_VALUE);
	EXPECT_EQ(roster.Launch("text/x-email", 2, nullptr), B_BAD_VALUE);
	char address[] = "mailto:a@b.org";
	// The count of 2 includes the null entry, so it is an argument to be refused and not a
	// terminator.
	char* withNull[] = {address, nullptr};
	EXPECT_EQ(roster.Launch("text/x-email", 2, withNull), B_BAD_VALUE);
	// Types without a handler on this system.
	EXPECT_EQ(launch("text/html", {"mailto:a@b.org"}), B_LAUNCH_FAILED);
	EXPECT_EQ(launch(nullptr, {"mailto:a@b.org"}), B_LAUNCH_FAILED);
	EXPECT_TRUE(standIn.Launches().empty());

	// No arguments at all is a new, empty mail.
	EXPECT_EQ(roster.Launch("text/x-email", 0, nullptr), B_OK);
	// Exactly one entry, with no arguments, shows that only the last call launched anything.
	const auto launches = standIn.Launches();
	ASSERT_EQ(launches.size(), 1u);
	EXPECT_TRUE(launches[0].empty());
}


TEST(PlatformRoster, AMissingHandlerIsAFailedLaunch)
{
	MailStandIn nothing(false);
	// An unlikely start value, to show that a failed launch leaves the caller's id untouched.
	team_id team = -7;
	EXPECT_EQ(launch("text/x-email", {"mailto:a@b.org", "-subject", "s"}, &team), B_LAUNCH_FAILED);
	EXPECT_EQ(team, -7);
	EXPECT_FALSE(has_child_processes());
}
