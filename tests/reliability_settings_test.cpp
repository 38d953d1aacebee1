// Settings files that cannot be used, with the real module: the host warns
// once (not at all for an empty file), runs with the module's default detail
// 5, and leaves the file exactly as it was.
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <sys/stat.h>

namespace fs = std::filesystem;


namespace {

using test::read_file;
using test::write_file;


fs::path
scratch(const std::string& name)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "reliability";
	fs::create_directories(folder);
	return folder / name;
}


// The first frame that the real module draws at 64x48 with these arguments,
// as the bytes of its PNG file; the run's result in `result`.
std::string
first_frame(const std::string& name, std::vector<std::string> arguments,
	test::ProcessResult& result)
{
	const fs::path output = scratch("frames-" + name);
	fs::remove_all(output);
	arguments.insert(arguments.end(),
		{"--output", output.string(), "--frames", "1", "--size", "64x48"});
	result = test::run_host(arguments);
	return read_file(output / "frame-0000.png");
}


// What lstat() says of a path that must not change: kind, size, mtime.
struct Fingerprint
{
	mode_t mode = 0;
	off_t size = 0;
	timespec mtime = {};

	static Fingerprint Of(const fs::path& path)
	{
		struct stat info = {};
		EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
		return {info.st_mode, info.st_size, info.st_mtim};
	}

	bool operator==(const Fingerprint& other) const
	{
		return mode == other.mode && size == other.size && mtime.tv_sec == other.mtime.tv_sec
			&& mtime.tv_nsec == other.mtime.tv_nsec;
	}
};

}	// namespace


TEST(ReliabilitySettings, UnusableFilesGiveOneWarningDetailFiveAndStayAsTheyWere)
{
	test::ProcessResult result;
	const std::string detailFive = first_frame("five", {"-detail", "5"}, result);
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	ASSERT_FALSE(detailFive.empty());
	// The comparison can tell a detail apart.
	const fs::path three = scratch("three");
	write_file(three, "int8 detail 3\n");
	EXPECT_NE(first_frame("three", {"--settings", three.string()}, result), detailFive);

	std::mt19937 random(20261222);
	std::string junk(10 * 1024 * 1024, '\0');
	for (char& byte : junk)
		byte = char(random());

	enum Kind { kFile, kFolder, kLink };
	const struct
	{
		const char* name;
		Kind kind;
		std::string bytes;	// a file's content, or a link's target
		bool warned;
	} cases[] = {
		// The good first line must not be taken either.
		{"corrupt", kFile, "int8 detail 3\nint8 detail three\n", true},
		{"empty", kFile, "", false},
		{"binary", kFile, std::string("\x7f" "ELF\x02\x01\x01\0\0\0int8 detail 3\n", 24), true},
		{"folder", kFolder, "", true},
		// A regular file whose read fails with EIO, for root as well.
		{"unreadable", kLink, "/proc/self/mem", true},
		{"junk", kFile, junk, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path path = scratch(std::string("settings-") + c.name);
		if (c.kind == kFile)
			write_file(path, c.bytes);
		else if (c.kind == kFolder)
			fs::create_directory(path);
		else
			fs::create_symlink(c.bytes, path);
		const Fingerprint before = Fingerprint::Of(path);

		EXPECT_EQ(first_frame(c.name, {"--settings", path.string()}, result), detailFive);
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		if (c.warned) {
			ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
			EXPECT_NE(result.err.find(path.string()), std::string::npos) << result.err;
		} else
			EXPECT_EQ(result.err, "");

		EXPECT_TRUE(Fingerprint::Of(path) == before);
		if (c.kind == kFile)
			EXPECT_TRUE(read_file(path) == c.bytes);
		else if (c.kind == kLink)
			EXPECT_EQ(fs::read_symlink(path), c.bytes);
		else
			EXPECT_TRUE(fs::is_empty(path));
	}
}
