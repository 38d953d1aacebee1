// How the host program drives the saver that the module made: what the saver
// is given (delay, detail, the saved settings), the order of its hooks, and
// the ways its run ends: one line and status 1 for a saver that cannot be set
// up or started, and a stop signal that stops, deletes and unloads it and
// then ends the process; other signals keep their default action.
#include <gtest/gtest.h>

#include "tests/support/host_process.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;


namespace {

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";
const std::string kOrderSaver = ZZ_BINARY_DIR "/tests/modules/host_order_saver";


test::ProcessResult
run_headless(std::vector<std::string> arguments, const std::string& behaviour = "")
{
	test::ProcessOptions options;
	options.environment.push_back({"ZZ_FAKE_SAVER", behaviour});
	arguments.insert(arguments.begin(), {"--headless", "--size", "32x24"});
	return test::run_host(arguments, options);
}

} // namespace


TEST(HostProgramSaver, DrivesTheSaverInOrderAndUnloadsIt)
{
	const test::ProcessResult result = run_headless({"--module", kFakeSaver, "--frames", "3"});
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_EQ(result.out,
		"create image=1 detail=none\n"
		"start 32x24 preview=0 tick=50000\n"
		"draw 0 32x24\n"
		"draw 1 32x24\n"
		"draw 2 32x24\n"
		"stop\n"
		"destroyed\n");
}


TEST(HostProgramSaver, DelayAndDetailReachTheSaver)
{
	const test::ProcessResult result
		= run_headless({"--module", kFakeSaver, "--frames", "1", "-delay", "1234", "-detail", "9"});
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_NE(result.out.find("create image=1 detail=9\n"), std::string::npos) << result.out;
	EXPECT_NE(result.out.find("start 32x24 preview=0 tick=1234\n"), std::string::npos);
}


TEST(HostProgramSaver, SavedDetailReachesTheSaverAndDetailOptionWinsWithoutSaving)
{
	const fs::path settings = test::home_path("settings");
	const std::string saved = "# kept\nint8 detail 3\n";
	std::ofstream(settings) << saved;
	const test::ProcessResult stored
		= run_headless({"--module", kFakeSaver, "--frames", "1", "--settings", settings});
	EXPECT_NE(stored.out.find("detail=3\n"), std::string::npos) << stored.out;

	const test::ProcessResult given = run_headless(
		{"--module", kFakeSaver, "--frames", "1", "--settings", settings, "-detail", "10"});
	EXPECT_NE(given.out.find("detail=10\n"), std::string::npos) << given.out;
	std::ifstream in(settings);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), saved);

	// The default file, under this test's own XDG_CONFIG_HOME.
	const fs::path standard = fs::path(std::getenv("XDG_CONFIG_HOME")) / "zidozizivaz" / "settings";
	fs::create_directories(standard.parent_path());
	std::ofstream(standard) << "int8 detail 4\n";
	const test::ProcessResult fallback = run_headless({"--module", kFakeSaver, "--frames", "1"});
	EXPECT_NE(fallback.out.find("detail=4\n"), std::string::npos) << fallback.out;
	fs::remove(standard);
}


TEST(HostProgramSaver, DamagedSettingsAreWarnedAboutOnceAndTheRunGoesOn)
{
	const fs::path settings = test::home_path("damaged");
	std::ofstream(settings) << "int8 detail 3\nint8 detail lots\n";
	const test::ProcessResult result
		= run_headless({"--module", kFakeSaver, "--frames", "1", "--settings", settings});
	EXPECT_EQ(result.exitStatus, 0);
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_NE(result.err.find(settings.string()), std::string::npos);
	EXPECT_NE(result.out.find("detail=none\n"), std::string::npos) << result.out;
}


TEST(HostProgramSaver, SaverThatFailsToSetUpOrStartEndsWithStatusOne)
{
	const struct
	{
		const char* behaviour;
		const char* said;
		const char* log;
	} cases[] = {
		{"init-fail", "InitCheck returned B_ERROR", "create image=1 detail=none\ndestroyed\n"},
		{"start-fail", "StartSaver returned B_ERROR",
			"create image=1 detail=none\nstart 32x24 preview=0 tick=50000\ndestroyed\n"},
		{"no-saver", "no saver", ""},
	};
	for (const auto& c : cases) {
		const test::ProcessResult result
			= run_headless({"--module", kFakeSaver, "--frames", "3"}, c.behaviour);
		EXPECT_EQ(result.exitStatus, 1) << c.behaviour;
		ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
		EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
		EXPECT_EQ(result.out, c.log) << c.behaviour;
	}

	// The settings panel says the same of a saver that cannot be set up.
	test::ProcessOptions options;
	options.environment.push_back({"ZZ_FAKE_SAVER", "init-fail"});
	const test::ProcessResult config
		= test::run_host({"--config", "--screenshot", test::home_path("config.png").string(),
							 "--module", kFakeSaver},
			options);
	EXPECT_EQ(config.exitStatus, 1);
	ASSERT_EQ(config.ErrorLines().size(), 1u) << config.err;
	EXPECT_NE(config.err.find("InitCheck returned B_ERROR"), std::string::npos) << config.err;
	EXPECT_FALSE(fs::exists(test::home_path("config.png")));
}


TEST(HostProgramSaver, StopSignalsStopDeleteAndUnloadInThatOrderThenEndByTheSignal)
{
	// The order saver also says when its image is unloaded.
	const struct
	{
		std::string module;
		const char* drawing; // what it prints while it draws
		const char* end; // how what it printed ends
	} cases[] = {
		{kFakeSaver, "draw 3 ", "stop\ndestroyed\n"},
		{kOrderSaver, "draw 3\n", "\nstop\ndestroyed\nunloaded savers=0\n"},
	};
	for (const auto& c : cases) {
		for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
			SCOPED_TRACE(c.module + ": " + strsignal(signal));
			test::Process host(
				{test::host_binary(), "--headless", "--size", "16x12", "--module", c.module});
			ASSERT_TRUE(host.WaitForOutput(c.drawing)) << host.Wait().err;
			ASSERT_EQ(kill(host.Pid(), signal), 0);
			const test::ProcessResult result = host.Wait();
			EXPECT_FALSE(result.timedOut);
			// As hacks end: the parent sees what ended the run.
			EXPECT_EQ(result.signal, signal) << result.err;
			EXPECT_EQ(result.err, "");
			// Headless frames come without waiting, so the signal meets some
			// frame.
			EXPECT_TRUE(result.out.ends_with(c.end))
				<< result.out.substr(result.out.size() > 200 ? result.out.size() - 200 : 0);
			EXPECT_EQ(result.out.find("stop\n"), result.out.rfind("stop\n"));
		}
	}
}


// --pid-file names this process while it runs, for a script that must end
// exactly it; the file goes with the run, and one that cannot be written
// stops the run before the saver starts.
TEST(HostProgramSaver, PidFileHoldsTheProcessWhileItRuns)
{
	const std::string path = test::home_path("saver.pid").string();
	test::Process host({test::host_binary(), "--headless", "--size", "16x12", "--module",
		kFakeSaver, "--pid-file", path});
	ASSERT_TRUE(host.WaitForOutput("draw 1 ")) << host.Wait().err;
	std::ifstream file(path);
	const std::string held(std::istreambuf_iterator<char>(file), {});
	EXPECT_EQ(held, std::to_string(host.Pid()) + "\n");
	ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
	EXPECT_EQ(host.Wait().signal, SIGTERM);
	EXPECT_FALSE(fs::exists(path));

	const std::string folder = test::home_path("").string();
	const test::ProcessResult refused
		= run_headless({"--module", kFakeSaver, "--frames", "1", "--pid-file", folder});
	EXPECT_EQ(refused.exitStatus, 1);
	EXPECT_EQ(refused.ErrorLines(),
		std::vector<std::string>{"zidozizivaz: --pid-file: cannot "
								 "write "
			+ folder + ": Is a directory"});
	EXPECT_EQ(refused.out, "");
}


TEST(HostProgramSaver, ARunUnderNohupKeepsGoingOnSighup)
{
	// nohup ignores SIGHUP, which then never arrives; SIGTERM still stops.
	test::Process host({"/usr/bin/nohup", test::host_binary(), "--headless", "--size", "16x12",
		"--module", kFakeSaver});
	ASSERT_TRUE(host.WaitForOutput("draw 3 ")) << host.Wait().err;
	ASSERT_EQ(kill(host.Pid(), SIGHUP), 0);
	ASSERT_EQ(kill(host.Pid(), SIGTERM), 0);
	const test::ProcessResult result = host.Wait();
	EXPECT_EQ(result.signal, SIGTERM) << result.err;
	EXPECT_TRUE(result.out.ends_with("stop\ndestroyed\n"));
}

TEST(HostProgramSaver, OtherSignalsKeepTheirDefaultAction)
{
	for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM}) {
		SCOPED_TRACE(strsignal(signal));
		test::Process host(
			{test::host_binary(), "--headless", "--size", "16x12", "--module", kFakeSaver});
		ASSERT_TRUE(host.WaitForOutput("draw 3 ")) << host.Wait().err;
		ASSERT_EQ(kill(host.Pid(), signal), 0);
		const test::ProcessResult result = host.Wait();
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.signal, signal) << result.err;
		EXPECT_EQ(result.out.find("stop\n"), std::string::npos);
	}
}
