// The saver's settings message, kept as a small text file that a person can
// read and edit: one field value per line,
//
//     # comment
//     int8 detail 5
//     string name "a \"quoted\" \\ text"
//
// TYPE is int8, int32, bool (true or false), float or string; NAME has no
// white space. A string is in double quotes with the escapes \" \\ and \n.
// Several lines with one name are the field's values in order.
#ifndef HOST_SETTINGS_STORE_H
#define HOST_SETTINGS_STORE_H

#include <Message.h>

#include <string>
#include <string_view>

#include <sys/types.h>


namespace host {

// Files larger than this are not settings; they are ignored as a whole.
inline constexpr size_t kMaxSettingsSize = 64 * 1024;


// Reads the whole text into `into` (which is emptied first). On the first
// line that does not parse, or on text that is not UTF-8 (binary), returns
// false, leaves `into` empty and says in `error` where and why ("line 3:
// ..."). Takes any bytes; never reads outside `text`.
bool parse_settings(std::string_view text, BMessage& into, std::string& error);

// The text for a message. Fails (with `error`) for a field that cannot be
// written as a line: a name that is empty or has white space or control
// characters, or a string with bytes that are not UTF-8.
bool format_settings(const BMessage& message, std::string& text, std::string& error);


// The file operations a save goes through; tests replace some of them to
// make a save fail at a given step.
struct SettingsFileOps
{
	ssize_t (*write)(int fd, const void* data, size_t size);
	int (*fsync)(int fd);
	int (*rename)(const char* from, const char* to);
};

// ::write, ::fsync, ::rename.
SettingsFileOps default_settings_file_ops();


class SettingsStore
{
public:
	explicit SettingsStore(std::string path, SettingsFileOps ops = default_settings_file_ops());

	const std::string& Path() const { return fPath; }

	// The stored settings. A missing file gives an empty message and no
	// warning (the first run). A file that cannot be used as a whole (larger
	// than 64 KiB, a line that does not parse, binary, a folder, unreadable)
	// gives an empty message and one line in `warning`; the file is left as
	// it is. Otherwise `warning` is left empty.
	BMessage Load(std::string& warning) const;

	// Replaces the file atomically and durably: a new file in the same
	// folder (created exclusively, with the umask), written, synced, renamed
	// over the old name (a symbolic link is replaced, not followed), then the
	// folder synced. Missing folders are made with mode 0700. On failure the
	// temporary file is gone, the old file is as it was, and `error` holds
	// one line.
	bool Save(const BMessage& settings, std::string& error) const;

private:
	std::string fPath;
	SettingsFileOps fOps;
};


// $XDG_CONFIG_HOME/zidozizivaz/settings, or ~/.config/zidozizivaz/settings
// when it is unset, empty or relative. Empty with `error` set when there is
// no home folder either.
std::string default_settings_path(std::string& error);

}	// namespace host

#endif
