// The saver's settings message in a file (its text: host/SettingsFormat.h):
// read with a size limit, saved atomically, durably and one save at a time,
// never losing the file that was there.
#ifndef HOST_POSIX_SETTINGS_STORE_H
#define HOST_POSIX_SETTINGS_STORE_H

#include "host/common/SettingsFormat.h"

#include <Message.h>

#include <string>

#include <sys/types.h>
#include <unistd.h>


namespace host {

// Files larger than this are not settings; they are ignored as a whole.
inline constexpr size_t kMaxSettingsSize = 64 * 1024;


// Waits for the lock of a settings file (flock, exclusive).
int lock_settings_file(int fd);


// The file operations a save goes through; tests replace some of them to
// make a save fail, be killed or wait at a given step.
struct SettingsFileOps
{
	ssize_t (*write)(int fd, const void* data, size_t size) = ::write;
	int (*fsync)(int fd) = ::fsync;
	int (*rename)(const char* from, const char* to) = ::rename;
	// Gives the file a second name (the backup), never replacing one.
	int (*link)(const char* from, const char* to) = ::link;
	int (*lock)(int fd) = lock_settings_file;
};


// What reading the settings file found.
struct SettingsFile
{
	// The file's lines that could be read.
	SettingsDocument document;
	// The document's fields; empty when the file was not used.
	BMessage settings;
	// Why a file that is there was not used as a whole, short ("line 3:
	// ...", "Permission denied", "larger than 64 KiB", "not a regular
	// file"); empty when it was used or is missing.
	std::string problem;
	// In the file's place is something that is neither a regular file nor
	// a symbolic link to one (a FIFO, a device, a socket, a folder, a link
	// to nothing, a loop of links): a save never replaces it.
	bool special = false;
};


class SettingsStore
{
public:
	explicit SettingsStore(std::string path, SettingsFileOps ops = {});

	const std::string& Path() const { return fPath; }

	// The stored settings. A missing file gives an empty message and no
	// warning (the first run). A file that cannot be used as a whole (larger
	// than 64 KiB, a line that does not parse, binary, unreadable, not a
	// regular file) gives an empty message and one line in `warning`; the
	// file is left as it is. Otherwise `warning` is left empty.
	BMessage Load(std::string& warning) const;
	// What Load reads, with the file's lines and the problem in short.
	SettingsFile Read() const;

	// Gives the file's fields of these names their values, every other line
	// staying as it is (SettingsDocument::Set). A symbolic link to a regular
	// file is saved at its target, so that it stays a link; anything else
	// that is not a regular file is never replaced (Read's `special`). A
	// save that the reader would refuse (larger than 64 KiB) is not made.
	//
	// Saves of one file are serialised by a lock on a hidden lock file
	// beside it, held from the read to the rename. A regular file that was
	// not used as a whole is first kept under BackupPath() by a second name
	// (a link), with one line about it in `kept`, and the new file has its
	// readable lines; a file kept already is not kept again, and no backup
	// is ever replaced.
	//
	// The file is replaced atomically and durably: a new file in the same
	// folder (created exclusively; with the old file's permission bits plus
	// the owner's read and write, and its owner when run as root; else the
	// umask's), written, synced, renamed over the old name, then the folder
	// synced, so that there is a settings file at every instant. Missing
	// folders are made with mode 0700; the temporary files of this settings
	// file left by writers that are gone are removed. On failure the
	// temporary file is gone, the old file is as it was, and `error` holds
	// one line.
	bool Save(const BMessage& fields, std::string& error, std::string* kept = nullptr) const;

	// Where a save would now keep a file it could not use: beside it (beside
	// the target of a symbolic link), NAME.bak, or NAME.bak.1, NAME.bak.2, ...
	// when that holds another file already.
	std::string BackupPath() const;

	// The line under the settings panel for a file that a change would not
	// simply replace (see Read); empty for any other.
	std::string Note(const SettingsFile& file) const;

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
