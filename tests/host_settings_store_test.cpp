// The settings file on disk: reading a missing or damaged one, writing it
// atomically and durably, and where it is.
#include <gtest/gtest.h>

#include "host/SettingsStore.h"
#include "tests/support/test_files.h"

#include <Message.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;


namespace {

using test::read_file;
using test::write_file;


class HostSettingsStore : public testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = fs::path(std::getenv("HOME"))
			/ testing::UnitTest::GetInstance()->current_test_info()->name();
		fs::create_directories(fFolder);
		fPath = fFolder / "settings";
	}

	fs::path fFolder;
	fs::path fPath;
};

} // namespace


TEST_F(HostSettingsStore, MissingFileIsEmptyAndSilent)
{
	std::string warning;
	const BMessage settings = host::SettingsStore(fPath.string()).Load(warning);
	EXPECT_TRUE(settings.IsEmpty());
	EXPECT_EQ(warning, "");
}


TEST_F(HostSettingsStore, UnusableFileGivesOneWarningAndIsLeftAlone)
{
	const std::string good = "int8 detail 7\n";
	const struct
	{
		const char* what;
		std::string text;
	} cases[] = {
		{"bad line", good + "int8 detail seven\n"},
		{"binary",
			std::string("\x7f"
						"ELF\x02\x01\x01\0\0\0",
				10)},
		{"oversized", good + std::string(host::kMaxSettingsSize, '#')},
		{"oversized by one", std::string(host::kMaxSettingsSize, '\n') + "#"},
	};
	for (const auto& c : cases) {
		write_file(fPath, c.text);
		std::string warning;
		const BMessage settings = host::SettingsStore(fPath.string()).Load(warning);
		EXPECT_TRUE(settings.IsEmpty()) << c.what;
		EXPECT_NE(warning.find(fPath.string()), std::string::npos) << c.what << ": " << warning;
		EXPECT_EQ(warning.find('\n'), std::string::npos) << c.what;
		EXPECT_EQ(read_file(fPath), c.text) << c.what;
	}

	// Exactly 64 KiB is still a settings file.
	write_file(fPath, good + std::string(host::kMaxSettingsSize - good.size(), '\n'));
	std::string warning;
	const BMessage settings = host::SettingsStore(fPath.string()).Load(warning);
	EXPECT_EQ(warning, "");
	int8 detail;
	EXPECT_EQ(settings.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 7);
}


TEST_F(HostSettingsStore, FolderAndFifoInPlaceOfTheFileAreWarnedAbout)
{
	fs::create_directory(fPath);
	std::string warning;
	EXPECT_TRUE(host::SettingsStore(fPath.string()).Load(warning).IsEmpty());
	EXPECT_NE(warning.find(fPath.string()), std::string::npos) << warning;

	fs::remove(fPath);
	ASSERT_EQ(mkfifo(fPath.c_str(), 0600), 0);
	warning.clear();
	// Must not wait for a writer.
	EXPECT_TRUE(host::SettingsStore(fPath.string()).Load(warning).IsEmpty());
	EXPECT_NE(warning.find(fPath.string()), std::string::npos) << warning;
}


TEST_F(HostSettingsStore, SaveMakesMissingFoldersPrivateAndRespectsTheUmask)
{
	const fs::path path = fFolder / "new" / "deeper" / "settings";
	BMessage settings;
	settings.AddInt8("detail", 3);
	const mode_t old = umask(027);
	std::string error;
	const bool saved = host::SettingsStore(path.string()).Save(settings, error);
	umask(old);
	ASSERT_TRUE(saved) << error;

	struct stat info;
	ASSERT_EQ(stat((fFolder / "new").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0700u);
	ASSERT_EQ(stat((fFolder / "new" / "deeper").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0700u);
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0640u);
	EXPECT_EQ(read_file(path), "int8 detail 3\n");
	EXPECT_EQ(test::folder_entries(path.parent_path()), std::vector<std::string>{"settings"});

	std::string warning;
	const BMessage back = host::SettingsStore(path.string()).Load(warning);
	int8 detail;
	EXPECT_EQ(back.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 3);
}


TEST_F(HostSettingsStore, SaveReplacesASymlinkInsteadOfWritingThroughIt)
{
	const fs::path elsewhere = fFolder / "elsewhere";
	write_file(elsewhere, "int8 detail 9\n");
	fs::create_symlink(elsewhere, fPath);
	BMessage settings;
	settings.AddInt8("detail", 2);
	std::string error;
	ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(settings, error)) << error;
	EXPECT_FALSE(fs::is_symlink(fPath));
	EXPECT_EQ(read_file(fPath), "int8 detail 2\n");
	EXPECT_EQ(read_file(elsewhere), "int8 detail 9\n");
}


TEST_F(HostSettingsStore, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
	const std::string old = "int8 detail 9\n";
	BMessage settings;
	settings.AddInt8("detail", 2);
	settings.AddString("padding", std::string(4000, 'x').c_str());

	auto failing_write = [](int, const void*, size_t) -> ssize_t {
		errno = ENOSPC;
		return -1;
	};
	auto short_then_fail = [](int fd, const void* data, size_t size) -> ssize_t {
		static bool once = false;
		once = !once;
		if (once)
			return ::write(fd, data, std::min<size_t>(size, 10));
		errno = EIO;
		return -1;
	};
	auto failing_fsync = [](int) {
		errno = EIO;
		return -1;
	};
	auto failing_rename = [](const char*, const char*) {
		errno = EXDEV;
		return -1;
	};
	host::SettingsFileOps seams[] = {
		{failing_write, ::fsync, ::rename},
		{short_then_fail, ::fsync, ::rename},
		{::write, failing_fsync, ::rename},
		{::write, ::fsync, failing_rename},
	};
	for (const host::SettingsFileOps& ops : seams) {
		write_file(fPath, old);
		std::string error;
		EXPECT_FALSE(host::SettingsStore(fPath.string(), ops).Save(settings, error));
		EXPECT_NE(error.find(fPath.string()), std::string::npos) << error;
		EXPECT_EQ(read_file(fPath), old);
		EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"});
	}
}


TEST_F(HostSettingsStore, SaveFailsCleanlyOnRealFileSystemErrors)
{
	BMessage settings;
	settings.AddInt8("detail", 2);

	// The settings path is a folder: the rename fails with EISDIR.
	fs::create_directory(fPath);
	write_file(fPath / "inside", "x");
	std::string error;
	EXPECT_FALSE(host::SettingsStore(fPath.string()).Save(settings, error));
	EXPECT_NE(error.find(fPath.string()), std::string::npos) << error;
	EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"});
	EXPECT_EQ(test::folder_entries(fPath), std::vector<std::string>{"inside"});

	// Its folder is a regular file: ENOTDIR.
	const fs::path blocker = fFolder / "blocker";
	write_file(blocker, "old");
	error.clear();
	EXPECT_FALSE(host::SettingsStore((blocker / "settings").string()).Save(settings, error));
	EXPECT_NE(error.find(std::strerror(ENOTDIR)), std::string::npos) << error;
	EXPECT_EQ(read_file(blocker), "old");
}


TEST_F(HostSettingsStore, SaveFailsCleanlyAtTheFileSizeLimit)
{
	const std::string old = "int8 detail 9\n";
	write_file(fPath, old);
	BMessage settings;
	settings.AddString("padding", std::string(8000, 'x').c_str());

	// A child process, so that the limit and the ignored SIGXFSZ stay there.
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		std::signal(SIGXFSZ, SIG_IGN);
		const rlimit limit = {4096, 4096};
		setrlimit(RLIMIT_FSIZE, &limit);
		std::string error;
		const bool saved = host::SettingsStore(fPath.string()).Save(settings, error);
		_exit(!saved && error.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(read_file(fPath), old);
	EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"});
}


TEST_F(HostSettingsStore, DefaultPathFollowsXdgConfigHomeThenHome)
{
	const std::string home = std::getenv("HOME");
	const std::string config = std::getenv("XDG_CONFIG_HOME");
	std::string error;
	setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
	setenv("HOME", "/home/someone", 1);
	EXPECT_EQ(host::default_settings_path(error), "/somewhere/config/zidozizivaz/settings");
	// Unset, empty or relative: ignored.
	for (const char* value : {"", "relative/config"}) {
		setenv("XDG_CONFIG_HOME", value, 1);
		EXPECT_EQ(host::default_settings_path(error), "/home/someone/.config/zidozizivaz/settings");
	}
	unsetenv("XDG_CONFIG_HOME");
	EXPECT_EQ(host::default_settings_path(error), "/home/someone/.config/zidozizivaz/settings");
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}


namespace {

BMessage
detail_message(int8 detail)
{
	BMessage message;
	message.AddInt8("detail", detail);
	return message;
}

} // namespace


TEST_F(HostSettingsStore, SaveChangesOnlyTheSavedFieldsLines)
{
	const std::string text = "\xef\xbb\xbf# my notes\n\nstring other \"kept\"\r\n"
							 "int8 detail 5\n# after\nbool flag true";
	write_file(fPath, text);
	std::string error;
	std::string kept;
	ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(detail_message(8), error, &kept)) << error;
	EXPECT_EQ(read_file(fPath),
		"\xef\xbb\xbf# my notes\n\nstring other \"kept\"\r\n"
		"int8 detail 8\n# after\nbool flag true");
	EXPECT_EQ(kept, "");
	EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"});

	// The byte-order mark is no part of the first field.
	write_file(fPath, "\xef\xbb\xbfint8 detail 4\n");
	std::string warning;
	int8 detail = 0;
	EXPECT_EQ(host::SettingsStore(fPath.string()).Load(warning).FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 4);
	EXPECT_EQ(warning, "");
}


TEST_F(HostSettingsStore, SavingOverAnUnusableFileKeepsItAsBakFirst)
{
	const std::string big = "int8 detail 3\n" + std::string(host::kMaxSettingsSize, '#');
	const struct
	{
		const char* what;
		std::string text;
		std::string saved;
	} cases[] = {
		{"refused line", "# mine\nint8 detail seven\nbool flag true\n",
			"# mine\nbool flag true\nint8 detail 8\n"},
		{"binary", std::string("int8 detail 3\n\0\n", 16), "int8 detail 8\n"},
		{"larger than 64 KiB", big, "int8 detail 8\n"},
	};
	for (const auto& c : cases) {
		write_file(fPath, c.text);
		// An older one is replaced.
		write_file(fFolder / "settings.bak", "older");
		std::string error;
		std::string kept;
		ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(detail_message(8), error, &kept))
			<< c.what << ": " << error;
		EXPECT_EQ(read_file(fFolder / "settings.bak"), c.text) << c.what;
		EXPECT_EQ(read_file(fPath), c.saved) << c.what;
		EXPECT_NE(kept.find(fPath.string() + ".bak"), std::string::npos) << c.what << ": " << kept;
		EXPECT_EQ(kept.find('\n'), std::string::npos) << c.what;
		EXPECT_EQ(
			test::folder_entries(fFolder), (std::vector<std::string>{"settings", "settings.bak"}))
			<< c.what;
	}
}


TEST_F(HostSettingsStore, SaveKeepsTheReplacedFilesModeAndOwner)
{
	const mode_t old = umask(022);
	for (const mode_t mode : {0640u, 0600u, 0664u}) {
		write_file(fPath, "int8 detail 1\n");
		ASSERT_EQ(chmod(fPath.c_str(), mode), 0);
		// Another owner, which only root can give and keep.
		const bool root = geteuid() == 0;
		if (root) {
			ASSERT_EQ(chown(fPath.c_str(), 4321, 8765), 0);
		}
		std::string error;
		EXPECT_TRUE(host::SettingsStore(fPath.string()).Save(detail_message(2), error)) << error;
		struct stat info;
		ASSERT_EQ(stat(fPath.c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 07777, mode);
		if (root) {
			EXPECT_EQ(info.st_uid, 4321u);
			EXPECT_EQ(info.st_gid, 8765u);
		}
		EXPECT_EQ(read_file(fPath), "int8 detail 2\n");
	}
	umask(old);
}


TEST_F(HostSettingsStore, SaveRemovesTheTemporaryFilesOfWritersThatAreGone)
{
	// A save killed between the create and the rename (kill -9).
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		auto killed_write = [](int, const void*, size_t) -> ssize_t {
			raise(SIGKILL);
			return -1;
		};
		std::string error;
		host::SettingsStore(fPath.string(), {killed_write, ::fsync, ::rename})
			.Save(detail_message(1), error);
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
	const std::vector<std::string> left = test::folder_entries(fFolder);
	ASSERT_EQ(left.size(), 1u);
	EXPECT_NE(left[0].find(std::to_string(child)), std::string::npos) << left[0];

	const std::string dead = std::to_string(child);
	const std::string alive = std::to_string(getpid());
	const std::vector<std::string> kept = {
		".settings." + alive + ".2e.tmp", // a save going on in this process
		".other." + dead + ".3d.tmp", // another settings file's
		".settings." + dead + ".tmp", // not a name a save gives
		"settings.bak",
	};
	for (const std::string& name : kept)
		write_file(fFolder / name, "int8 detail 1\n");

	std::string error;
	ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(detail_message(2), error)) << error;
	std::vector<std::string> expected = kept;
	expected.push_back("settings");
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(test::folder_entries(fFolder), expected);
	EXPECT_EQ(read_file(fPath), "int8 detail 2\n");
}


TEST_F(HostSettingsStore, ANameOfTheLongestLengthCanBeSavedAndRead)
{
	const fs::path path = fFolder / std::string(NAME_MAX, 's');
	std::string error;
	ASSERT_TRUE(host::SettingsStore(path.string()).Save(detail_message(6), error)) << error;
	std::string warning;
	int8 detail = 0;
	EXPECT_EQ(host::SettingsStore(path.string()).Load(warning).FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 6);
	EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{path.filename()});
}
