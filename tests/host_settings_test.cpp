// The settings file: its text format, reading a damaged file, and writing it
// atomically.
#include "host/SettingsStore.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <Message.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;


namespace {

using test::read_file;
using test::write_file;


// The files in a folder, by name.
std::vector<std::string>
folder_entries(const fs::path& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}


class SettingsFileTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = fs::path(std::getenv("HOME")) / testing::UnitTest::GetInstance()
			->current_test_info()->name();
		fs::create_directories(fFolder);
		fPath = fFolder / "settings";
	}

	fs::path fFolder;
	fs::path fPath;
};

}	// namespace


TEST(SettingsFormat, ReadsEveryTypeCommentsAndBlankLines)
{
	const std::string text = "# saved by zidozizivaz\n"
							 "\n"
							 "int8 detail 5\n"
							 "  int32\tcount   -2147483648  \n"
							 "bool on true\n"
							 "bool off false\n"
							 "float scale 0.100000001\n"
							 "string title \"a \\\"quoted\\\" \\\\ text\"\r\n"
							 "   # indented comment\n"
							 "int8 detail -128";
	BMessage message;
	std::string error;
	ASSERT_TRUE(host::parse_settings(text, message, error)) << error;

	int8 detail;
	int32 count;
	bool on;
	bool off;
	float scale;
	const char* title;
	EXPECT_EQ(message.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 5);
	EXPECT_EQ(message.FindInt8("detail", 1, &detail), B_OK);
	EXPECT_EQ(detail, -128);
	EXPECT_EQ(message.FindInt32("count", &count), B_OK);
	EXPECT_EQ(count, std::numeric_limits<int32>::min());
	EXPECT_EQ(message.FindBool("on", &on), B_OK);
	EXPECT_TRUE(on);
	EXPECT_EQ(message.FindBool("off", &off), B_OK);
	EXPECT_FALSE(off);
	EXPECT_EQ(message.FindFloat("scale", &scale), B_OK);
	EXPECT_EQ(std::bit_cast<uint32>(scale), std::bit_cast<uint32>(0.100000001f));
	EXPECT_EQ(message.FindString("title", &title), B_OK);
	EXPECT_STREQ(title, "a \"quoted\" \\ text");
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 6);
}


TEST(SettingsFormat, RejectsEveryBadLineAndNamesIt)
{
	const struct
	{
		const char* text;
		const char* where;
	} cases[] = {
		{"int8 detail 128\n", "line 1"},
		{"int8 detail -129\n", "line 1"},
		{"int8 detail 5x\n", "line 1"},
		{"int8 detail x\n", "line 1"},
		{"int8 detail +5\n", "line 1"},
		{"int8 detail 0x5\n", "line 1"},
		{"int8 detail\n", "line 1"},
		{"int8\n", "line 1"},
		{"# fine\nint32 n 2147483648\n", "line 2"},
		{"int16 n 1\n", "line 1"},
		{"bool b yes\n", "line 1"},
		{"bool b 1\n", "line 1"},
		{"float f 1.5.\n", "line 1"},
		{"float f \n", "line 1"},
		{"float f 1e99\n", "line 1"},
		{"string s unquoted\n", "line 1"},
		{"string s \"open\n", "line 1"},
		{"string s \"in\"side\"\n", "line 1"},
		{"string s \"bad \\q escape\"\n", "line 1"},
		{"string s \"ends in \\\"\n", "line 1"},
		{"\n\nint8 n 1\nint32 n 1\n", "line 4"},
		{"detail 5\n", "line 1"},
	};
	for (const auto& c : cases) {
		BMessage message;
		message.AddInt8("left over", 1);
		std::string error;
		EXPECT_FALSE(host::parse_settings(c.text, message, error)) << c.text;
		EXPECT_TRUE(message.IsEmpty()) << c.text;
		EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
	}
}


TEST(SettingsFormat, RejectsBinaryAndBadUtf8)
{
	const std::string cases[] = {
		std::string("int8 detail 5\n\0\n", 16),
		"int8 detail 5\n\x01\n",
		"string s \"\xff\"\n",
		"string s \"\xc0\xaf\"\n",			// overlong '/'
		"string s \"\xed\xa0\x80\"\n",		// a surrogate
		"string s \"\xe2\x82\"\n",			// cut short
	};
	for (const std::string& text : cases) {
		BMessage message;
		std::string error;
		EXPECT_FALSE(host::parse_settings(text, message, error));
		EXPECT_TRUE(message.IsEmpty());
	}
	BMessage message;
	std::string error;
	EXPECT_TRUE(host::parse_settings("string s \"d\xc3\xa9j\xc3\xa0 \xe2\x82\xac\"\n", message,
		error)) << error;
}


TEST(SettingsFormat, RoundTripIsBitExact)
{
	const float floats[] = {0.1f, 1.00000012f, -3.7252903e-08f, 16777217.0f, 1e-45f,
		std::numeric_limits<float>::max(), std::numeric_limits<float>::min(), -0.0f,
		std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
		3.14159274f};
	BMessage message;
	for (const float value : floats)
		message.AddFloat("f", value);
	message.AddInt8("detail", -128);
	message.AddInt8("detail", 127);
	message.AddInt32("n", std::numeric_limits<int32>::min());
	message.AddInt32("n", std::numeric_limits<int32>::max());
	message.AddBool("b", true);
	message.AddBool("b", false);
	message.AddString("s", "");
	message.AddString("s", "quote \" backslash \\ newline \n tab \t end\\");
	message.AddString("s", "#not a comment");

	std::string text;
	std::string error;
	ASSERT_TRUE(host::format_settings(message, text, error)) << error;
	BMessage back;
	ASSERT_TRUE(host::parse_settings(text, back, error)) << error << "\n" << text;

	std::string again;
	ASSERT_TRUE(host::format_settings(back, again, error));
	EXPECT_EQ(again, text);
	for (size_t i = 0; i < std::size(floats); i++) {
		float value;
		ASSERT_EQ(back.FindFloat("f", int32(i), &value), B_OK);
		EXPECT_EQ(std::bit_cast<uint32>(value), std::bit_cast<uint32>(floats[i])) << i;
	}
	const char* string;
	ASSERT_EQ(back.FindString("s", 1, &string), B_OK);
	EXPECT_STREQ(string, "quote \" backslash \\ newline \n tab \t end\\");
	EXPECT_NE(text.find("int8 detail 127\n"), std::string::npos) << text;
	EXPECT_NE(text.find("float f 0.100000001\n"), std::string::npos) << text;
}


TEST(SettingsFormat, RefusesFieldsThatCannotBeLines)
{
	const char* names[] = {"two words", "tab\tname", "line\nbreak", ""};
	for (const char* name : names) {
		BMessage message;
		message.AddInt8(name, 1);
		std::string text;
		std::string error;
		EXPECT_FALSE(host::format_settings(message, text, error)) << name;
		EXPECT_FALSE(error.empty());
	}
	BMessage message;
	message.AddString("s", "\xff");
	std::string text;
	std::string error;
	EXPECT_FALSE(host::format_settings(message, text, error));
}


TEST_F(SettingsFileTest, MissingFileIsEmptyAndSilent)
{
	std::string warning;
	const BMessage settings = host::SettingsStore(fPath.string()).Load(warning);
	EXPECT_TRUE(settings.IsEmpty());
	EXPECT_EQ(warning, "");
}


TEST_F(SettingsFileTest, UnusableFileGivesOneWarningAndIsLeftAlone)
{
	const std::string good = "int8 detail 7\n";
	const struct
	{
		const char* what;
		std::string text;
	} cases[] = {
		{"bad line", good + "int8 detail seven\n"},
		{"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10)},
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


TEST_F(SettingsFileTest, FolderAndFifoInPlaceOfTheFileAreWarnedAbout)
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


TEST_F(SettingsFileTest, SaveMakesMissingFoldersPrivateAndRespectsTheUmask)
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
	EXPECT_EQ(folder_entries(path.parent_path()), std::vector<std::string>{"settings"});

	std::string warning;
	const BMessage back = host::SettingsStore(path.string()).Load(warning);
	int8 detail;
	EXPECT_EQ(back.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 3);
}


TEST_F(SettingsFileTest, SaveReplacesASymlinkInsteadOfWritingThroughIt)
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


TEST_F(SettingsFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary)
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
		EXPECT_EQ(folder_entries(fFolder), std::vector<std::string>{"settings"});
	}
}


TEST_F(SettingsFileTest, SaveFailsCleanlyOnRealFileSystemErrors)
{
	BMessage settings;
	settings.AddInt8("detail", 2);

	// The settings path is a folder: the rename fails with EISDIR.
	fs::create_directory(fPath);
	write_file(fPath / "inside", "x");
	std::string error;
	EXPECT_FALSE(host::SettingsStore(fPath.string()).Save(settings, error));
	EXPECT_NE(error.find(fPath.string()), std::string::npos) << error;
	EXPECT_EQ(folder_entries(fFolder), std::vector<std::string>{"settings"});
	EXPECT_EQ(folder_entries(fPath), std::vector<std::string>{"inside"});

	// Its folder is a regular file: ENOTDIR.
	const fs::path blocker = fFolder / "blocker";
	write_file(blocker, "old");
	error.clear();
	EXPECT_FALSE(host::SettingsStore((blocker / "settings").string()).Save(settings, error));
	EXPECT_NE(error.find(std::strerror(ENOTDIR)), std::string::npos) << error;
	EXPECT_EQ(read_file(blocker), "old");
}


TEST_F(SettingsFileTest, SaveFailsCleanlyAtTheFileSizeLimit)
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
	EXPECT_EQ(folder_entries(fFolder), std::vector<std::string>{"settings"});
}


TEST(SettingsPath, FollowsXdgConfigHomeThenHome)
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
		EXPECT_EQ(host::default_settings_path(error),
			"/home/someone/.config/zidozizivaz/settings");
	}
	unsetenv("XDG_CONFIG_HOME");
	EXPECT_EQ(host::default_settings_path(error), "/home/someone/.config/zidozizivaz/settings");
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}
