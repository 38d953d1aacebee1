// Making an output or settings folder as mkdir -p does, and saying what was
// in the way.
#include <gtest/gtest.h>

#include "host/posix/Folders.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;


TEST(HostFolders, MakesEveryMissingFolderWithTheModeLessTheUmask)
{
	const test::ScratchFolder scratch("folders");
	ASSERT_FALSE(scratch.Path().empty());
	const fs::path deepest = scratch.Path() / "a" / "b" / "c";
	const mode_t old = umask(022);
	host::FolderFailure failure;
	const bool made = host::make_folders(deepest.string() + "/", 0750, failure);
	umask(old);
	ASSERT_TRUE(made) << failure.part;
	for (const fs::path& folder : {deepest.parent_path().parent_path(), deepest}) {
		struct stat info;
		ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
		EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
		EXPECT_EQ(info.st_mode & 07777, 0750u) << folder;
	}
	// Folders that are there already are fine, and keep their mode.
	EXPECT_TRUE(host::make_folders(deepest.string(), 0700, failure));
	struct stat info;
	ASSERT_EQ(stat(deepest.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0750u);
}


TEST(HostFolders, NamesWhatIsInTheWay)
{
	const test::ScratchFolder scratch("folders");
	ASSERT_FALSE(scratch.Path().empty());
	const fs::path file = scratch.Path() / "file";
	test::write_file(file, "x");
	fs::create_symlink(scratch.Path() / "nowhere", scratch.Path() / "dangling");
	const struct
	{
		fs::path folder;
		fs::path part;
		int code;
		bool unusable;
	} cases[] = {
		// A file where the folder should be.
		{file, file, ENOTDIR, true},
		// A file where a folder on the way should be.
		{file / "below", file / "below", ENOTDIR, false},
		{file / "below" / "deeper", file / "below", ENOTDIR, false},
		// mkdir sees the link, stat does not find what it names.
		{scratch.Path() / "dangling", scratch.Path() / "dangling", ENOENT, true},
	};
	for (const auto& c : cases) {
		host::FolderFailure failure;
		EXPECT_FALSE(host::make_folders(c.folder.string(), 0700, failure)) << c.folder;
		EXPECT_EQ(failure.part, c.part.string());
		EXPECT_EQ(failure.code, c.code) << c.folder;
		EXPECT_EQ(failure.unusable, c.unusable) << c.folder;
	}
	EXPECT_EQ(test::read_file(file), "x");
}
