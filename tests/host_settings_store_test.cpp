// The settings file on disk: reading a missing or damaged one, writing it
// atomically and durably, and where it is.
#include <gtest/gtest.h>

#include "host/posix/SettingsStore.h"
#include "tests/support/test_files.h"

#include <Message.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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


BMessage
detail_message(int8 detail)
{
	BMessage message;
	message.AddInt8("detail", detail);
	return message;
}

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


TEST_F(HostSettingsStore, ALinkToAFileIsSavedAtItsTargetAndStaysALink)
{
	const fs::path dotfiles = fFolder / "dotfiles";
	fs::create_directory(dotfiles);
	const fs::path target = dotfiles / "zidozizivaz";
	fs::create_symlink(target, fFolder / "second");
	const struct
	{
		const char* what;
		fs::path link;
	} cases[] = {
		{"absolute", target},
		{"relative", "dotfiles/zidozizivaz"},
		{"a link to a link", fFolder / "second"},
	};
	BMessage settings;
	settings.AddInt8("detail", 2);
	for (const auto& c : cases) {
		write_file(target, "# mine\nint8 detail 9\n");
		fs::remove(fPath);
		fs::create_symlink(c.link, fPath);
		std::string error;
		ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(settings, error)) << c.what << error;
		EXPECT_EQ(fs::read_symlink(fPath), c.link) << c.what;
		EXPECT_EQ(read_file(target), "# mine\nint8 detail 2\n") << c.what;
		EXPECT_EQ(test::folder_entries(dotfiles), std::vector<std::string>{"zidozizivaz"})
			<< c.what;
	}

	// A target that could not be used is kept beside it.
	write_file(target, "int8 detail nine\n");
	const host::SettingsStore store(fPath.string());
	EXPECT_EQ(store.Note(store.Read()),
		"Settings file not read (line 1). A change keeps it as zidozizivaz.bak.");
	std::string error;
	std::string kept;
	ASSERT_TRUE(store.Save(settings, error, &kept)) << error;
	EXPECT_TRUE(fs::is_symlink(fPath));
	EXPECT_EQ(read_file(target), "int8 detail 2\n");
	EXPECT_EQ(read_file(dotfiles / "zidozizivaz.bak"), "int8 detail nine\n");
	EXPECT_NE(kept.find((dotfiles / "zidozizivaz.bak").string()), std::string::npos) << kept;
}


TEST_F(HostSettingsStore, AnythingButAFileOrALinkToOneIsNeverReplaced)
{
	const struct
	{
		const char* what;
		std::function<void()> make;
	} cases[] = {
		{"a FIFO", [&] { ASSERT_EQ(mkfifo(fPath.c_str(), 0600), 0); }},
		{"a folder", [&] { fs::create_directory(fPath); }},
		{"a socket",
			[&] {
				const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
				sockaddr_un address = {};
				address.sun_family = AF_UNIX;
				ASSERT_LT(fPath.string().size(), sizeof address.sun_path);
				std::strcpy(address.sun_path, fPath.c_str());
				ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
				close(fd);
			}},
		{"a link to /dev/null", [&] { fs::create_symlink("/dev/null", fPath); }},
		{"a loop of links", [&] { fs::create_symlink("settings", fPath); }},
		{"a link to nothing", [&] { fs::create_symlink("missing", fPath); }},
	};
	for (const auto& c : cases) {
		std::error_code ignored;
		fs::remove(fPath, ignored);
		c.make();
		const fs::file_status before = fs::symlink_status(fPath);
		const fs::path link = fs::is_symlink(before) ? fs::read_symlink(fPath) : fs::path();
		const host::SettingsStore store(fPath.string());
		const host::SettingsFile file = store.Read();
		EXPECT_TRUE(file.special) << c.what;
		EXPECT_EQ(store.Note(file), "settings is not a regular file; changes are not saved.")
			<< c.what;
		std::string error;
		EXPECT_FALSE(store.Save(detail_message(4), error)) << c.what;
		EXPECT_NE(error.find(fPath.string()), std::string::npos) << c.what << ": " << error;
		EXPECT_NE(error.find("not a regular file; changes are not saved"), std::string::npos)
			<< c.what << ": " << error;
		EXPECT_EQ(fs::symlink_status(fPath).type(), before.type()) << c.what;
		if (fs::is_symlink(before)) {
			EXPECT_EQ(fs::read_symlink(fPath), link) << c.what;
		}
		EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"}) << c.what;
	}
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
		for (const bool older : {false, true}) {
			std::error_code ignored;
			fs::remove(fFolder / "settings.bak", ignored);
			fs::remove(fFolder / "settings.bak.1", ignored);
			write_file(fPath, c.text);
			// A backup there already holds a file of the user's: it stays, and
			// this one gets the next name.
			if (older)
				write_file(fFolder / "settings.bak", "older");
			const std::string bak = fPath.string() + (older ? ".bak.1" : ".bak");
			const host::SettingsStore store(fPath.string());
			const std::string note = store.Note(store.Read());
			EXPECT_TRUE(
				note.ends_with(". A change keeps it as " + fs::path(bak).filename().string() + "."))
				<< c.what << ": " << note;
			std::string error;
			std::string kept;
			ASSERT_TRUE(store.Save(detail_message(8), error, &kept)) << c.what << ": " << error;
			EXPECT_EQ(read_file(bak), c.text) << c.what;
			EXPECT_EQ(read_file(fPath), c.saved) << c.what;
			EXPECT_TRUE(kept.ends_with("it is kept as " + bak)) << c.what << ": " << kept;
			EXPECT_EQ(kept.find('\n'), std::string::npos) << c.what;
			std::vector<std::string> entries = {"settings", "settings.bak"};
			if (older) {
				EXPECT_EQ(read_file(fFolder / "settings.bak"), "older") << c.what;
				entries.push_back("settings.bak.1");
			}
			EXPECT_EQ(test::folder_entries(fFolder), entries) << c.what;
		}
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
	// Its temporary file, and the lock file it held.
	const std::vector<std::string> left = test::folder_entries(fFolder);
	ASSERT_EQ(left.size(), 2u);
	EXPECT_NE(left[0].find(std::to_string(child)), std::string::npos) << left[0];
	EXPECT_EQ(left[1], ".settings.lock");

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


TEST_F(HostSettingsStore, AnUnreadableFileIsKeptOnceAndTheNewOneCanBeRead)
{
	const std::string original = "# my precious notes\nint8 detail 3\n";
	const fs::path path = fPath;
	// As an ordinary user, for whom mode 000 means unreadable.
	const int status = test::run_as_user(fFolder, [&] {
		test::write_file(path, original);
		chmod(path.c_str(), 0);
		const host::SettingsStore store(path.string());
		std::string error;
		std::string kept;
		if (!store.Save(detail_message(6), error, &kept) || kept.empty())
			return 1;
		std::string warning;
		int8 detail = 0;
		if (store.Load(warning).FindInt8("detail", &detail) != B_OK || detail != 6
			|| !warning.empty())
			return 2;
		// Read as a whole now: nothing more to keep.
		kept.clear();
		return store.Save(detail_message(7), error, &kept) && kept.empty() ? 0 : 3;
	});
	ASSERT_EQ(status, 0);
	struct stat info;
	ASSERT_EQ(stat(fPath.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0600u);
	EXPECT_EQ(read_file(fPath), "int8 detail 7\n");
	const fs::path bak = fFolder / "settings.bak";
	ASSERT_EQ(stat(bak.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0u);
	chmod(bak.c_str(), 0600);
	EXPECT_EQ(read_file(bak), original);
	EXPECT_EQ(
		test::folder_entries(fFolder), (std::vector<std::string>{"settings", "settings.bak"}));
}


TEST_F(HostSettingsStore, ALinkIntoAFolderThatCannotBeWrittenFailsWithOneLine)
{
	const fs::path target = fFolder / "read-only" / "settings";
	const fs::path path = fPath;
	std::string error;
	const int status = test::run_as_user(fFolder, [&] {
		fs::create_directory(target.parent_path());
		test::write_file(target, "int8 detail 9\n");
		fs::create_symlink(target, path);
		chmod(target.parent_path().c_str(), 0555);
		return host::SettingsStore(path.string()).Save(detail_message(2), error) ? 1 : 0;
	});
	EXPECT_EQ(status, 0);
	EXPECT_TRUE(fs::is_symlink(fPath));
	EXPECT_EQ(read_file(target), "int8 detail 9\n");
	EXPECT_EQ(test::folder_entries(target.parent_path()), std::vector<std::string>{"settings"});
}


TEST_F(HostSettingsStore, ASaveTheReaderWouldRefuseIsNotMade)
{
	// "int8 detail 8\n" is 14 bytes: this file grows to one byte over the
	// limit, and one byte shorter to the limit itself.
	const std::string over = std::string(host::kMaxSettingsSize - 14, '#') + "\n";
	write_file(fPath, over);
	std::string error;
	EXPECT_FALSE(host::SettingsStore(fPath.string()).Save(detail_message(8), error));
	EXPECT_NE(error.find(fPath.string()), std::string::npos) << error;
	EXPECT_NE(error.find("larger than 64 KiB"), std::string::npos) << error;
	EXPECT_EQ(read_file(fPath), over);
	EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"});

	write_file(fPath, over.substr(1));
	ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(detail_message(8), error)) << error;
	EXPECT_EQ(read_file(fPath).size(), host::kMaxSettingsSize);
	std::string warning;
	int8 detail = 0;
	EXPECT_EQ(host::SettingsStore(fPath.string()).Load(warning).FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 8);
	EXPECT_EQ(warning, "");
}


namespace {

// The file operations of a save that is killed at its operation number
// sKillAt (from 1), counted in sCalls.
int sKillAt = 0;
int sCalls = 0;


void
count_or_kill()
{
	if (++sCalls == sKillAt)
		raise(SIGKILL);
}


const host::SettingsFileOps kKilledOps = {
	[](int fd, const void* data, size_t size) {
		count_or_kill();
		return ::write(fd, data, size);
	},
	[](int fd) {
		count_or_kill();
		return ::fsync(fd);
	},
	[](const char* from, const char* to) {
		count_or_kill();
		return ::rename(from, to);
	},
	[](const char* from, const char* to) {
		count_or_kill();
		return ::link(from, to);
	},
	[](int fd) {
		count_or_kill();
		return host::lock_settings_file(fd);
	},
};

} // namespace


TEST_F(HostSettingsStore, AKillAtAnyStepLeavesASettingsFileAndTheOriginal)
{
	const std::string original = "# mine\nint8 detail seven\n";
	const std::string saved = "# mine\nint8 detail 4\n";
	for (sKillAt = 1;; sKillAt++) {
		for (const std::string& name : test::folder_entries(fFolder))
			fs::remove(fFolder / name);
		write_file(fPath, original);
		const pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			std::string error;
			host::SettingsStore(fPath.string(), kKilledOps).Save(detail_message(4), error);
			_exit(0);
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		if (WIFEXITED(status))
			break;
		// The file as it was, or the new one; the original kept either way.
		const std::string now = read_file(fPath);
		EXPECT_TRUE(now == original || now == saved) << sKillAt << ": " << now;
		if (now == saved) {
			EXPECT_EQ(read_file(fFolder / "settings.bak"), original) << sKillAt;
		}

		// The next save ends what the killed one began, and keeps the
		// original once.
		std::string error;
		ASSERT_TRUE(host::SettingsStore(fPath.string()).Save(detail_message(5), error))
			<< sKillAt << ": " << error;
		EXPECT_EQ(read_file(fPath), "# mine\nint8 detail 5\n") << sKillAt;
		if (now == original) {
			EXPECT_EQ(read_file(fFolder / "settings.bak"), original) << sKillAt;
		}
		EXPECT_EQ(
			test::folder_entries(fFolder), (std::vector<std::string>{"settings", "settings.bak"}))
			<< sKillAt;
	}
	// The lock, the write, the syncs, the link and the rename.
	EXPECT_GE(sKillAt, 6);
}


namespace {

// Two saves of one refused file at nearly the same time: the second starts
// while the first is between its read and its rename, and tells through
// sWaiting when it has to wait for the lock.
int sWaiting = -1;
std::string sSecondPath;


int
lock_telling_the_wait(int fd)
{
	if (flock(fd, LOCK_EX | LOCK_NB) == 0)
		return 0;
	if (errno != EWOULDBLOCK)
		return -1;
	while (::write(sWaiting, "w", 1) < 0 && errno == EINTR) {
	}
	return host::lock_settings_file(fd);
}


int
rename_after_a_second_save(const char* from, const char* to)
{
	static pid_t second = 0;
	if (second == 0) {
		int waiting[2];
		if (pipe(waiting) != 0)
			return -1;
		second = fork();
		if (second == 0) {
			// As a process of its own: without the first's descriptors, its
			// lock among them.
			sWaiting = waiting[1];
			close_range(3, unsigned(sWaiting) - 1, 0);
			close_range(unsigned(sWaiting) + 1, ~0u, 0);
			host::SettingsFileOps ops;
			ops.lock = lock_telling_the_wait;
			std::string error;
			BMessage settings;
			settings.AddInt8("detail", 9);
			_exit(host::SettingsStore(sSecondPath, ops).Save(settings, error) ? 0 : 1);
		}
		close(waiting[1]);
		// Until it waits for the lock, or has ended without waiting.
		char byte;
		while (read(waiting[0], &byte, 1) < 0 && errno == EINTR) {
		}
		close(waiting[0]);
	}
	return ::rename(from, to);
}

} // namespace


TEST_F(HostSettingsStore, SavesOfOneFileTakeTurns)
{
	const std::string original = "# mine\nint8 detail seven\n";
	write_file(fPath, original);
	sSecondPath = fPath.string();
	host::SettingsFileOps ops;
	ops.rename = rename_after_a_second_save;
	std::string error;
	std::string kept;
	EXPECT_TRUE(host::SettingsStore(fPath.string(), ops).Save(detail_message(4), error, &kept))
		<< error;
	int status = 0;
	ASSERT_GT(wait(&status), 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	// The second read what the first wrote.
	EXPECT_EQ(read_file(fPath), "# mine\nint8 detail 9\n");
	EXPECT_EQ(read_file(fFolder / "settings.bak"), original);
	EXPECT_EQ(
		test::folder_entries(fFolder), (std::vector<std::string>{"settings", "settings.bak"}));
}
