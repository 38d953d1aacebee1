// The host program's --output: a PNG file of every frame, the frame rate in
// them only when asked, and the ways such a run fails.
#include <gtest/gtest.h>

#include "host/headless/HeadlessTarget.h"
#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;


namespace {

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";


// The fake saver's pixel (x, y) of frame f.
uint32_t
fake_pixel(int frame, int x, int y)
{
	return uint32_t(frame & 0xff) << 16 | uint32_t(x & 0xff) << 8 | uint32_t(y & 0xff);
}

} // namespace


TEST(HostProgramOutput, WritesEveryFrameAsPng)
{
	const fs::path folder = test::home_path("out") / "frames";
	const test::ProcessResult result = test::run_host(
		{"--output", folder.string(), "--size", "300x7", "--frames", "3", "--module", kFakeSaver});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_TRUE(result.out.ends_with("zidozizivaz: wrote 3 frames to " + folder.string()
		+ " (frame-0000.png to frame-0002.png)\n"))
		<< result.out;
	EXPECT_EQ(test::folder_entries(folder),
		(std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png"}));
	for (int frame = 0; frame < 3; frame++) {
		test::PngImage image;
		std::string error;
		ASSERT_TRUE(
			test::read_png(folder / host::HeadlessTarget::FrameFileName(frame), image, error))
			<< error;
		EXPECT_EQ(image.colorType, PNG_COLOR_TYPE_RGB);
		ASSERT_EQ(image.width, 300);
		ASSERT_EQ(image.height, 7);
		for (int y = 0; y < 7; y++) {
			for (int x = 0; x < 300; x++)
				ASSERT_EQ(image.At(x, y), fake_pixel(frame, x, y)) << x << "," << y;
		}
	}
}


TEST(HostProgramOutput, OlderFramesLeftInTheFolderAreWarnedAboutOnce)
{
	const fs::path folder = test::home_path("again");
	fs::create_directories(folder);
	for (const char* name : {"frame-0000.png", "frame-0003.png", "frame-0004.png", "notes.txt"})
		std::ofstream(folder / name) << "old";
	const test::ProcessResult result = test::run_host(
		{"--output", folder.string(), "--size", "4x4", "--frames", "2", "--module", kFakeSaver});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.ErrorLines(),
		std::vector<std::string>({"zidozizivaz: warning: " + folder.string()
			+ " still holds 2 older frame-*.png files that this run did not overwrite"}));
	EXPECT_NE(result.out.find("wrote 2 frames"), std::string::npos) << result.out;
	EXPECT_EQ(test::read_file(folder / "frame-0003.png"), "old");

	// A run that overwrote them all has nothing to warn about.
	const test::ProcessResult longer = test::run_host(
		{"--output", folder.string(), "--size", "4x4", "--frames", "5", "--module", kFakeSaver});
	ASSERT_EQ(longer.exitStatus, 0) << longer.err;
	EXPECT_EQ(longer.err, "");
}


TEST(HostProgramOutput, WithoutFramesIsOneRiseAndFallAtTheDefaultSize)
{
	const fs::path folder = test::home_path("forty");
	const test::ProcessResult result
		= test::run_host({"--output", folder.string(), "--module", kFakeSaver});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	const auto names = test::folder_entries(folder);
	ASSERT_EQ(names.size(), 40u);
	EXPECT_EQ(names.front(), "frame-0000.png");
	EXPECT_EQ(names.back(), "frame-0039.png");
	test::PngImage image;
	std::string error;
	ASSERT_TRUE(test::read_png(folder / names.back(), image, error)) << error;
	EXPECT_EQ(image.width, 1024);
	EXPECT_EQ(image.height, 768);
	EXPECT_EQ(image.At(1023, 767), fake_pixel(39, 1023, 767));
}


// A saver that draws only a spot of its view (the middle ninth): every frame
// shows the view colour around it, black for a transparent one.
TEST(HostProgramOutput, TheViewColourIsWhatAFrameShowsWhereTheSaverDrewNothing)
{
	const struct
	{
		const char* behaviours;
		uint32_t around;
	} cases[] = {
		{"spot", 0},
		{"spot,red-view", 0xff0000},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.behaviours);
		const fs::path folder = test::home_path(c.behaviours);
		test::ProcessOptions options;
		options.environment = {{"ZZ_FAKE_SAVER", c.behaviours}};
		const std::vector<std::string> arguments = {"--output", folder.string(), "--size", "30x12",
			"--frames", "2", "--module", kFakeSaver};
		const test::ProcessResult result = test::run_host(arguments, options);
		ASSERT_EQ(result.exitStatus, 0) << result.err;
		for (int frame = 0; frame < 2; frame++) {
			test::PngImage image;
			std::string error;
			ASSERT_TRUE(
				test::read_png(folder / host::HeadlessTarget::FrameFileName(frame), image, error))
				<< error;
			ASSERT_EQ(image.width, 30);
			ASSERT_EQ(image.height, 12);
			for (int y = 0; y < 12; y++) {
				for (int x = 0; x < 30; x++) {
					const bool spot = x >= 10 && x < 20 && y >= 4 && y < 8;
					ASSERT_EQ(image.At(x, y), spot ? fake_pixel(frame, x - 10, y - 4) : c.around)
						<< frame << ": " << x << "," << y;
				}
			}
		}
	}
}


TEST(HostProgramOutput, FrameRateGoesIntoThePicturesOnlyWhenAsked)
{
	const fs::path plain = test::home_path("plain");
	const fs::path shown = test::home_path("fps");
	for (const auto& [folder, extra] :
		{std::pair{plain, std::vector<std::string>{}}, {shown, {"-fps"}}}) {
		std::vector<std::string> arguments = {"--output", folder.string(), "--size", "200x100",
			"--frames", "2", "--module", kFakeSaver};
		arguments.insert(arguments.end(), extra.begin(), extra.end());
		const test::ProcessResult result = test::run_host(arguments);
		ASSERT_EQ(result.exitStatus, 0) << result.err;
	}
	test::PngImage without;
	test::PngImage with;
	std::string error;
	ASSERT_TRUE(test::read_png(plain / "frame-0001.png", without, error)) << error;
	ASSERT_TRUE(test::read_png(shown / "frame-0001.png", with, error)) << error;
	ASSERT_EQ(with.width, 200);
	ASSERT_EQ(with.height, 100);
	// The text stays in the bottom-left corner: the top half and the right
	// half are the saver's own pixels, and the corner differs.
	int changed = 0;
	for (int y = 0; y < 100; y++) {
		for (int x = 0; x < 200; x++) {
			EXPECT_EQ(without.At(x, y), fake_pixel(1, x, y));
			if (with.At(x, y) != without.At(x, y)) {
				changed++;
				EXPECT_TRUE(x < 100 && y >= 50) << x << "," << y;
			}
		}
	}
	EXPECT_GT(changed, 0);
}


TEST(HostProgramOutput, UnwritableOutputFolderGivesOneLineAndStatusOne)
{
	const fs::path blocker = test::home_path("not-a-folder");
	std::ofstream(blocker) << "x";
	for (const fs::path& folder : {blocker, blocker / "below"}) {
		const test::ProcessResult result
			= test::run_host({"--output", folder.string(), "--module", kFakeSaver});
		EXPECT_EQ(result.exitStatus, 1) << folder;
		ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
		EXPECT_NE(result.err.find(folder.string()), std::string::npos) << result.err;
		// The saver was never made.
		EXPECT_EQ(result.out, "");
	}
}


TEST(HostProgramOutput, ALineThatCannotBeWrittenIsStatusOne)
{
	const fs::path folder = test::home_path("frames");
	const fs::path settings = test::home_path("bad-settings");
	test::write_file(settings, "int8 detail seven\n");
	const struct
	{
		const char* what;
		const char* redirect;
		std::vector<std::string> arguments;
		const char* said;
	} cases[] = {
		// The closing line, naming the frames written.
		{"standard output", ">/dev/full", {}, "zidozizivaz: cannot write to standard output: "},
		// The warning about the settings file; nothing can say so.
		{"standard error", "2>/dev/full", {"--settings", settings.string()}, ""},
	};
	for (const auto& c : cases) {
		std::vector<std::string> arguments = {"/bin/sh", "-c",
			std::string("exec \"$@\" ") + c.redirect, "sh", test::host_binary(), "--output",
			folder.string(), "--frames", "1", "--size", "8x8", "--module", kFakeSaver};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		const test::ProcessResult result = test::run_process(arguments);
		EXPECT_EQ(result.exitStatus, 1) << c.what << ": " << result.err;
		EXPECT_TRUE(result.err.starts_with(c.said)) << c.what << ": " << result.err;
		EXPECT_TRUE(fs::exists(folder / "frame-0000.png")) << c.what;
	}
}


TEST(HostProgramOutput, AFrameIsWrittenOnlyAsAPlainFileOfTheOutputFolder)
{
	// A symbolic link would put the picture elsewhere; a FIFO without a
	// reader would hang the host in open().
	const fs::path outside = test::home_path("outside.txt");
	std::ofstream(outside) << "keep";
	const struct
	{
		const char* name;
		bool link;
		const char* reason;
	} cases[] = {
		{"linked-frames", true, "it is a symbolic link"},
		{"fifo-frames", false, "it is not a plain file"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path folder = test::home_path(c.name);
		fs::create_directories(folder);
		const fs::path first = folder / host::HeadlessTarget::FrameFileName(0);
		if (c.link)
			fs::create_symlink(outside, first);
		else
			ASSERT_EQ(mkfifo(first.c_str(), 0600), 0);

		test::ProcessOptions options;
		options.timeout = std::chrono::seconds(20);
		const test::ProcessResult result = test::run_host(
			{"--output", folder.string(), "--size", "8x8", "--frames", "2", "--module", kFakeSaver},
			options);
		EXPECT_EQ(result.exitStatus, 1);
		EXPECT_EQ(result.ErrorLines(),
			std::vector<std::string>(
				{"zidozizivaz: cannot write " + first.string() + ": " + c.reason}));
		EXPECT_EQ(fs::is_symlink(first), c.link);
		EXPECT_EQ(fs::is_fifo(fs::symlink_status(first)), !c.link);
	}
	std::ifstream kept(outside);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}


TEST(HostProgramOutput, FullDiskDuringOutputEndsWithStatusOne)
{
	// A file size limit makes the second frame's file fail to be written.
	const fs::path folder = test::home_path("limited");
	const test::ProcessResult result = test::run_process(
		{"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\" \"$@\"", test::host_binary(), "--output",
			folder.string(), "--size", "640x480", "--frames", "5", "--module", kFakeSaver});
	EXPECT_EQ(result.exitStatus, 1) << result.err;
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_NE(result.err.find(".png"), std::string::npos) << result.err;
	// The saver was stopped and deleted all the same.
	EXPECT_NE(result.out.find("stop\ndestroyed\n"), std::string::npos) << result.out;
}


namespace {

// A pid that no process has: a child that has ended and been reaped.
pid_t
gone_pid()
{
	const pid_t child = fork();
	if (child == 0)
		_exit(0);
	waitpid(child, nullptr, 0);
	return child;
}


// Whether the file ends as every whole PNG does: the IEND chunk.
bool
has_png_end(const fs::path& path)
{
	static const std::string kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
	return test::read_file(path).ends_with(kEnd);
}

} // namespace


TEST(HostProgramOutput, AKilledRunLeavesOnlyWholeFramesAndTheNextRunRemovesWhatItLeft)
{
	const fs::path folder = test::home_path("killed");
	// Large frames, so that the signal comes while one is being written.
	test::Process host({test::host_binary(), "--output", folder.string(), "--size", "4096x4096",
		"--frames", "3", "--module", kFakeSaver});
	// A guard only: the first file appears within a second.
	const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (
		(!fs::exists(folder) || fs::is_empty(folder)) && std::chrono::steady_clock::now() < guard)
		usleep(1000);
	ASSERT_EQ(kill(host.Pid(), SIGUSR1), 0);
	const test::ProcessResult result = host.Wait();
	ASSERT_EQ(result.signal, SIGUSR1) << result.err;

	std::vector<std::string> temporary;
	for (const std::string& name : test::folder_entries(folder)) {
		if (name.starts_with("frame-"))
			EXPECT_TRUE(has_png_end(folder / name)) << name;
		else {
			// Hidden, and never matched by frame-*.png.
			EXPECT_TRUE(name.starts_with(".frame-") && name.ends_with(".tmp")) << name;
			temporary.push_back(name);
		}
	}
	EXPECT_FALSE(temporary.empty()) << "the signal came between two frames";

	// What the next run removes: the killed run's files and those of
	// another dead writer; not those of a writer that runs (this test) nor
	// names of another form.
	const std::string dead = std::to_string(gone_pid());
	const std::string alive = std::to_string(getpid());
	const std::vector<std::string> kept
		= {".frame-0007.png." + alive + ".0a1b2c.tmp", ".notes.txt." + dead + ".0a1b2c.tmp",
			".frame-0007.png." + dead + ".tmp", "frame-0007.png." + dead + ".0a1b2c.tmp"};
	for (const std::string& name : kept)
		test::write_file(folder / name, "kept");
	test::write_file(folder / (".frame-0009.png." + dead + ".0a1b2c.tmp"), "stale");
	const test::ProcessResult next = test::run_host(
		{"--output", folder.string(), "--size", "8x8", "--frames", "1", "--module", kFakeSaver});
	ASSERT_EQ(next.exitStatus, 0) << next.err;
	std::vector<std::string> hidden;
	for (const std::string& name : test::folder_entries(folder)) {
		if (name.ends_with(".tmp"))
			hidden.push_back(name);
	}
	std::vector<std::string> expected = kept;
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(hidden, expected);
}


TEST(HostProgramOutput, TheScreenshotIsWrittenWholeAndItsStaleTemporaryFileRemoved)
{
	const fs::path folder = test::home_path("shots");
	fs::create_directories(folder);
	const std::string dead = std::to_string(gone_pid());
	const fs::path stale = folder / (".panel.png." + dead + ".0a1b2c.tmp");
	const fs::path other = folder / (".other.png." + dead + ".0a1b2c.tmp");
	test::write_file(stale, "stale");
	test::write_file(other, "kept");
	test::write_file(folder / "panel.png", "old");
	const test::ProcessResult result = test::run_host(
		{"--config", "--screenshot", (folder / "panel.png").string(), "--module", kFakeSaver});
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_TRUE(has_png_end(folder / "panel.png"));
	EXPECT_EQ(test::folder_entries(folder),
		(std::vector<std::string>{other.filename().string(), "panel.png"}));
}


TEST(HostProgramOutput, AFrameTooLargeForTheMemoryEndsWithOneLineAndStatusOne)
{
	const fs::path folder = test::home_path("no-memory");
	const struct
	{
		const char* name;
		std::vector<std::string> arguments;
	} cases[] = {
		{"headless", {"--headless", "--module", kFakeSaver}},
		{"headless, the real module", {"--headless"}},
		{"output", {"--output", folder.string(), "--module", kFakeSaver}},
		{"output with the frame rate",
			{"--output", folder.string(), "-fps", "--module", kFakeSaver}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> arguments
			= {test::host_binary(), "--frames", "1", "--size", "16384x16384"};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		const test::ProcessResult result = test::run_with_little_memory(arguments);
		EXPECT_EQ(result.exitStatus, 1);
		EXPECT_EQ(result.ErrorLines(),
			std::vector<std::string>{
				"zidozizivaz: frame of 16384x16384 needs 1024 MiB: out of memory"});
	}
	EXPECT_TRUE(test::folder_entries(folder).empty());
}
