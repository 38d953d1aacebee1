// Loading the saver module, and how the host drives what it made: a module
// that cannot be used gives one line and status 1; a usable one is created,
// started, drawn, stopped and deleted in that order.
#include "host/ModuleImage.h"

#include "tests/support/host_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;


namespace {

// The fake saver writes a log line to standard output for each call the host makes on it, so the
// HostProgram tests can compare a run's output with the expected sequence of calls.
const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";
// A real shared object that does not offer the saver factory. It serves twice: cut short it gives
// damaged modules, and whole it gives one that fails only at the lookup of
// instantiate_screen_saver.
const std::string kPlatformLibrary
	= ZZ_BINARY_DIR "/lib/zidozizivaz/libzidozizivaz-platform.so";


// Makes the folder but not the file, so scratch("missing") names a path that does not exist. HOME
// must be set, as a path cannot be built from a null pointer. Tests that run under the same HOME
// share the folder, so each needs names of its own.
fs::path
scratch(const std::string& name)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "modules";
	fs::create_directories(folder);
	return folder / name;
}


// A copy of the first `size` bytes of a file.
fs::path
truncated_copy(const std::string& from, size_t size, const std::string& name)
{
	// The source must be longer than `size`: substr stops at the end of the bytes, and a shorter
	// source would be copied whole.
	std::ifstream in(from, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const fs::path path = scratch(name);
	// The unnamed stream is closed at the end of this statement, so the bytes are in the file
	// before a caller loads it.
	std::ofstream(path, std::ios::binary) << bytes.substr(0, size);
	return path;
}


// Runs the host program with the fixed options in front of the caller's: {"--module", p} becomes
// --headless --size 32x24 --module p. That size is the 32x24 in the expected logs. `behaviour`
// reaches the fake saver through the environment, not the command line.
test::ProcessResult
run_headless(std::vector<std::string> arguments, const std::string& behaviour = "")
{
	test::ProcessOptions options;
	options.environment.push_back({"ZZ_FAKE_SAVER", behaviour});
	arguments.insert(arguments.begin(), {"--headless", "--size", "32x24"});
	return test::run_host(arguments, options);
}

}	// namespace


TEST(ModuleImage, UnusableFilesGiveOneLineNamingFileAndReason)
{
	const fs::path text = scratch("text-module");
	std::ofstream(text) << "not a module\n";
	const fs::path empty = scratch("empty-module");
	// Opening the stream is what creates the file of zero bytes. The call to flush makes this an
	// expression; without it the line would declare a variable named `empty`.
	std::ofstream(empty).flush();
	const fs::path folder = scratch("folder-module");
	fs::create_directories(folder);

	// `reason` is only a part of the expected message. The three cuts end at different depths: 64
	// bytes is just the header of a 64-bit ELF file, the longer two also hold some of what follows
	// it.
	const struct
	{
		std::string path;
		const char* reason;
	} cases[] = {
		{scratch("missing").string(), "No such file"},
		{text.string(), "not a shared object"},
		{empty.string(), "not a shared object"},
		{folder.string(), "directory"},
		{truncated_copy(kPlatformLibrary, 64, "header-only").string(), "truncated"},
		{truncated_copy(kPlatformLibrary, 5000, "short").string(), "truncated"},
		{truncated_copy(kPlatformLibrary, 40000, "cut").string(), "truncated"},
		{kPlatformLibrary, "instantiate_screen_saver"},
	};
	for (const auto& c : cases) {
		std::string error;
		EXPECT_EQ(host::ModuleImage::Load(c.path, error), nullptr) << c.path;
		EXPECT_NE(error.find(c.path), std::string::npos) << error;
		EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " in " << error;
		EXPECT_EQ(error.find('\n'), std::string::npos);

		// The program says the same in one line, with status 1.
		const test::ProcessResult result = run_headless({"--module", c.path});
		EXPECT_EQ(result.exitStatus, 1) << c.path;
		ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
		EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
	}
}


TEST(ModuleImage, LoadsAModuleAndFindsItsFactory)
{
	std::string error;
	const auto image = host::ModuleImage::Load(kFakeSaver, error);
	ASSERT_NE(image, nullptr) << error;
	EXPECT_NE(image->Factory(), nullptr);
	EXPECT_EQ(image->Path(), kFakeSaver);
}


TEST(ModuleImage, DefaultModuleIsBesideTheProgramNotInTheWorkingFolder)
{
	std::string error;
	const std::string path = host::default_module_path(error);
	// The test program lives in build/tests, so "beside" it is build/lib/...
	EXPECT_EQ(path, fs::path(ZZ_BINARY_DIR "/lib/zidozizivaz/ZIDoziziZivaz").lexically_normal())
		<< error;

	// A module in the working folder's ../lib is not taken.
	const fs::path work = scratch("work");
	fs::create_directories(work / "bin");
	fs::create_directories(work / "lib/zidozizivaz");
	// Without overwrite_existing, copy_file would throw when the copy is still there from an
	// earlier run under the same HOME.
	fs::copy_file(kFakeSaver, work / "lib/zidozizivaz/ZIDoziziZivaz",
		fs::copy_options::overwrite_existing);
	// The working folder belongs to the whole process, so it is put back for the tests that
	// follow. The check in between is an EXPECT, which lets the test go on to that step even when
	// it fails.
	const fs::path saved = fs::current_path();
	fs::current_path(work / "bin");
	EXPECT_EQ(host::default_module_path(error), path);
	fs::current_path(saved);
}


TEST(HostProgram, DrivesTheSaverInOrderAndUnloadsIt)
{
	const test::ProcessResult result = run_headless({"--module", kFakeSaver, "--frames", "3"});
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	// The whole output is compared, so an extra, missing or misplaced call fails the test, such as
	// a fourth draw or a stop after the deletion.
	EXPECT_EQ(result.out,
		"create image=1 detail=none\n"
		"start 32x24 preview=0 tick=50000\n"
		"draw 0 32x24\n"
		"draw 1 32x24\n"
		"draw 2 32x24\n"
		"stop\n"
		"destroyed\n");
}


TEST(HostProgram, DelayAndDetailReachTheSaver)
{
	const test::ProcessResult result = run_headless(
		{"--module", kFakeSaver, "--frames", "1", "-delay", "1234", "-detail", "9"});
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_NE(result.out.find("create image=1 detail=9\n"), std::string::npos) << result.out;
	EXPECT_NE(result.out.find("start 32x24 preview=0 tick=1234\n"), std::string::npos);
}


TEST(HostProgram, SavedDetailReachesTheSaverAndDetailOptionWinsWithoutSaving)
{
	const fs::path settings = scratch("settings");
	// The comment line is there to be lost: a host that wrote the settings back from its parsed
	// values would be unlikely to reproduce it, and the comparison of the full text below would
	// fail.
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
	const fs::path standard
		= fs::path(std::getenv("XDG_CONFIG_HOME")) / "zidozizivaz" / "settings";
	fs::create_directories(standard.parent_path());
	std::ofstream(standard) << "int8 detail 4\n";
	const test::ProcessResult fallback = run_headless({"--module", kFakeSaver, "--frames", "1"});
	EXPECT_NE(fallback.out.find("detail=4\n"), std::string::npos) << fallback.out;
	// Other tests run without --settings and expect detail=none; a default file left here would
	// give them detail=4 if they share this XDG_CONFIG_HOME.
	fs::remove(standard);
}


TEST(HostProgram, DamagedSettingsAreWarnedAboutOnceAndTheRunGoesOn)
{
	const fs::path settings = scratch("damaged");
	// The first line is good and the second is not. The expected detail=none shows that one bad
	// line discards the value 3 read before it as well.
	std::ofstream(settings) << "int8 detail 3\nint8 detail lots\n";
	const test::ProcessResult result
		= run_headless({"--module", kFakeSaver, "--frames", "1", "--settings", settings});
	EXPECT_EQ(result.exitStatus, 0);
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_NE(result.err.find(settings.string()), std::string::npos);
	EXPECT_NE(result.out.find("detail=none\n"), std::string::npos) << result.out;
}


TEST(HostProgram, SaverThatFailsToSetUpOrStartEndsWithStatusOne)
{
	// `log` shows how far each run came. A saver that fails InitCheck is deleted without being
	// started, one that fails StartSaver is deleted without a stop, and with no saver made there
	// is nothing to log.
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
	// Built by hand because run_headless would add --headless and --size to the --config run.
	options.environment.push_back({"ZZ_FAKE_SAVER", "init-fail"});
	const test::ProcessResult config = test::run_host({"--config", "--screenshot",
		scratch("config.png").string(), "--module", kFakeSaver}, options);
	EXPECT_EQ(config.exitStatus, 1);
	ASSERT_EQ(config.ErrorLines().size(), 1u) << config.err;
	EXPECT_NE(config.err.find("InitCheck returned B_ERROR"), std::string::npos) << config.err;
	// A failed setup must also leave no picture behind.
	EXPECT_FALSE(fs::exists(scratch("config.png")));
}
