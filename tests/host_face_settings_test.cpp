// The real module run by the host with the settings that a user left: a
// stored detail outside 1 to 10 runs within the memory that its mesh needs;
// a settings file that cannot be used is warned about once (not at all when
// empty), the run has the module's default detail 5, and the file stays
// exactly as it was.
#include <gtest/gtest.h>

#include "geometry/RVTriangle.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;


namespace {

using test::read_file;
using test::write_file;


// The first frame that the real module draws at 64x48 with these arguments,
// as the bytes of its PNG file; the run's result in `result`.
std::string
first_frame(
	const std::string& name, std::vector<std::string> arguments, test::ProcessResult& result)
{
	const fs::path output = test::home_path("files/frames-" + name);
	fs::remove_all(output);
	arguments.insert(
		arguments.end(), {"--output", output.string(), "--frames", "1", "--size", "64x48"});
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


int64
triangle_bytes(int detail)
{
	return int64(200) * detail * detail * int64(sizeof(RVTriangle));
}


// The mesh's triangles and the exponentials of its grid: six doubles for
// each of its (10 detail + 1)^2 points.
int64
mesh_bytes(int detail)
{
	const int64 lines = 10 * int64(detail) + 1;
	return triangle_bytes(detail) + lines * lines * 6 * int64(sizeof(double));
}


// The largest resident size of any child process that has ended, in bytes.
int64
children_peak_rss()
{
	rusage usage = {};
	getrusage(RUSAGE_CHILDREN, &usage);
	return int64(usage.ru_maxrss) * 1024;
}

} // namespace


TEST(HostFaceSettings, AStoredDetailOutsideOneToTenRunsWithinTheMemoryItsMeshNeeds)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "detail";
	fs::create_directories(folder);
	auto start = [&](int detail) {
		const fs::path settings = folder / ("settings" + std::to_string(detail));
		std::ofstream(settings) << "int8 detail " << detail << "\n";
		const fs::path output = folder / ("frames" + std::to_string(detail));
		// One frame: the sanitizer build makes the large ones slow, so their
		// guard is long (within the test's own limit of 300 s).
		test::ProcessOptions options;
		options.timeout = std::chrono::seconds(240);
		return std::make_unique<test::Process>(
			std::vector<std::string>{test::host_binary(), "--output", output.string(), "--frames",
				"1", "--size", "64x64", "--settings", settings.string()},
			options);
	};
	auto check = [&](int detail, test::Process& process) {
		const test::ProcessResult result = process.Wait();
		EXPECT_EQ(result.exitStatus, 0) << detail << ": " << result.err;
		EXPECT_EQ(result.err, "") << detail;
		EXPECT_TRUE(fs::exists(folder / ("frames" + std::to_string(detail)) / "frame-0000.png"))
			<< detail;
	};
	auto run = [&](int detail) { check(detail, *start(detail)); };

	// The host's own needs, with a mesh too small to count. (A child's peak
	// includes the peak of this process when it was started, so this test
	// comes before the one that holds a large file in this process.)
	run(1);
	const int64 baseline = children_peak_rss();
	// The mesh, a quarter more for what an allocator (or the sanitizers'
	// shadow) adds, and 16 MB for the rest of the frame.
	auto bound = [&](int detail) {
		return baseline + mesh_bytes(detail) + mesh_bytes(detail) / 4 + (16 << 20);
	};

	// The peak is over all children so far: the small ones first.
	for (const int detail : {0, -3, 12}) {
		run(detail);
		EXPECT_LE(children_peak_rss(), bound(12)) << detail;
	}
	// The two large ones side by side, to halve the wait.
	const auto large = start(127);
	const auto largest = start(-128);
	check(127, *large);
	check(-128, *largest);
	EXPECT_LE(children_peak_rss(), bound(128));
	// The large meshes were made at all.
	EXPECT_GE(children_peak_rss(), baseline + triangle_bytes(127));
}


TEST(HostFaceSettings, UnusableFilesGiveOneWarningDetailFiveAndStayAsTheyWere)
{
	test::ProcessResult result;
	const std::string detailFive = first_frame("five", {"-detail", "5"}, result);
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	ASSERT_FALSE(detailFive.empty());
	// The comparison can tell a detail apart.
	const fs::path three = test::home_path("files/three");
	write_file(three, "int8 detail 3\n");
	EXPECT_NE(first_frame("three", {"--settings", three.string()}, result), detailFive);

	std::mt19937 random(20261222);
	std::string junk(10 * 1024 * 1024, '\0');
	for (char& byte : junk)
		byte = char(random());

	enum Kind {
		kFile,
		kFolder,
		kLink
	};
	const struct
	{
		const char* name;
		Kind kind;
		std::string bytes; // a file's content, or a link's target
		bool warned;
	} cases[] = {
		// The good first line must not be taken either.
		{"corrupt", kFile, "int8 detail 3\nint8 detail three\n", true},
		{"empty", kFile, "", false},
		{"binary", kFile,
			std::string("\x7f"
						"ELF\x02\x01\x01\0\0\0int8 detail 3\n",
				24),
			true},
		{"folder", kFolder, "", true},
		// A regular file whose read fails with EIO, for root as well.
		{"unreadable", kLink, "/proc/self/mem", true},
		{"junk", kFile, junk, true},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path path = test::home_path(std::string("files/settings-") + c.name);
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
