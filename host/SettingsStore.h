// The saver's settings message in a file (its text: host/SettingsFormat.h):
// read with a size limit, saved atomically and durably.
#ifndef HOST_SETTINGS_STORE_H
#define HOST_SETTINGS_STORE_H

#include "host/SettingsFormat.h"

#include <Message.h>

#include <string>

#include <sys/types.h>


namespace host {

// Files larger than this are not settings; they are ignored as a whole.
inline constexpr size_t kMaxSettingsSize = 64 * 1024;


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


// What reading the settings file found.
struct SettingsFile
{
	// The file's lines that could be read.
	SettingsDocument document;
	// The document's fields; empty when the file was not used.
	BMessage settings;
	// Why a file that is there was not used as a whole, short ("line 3:
	// ...", "Permission denied", "larger than 64 KiB"); empty when it was
	// used or is missing.
	std::string problem;
};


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
	// What Load reads, with the file's lines and the problem in short.
	SettingsFile Read() const;

	// Gives the file's fields of these names their values, every other line
	// staying as it is (SettingsDocument::Set). A regular file that was not
	// used as a whole is first renamed to BakPath() (replacing an older
	// one), with one line about it in `kept`, and the new file has its
	// readable lines.
	//
	// The file is replaced atomically and durably: a new file in the same
	// folder (created exclusively; with the old file's permission bits, and
	// its owner when run as root; else the umask's), written, synced,
	// renamed over the old name (a symbolic link is replaced, not followed),
	// then the folder synced. Missing folders are made with mode 0700; the
	// temporary files of this settings file left by writers that are gone
	// are removed. On failure the temporary file is gone, the old file is as
	// it was, and `error` holds one line.
	bool Save(const BMessage& fields, std::string& error, std::string* kept = nullptr) const;

	// Where Save keeps a file it could not use: "settings.bak" beside it.
	std::string BakPath() const { return fPath + ".bak"; }

private:
	std::string fPath;
	SettingsFileOps fOps;
};


// $XDG_CONFIG_HOME/zidozizivaz/settings, or ~/.config/zidozizivaz/settings
// when it is unset, empty or relative. Empty with `error` set when there is
// no home folder either.
std::string default_settings_path(std::string& error);

} // namespace host

#endif
