// The host's options as the program sees them: a bad one is one line and
// status 2, help and version go to standard output, and text that cannot be
// written there is an error.
#include <gtest/gtest.h>

#include "tests/support/host_process.h"

#include <string>
#include <vector>


TEST(HostProgramOptions, BadOptionGivesOneLineAndStatusTwo)
{
	const std::vector<std::vector<std::string>> cases = {
		{"-detail", "0"},
		{"-detail", "x"},
		{"--size", "0x0"},
		{"--no-such-option"},
	};
	for (const auto& arguments : cases) {
		const test::ProcessResult result = test::run_host(arguments);
		EXPECT_EQ(result.exitStatus, 2) << arguments[0];
		ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
		EXPECT_NE(result.err.find(arguments[0]), std::string::npos) << result.err;
		EXPECT_EQ(result.out, "");
	}
}


TEST(HostProgramOptions, ControlBytesOfAValueAreEscapedInTheOneLine)
{
	const test::ProcessResult result = test::run_host({"-geometry", "64x48\n\x1b[2J"});
	EXPECT_EQ(result.exitStatus, 2);
	EXPECT_EQ(
		result.err, "zidozizivaz: -geometry: '64x48\\n\\x1b[2J' is not [WxH][{+-}X[{+-}Y]]\n");
}


TEST(HostProgramOptions, HelpAndVersionGoToStandardOutput)
{
	for (const char* option : {"-h", "--help", "-help"}) {
		const test::ProcessResult help = test::run_host({option});
		EXPECT_EQ(help.exitStatus, 0);
		EXPECT_EQ(help.err, "");
		EXPECT_EQ(help.out.rfind("Usage: zidozizivaz", 0), 0u) << help.out;
		for (const char* name :
			{"--root", "--window-id", "--delay", "--fps", "--frames", "--detail", "--output",
				"--size", "--headless", "--fullscreen", "--module", "--settings", "--config",
				"--screenshot", "--version", "--mono", "--install", "--visual", "--window",
				"--noinstall", "--no-fps", "--pair", "--display", "--geometry", "--xrm",
				"--background", "--overlay", "--wl-output", "--wayland", "--x11"})
			EXPECT_NE(help.out.find(name), std::string::npos) << name;
	}
	const test::ProcessResult version = test::run_host({"--version"});
	EXPECT_EQ(version.exitStatus, 0);
	EXPECT_EQ(version.out, "zidozizivaz 0.0.2\n");

	// A text that cannot be written is an error, not a success.
	for (const char* option : {"--help", "--version"}) {
		const test::ProcessResult full = test::run_process(
			{"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", test::host_binary(), option});
		EXPECT_EQ(full.exitStatus, 1) << option;
		EXPECT_EQ(full.ErrorLines(),
			std::vector<std::string>(
				{"zidozizivaz: cannot write to standard output: No space left on device"}))
			<< option;
	}
}
