#include "host/posix/SettingsStore.h"

#include "host/posix/FileDescriptor.h"
#include "host/posix/Folders.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


namespace host {

namespace {

std::string
errno_text(int error)
{
	return std::strerror(error);
}


// The part of the temporary names that tells whose settings file they are
// for: its name, or a hash of a long one, so that the temporary name of any
// name the folder can hold stays within NAME_MAX.
std::string
temporary_stem(const std::string& base)
{
	constexpr size_t kLongestStem = 64;
	if (base.size() <= kLongestStem)
		return "." + base + ".";
	uint64_t hash = 14695981039346656037u;
	for (const unsigned char c : base)
		hash = (hash ^ c) * 1099511628211u;
	char text[24];
	std::snprintf(text, sizeof text, ".%016llx.", (unsigned long long)hash);
	return text;
}


// The new file's name in its folder: ".STEM.PID.NUMBER.tmp". The writer's
// pid tells a later save whether it is gone; O_EXCL keeps two writers apart.
std::string
temporary_name(const std::string& stem, unsigned attempt)
{
	const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
	char suffix[48];
	std::snprintf(
		suffix, sizeof suffix, "%ld.%llx.tmp", long(getpid()), (unsigned long long)now + attempt);
	return stem + suffix;
}


// The pid in a name that temporary_name gave for this stem, or 0.
pid_t
temporary_writer(std::string_view name, std::string_view stem)
{
	constexpr std::string_view kSuffix = ".tmp";
	if (name.size() < stem.size() + kSuffix.size() || !name.starts_with(stem)
		|| !name.ends_with(kSuffix))
		return 0;
	name = name.substr(stem.size(), name.size() - stem.size() - kSuffix.size());
	const size_t dot = name.find('.');
	if (dot == std::string_view::npos || dot + 1 == name.size()
		|| name.find_first_not_of("0123456789abcdef", dot + 1) != std::string_view::npos)
		return 0;
	long pid = 0;
	const auto [end, result] = std::from_chars(name.data(), name.data() + dot, pid);
	return result == std::errc() && end == name.data() + dot && pid > 0 ? pid_t(pid) : 0;
}


// Removes the temporary files of a killed save (kill -9 between create and
// rename): those whose writer no longer exists.
void
remove_stale_temporaries(const std::string& folder, const std::string& stem)
{
	DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
	if (directory == nullptr)
		return;
	while (const dirent* entry = readdir(directory)) {
		const pid_t writer = temporary_writer(entry->d_name, stem);
		if (writer != 0 && kill(writer, 0) == -1 && errno == ESRCH)
			unlinkat(dirfd(directory), entry->d_name, 0);
	}
	closedir(directory);
}


constexpr char kNotRegular[] = "not a regular file";


bool
same_file(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}


// The folder ("" for the working one) and the name of a path.
std::pair<std::string, std::string>
split_path(const std::string& path)
{
	const size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return {std::string(), path};
	return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}


// Where a save of `path` writes: the path itself, or the target of a
// symbolic link to a regular file. False when nothing there may be replaced
// (`code` 0) or the link cannot be followed (`code` is why).
bool
save_target(const std::string& path, std::string& target, int& code)
{
	code = 0;
	target = path;
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return true;
	if (S_ISLNK(info.st_mode)) {
		// A link to nothing and a loop are no settings file.
		const std::unique_ptr<char, decltype(&std::free)> resolved(
			realpath(path.c_str(), nullptr), &std::free);
		if (resolved == nullptr) {
			code = errno == ENOENT || errno == ELOOP ? 0 : errno;
			return false;
		}
		target = resolved.get();
		if (stat(target.c_str(), &info) != 0) {
			code = errno;
			return false;
		}
	}
	return S_ISREG(info.st_mode);
}


// The lock of the settings file's saves, on a hidden file beside it, which
// the holder removes before it lets go, so that none is left over. A waiter
// may so get the lock of a file that is gone: it then takes the one there
// now.
class SaveLock
{
public:
	// 0, or errno's value.
	int Take(const std::string& path, const SettingsFileOps& ops)
	{
		for (;;) {
			fFile.Reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
			if (fFile.Get() < 0)
				return errno;
			if (ops.lock(fFile.Get()) != 0) {
				if (errno == EINTR)
					continue;
				return errno;
			}
			struct stat held;
			struct stat named;
			if (fstat(fFile.Get(), &held) != 0)
				return errno;
			if (stat(path.c_str(), &named) == 0 && same_file(held, named)) {
				fPath = path;
				return 0;
			}
		}
	}

	~SaveLock()
	{
		if (!fPath.empty())
			unlink(fPath.c_str());
	}

private:
	FileDescriptor fFile;
	std::string fPath;
};


// The name to keep the file `file` at `target` under: the first of
// TARGET.bak, TARGET.bak.1, ... that is free, or that holds this file
// already (a save that ended before its rename kept it); `kept` says which.
std::string
backup_name(const std::string& target, const struct stat& file, bool& kept)
{
	for (unsigned number = 0;; number++) {
		std::string name = target + ".bak" + (number == 0 ? "" : "." + std::to_string(number));
		struct stat there;
		const bool free = lstat(name.c_str(), &there) != 0;
		if (free || same_file(there, file)) {
			kept = !free;
			return name;
		}
	}
}


SettingsFile
read_settings(const std::string& path)
{
	SettingsFile found;
	// O_NONBLOCK: a FIFO put in the file's place must not hang the host.
	FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	struct stat info;
	if (file.Get() < 0) {
		const int code = errno;
		// A socket, a link to nothing, a loop of links.
		if (stat(path.c_str(), &info) == 0
				? !S_ISREG(info.st_mode)
				: lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
			found.special = true;
			found.problem = kNotRegular;
		} else if (code != ENOENT)
			found.problem = errno_text(code);
		return found;
	}
	if (fstat(file.Get(), &info) != 0) {
		found.problem = errno_text(errno);
		return found;
	}
	if (!S_ISREG(info.st_mode)) {
		found.special = true;
		found.problem = kNotRegular;
		return found;
	}

	// One byte more than allowed shows that the file is too large, even if
	// it grows while it is read.
	std::string text(kMaxSettingsSize + 1, '\0');
	size_t length = 0;
	while (length < text.size()) {
		const ssize_t got = read(file.Get(), text.data() + length, text.size() - length);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			found.problem = errno_text(errno);
			return found;
		}
		if (got == 0)
			break;
		length += size_t(got);
	}
	if (length > kMaxSettingsSize) {
		found.problem = "larger than 64 KiB";
		return found;
	}
	text.resize(length);
	if (found.document.Parse(text, found.problem))
		found.settings = found.document.Fields();
	return found;
}

// The new file's text, written to a temporary file beside the old one (made
// exclusively; with the old one's permission bits, owner read and write, and
// its owner when run as root; without one to replace, the umask's) and
// synced. Its name, or empty with the reason in `why` and no file left.
std::string
write_temporary(const std::string& inFolder, const std::string& stem, const std::string& text,
	const struct stat* replaced, const SettingsFileOps& ops, std::string& why)
{
	std::string temporary;
	FileDescriptor file;
	for (unsigned attempt = 0; attempt < 100 && file.Get() < 0; attempt++) {
		temporary = inFolder + temporary_name(stem, attempt);
		// 0666 less the umask, as any file the user makes; private until it
		// has the bits of the file it replaces.
		file.Reset(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
			replaced != nullptr ? 0600 : 0666));
		if (file.Get() < 0 && errno != EEXIST) {
			why = errno_text(errno);
			return "";
		}
	}
	if (file.Get() < 0) {
		why = "no free name for a temporary file";
		return "";
	}
	const auto fail = [&](int code) {
		why = errno_text(code);
		file.Close();
		unlink(temporary.c_str());
		return std::string();
	};
	// The owner first: a change of owner clears the set-id bits. The owner
	// can always read the new file, whatever the old one's bits were.
	if (replaced != nullptr && geteuid() == 0
		&& fchown(file.Get(), replaced->st_uid, replaced->st_gid) != 0)
		return fail(errno);
	if (replaced != nullptr
		&& fchmod(file.Get(), (replaced->st_mode & 07777) | S_IRUSR | S_IWUSR) != 0)
		return fail(errno);
	for (size_t written = 0; written < text.size();) {
		const ssize_t done = ops.write(file.Get(), text.data() + written, text.size() - written);
		if (done < 0 && errno == EINTR)
			continue;
		if (done <= 0)
			return fail(done < 0 ? errno : EIO);
		written += size_t(done);
	}
	if (ops.fsync(file.Get()) != 0)
		return fail(errno);
	if (file.Close() != 0)
		return fail(errno);
	return temporary;
}


// Renames the temporary file over the target, having first given the target
// the second name `backup` when there is one: the file stays at its own name
// until the new one replaces it, with its bytes, owner, mode and times. False
// with the reason in `why`, and no backup made, when either step failed.
bool
replace_keeping(const std::string& temporary, const std::string& target, const std::string& backup,
	const SettingsFileOps& ops, std::string& why)
{
	if (!backup.empty() && ops.link(target.c_str(), backup.c_str()) != 0) {
		why = "cannot keep it as " + backup + ": " + errno_text(errno);
		return false;
	}
	if (ops.rename(temporary.c_str(), target.c_str()) != 0) {
		why = errno_text(errno);
		if (!backup.empty())
			unlink(backup.c_str());
		return false;
	}
	return true;
}


bool
sync_folder(const std::string& folder, const SettingsFileOps& ops, std::string& why)
{
	FileDescriptor directory(
		open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (directory.Get() >= 0 && ops.fsync(directory.Get()) == 0)
		return true;
	why = errno_text(errno);
	return false;
}

} // namespace


int
lock_settings_file(int fd)
{
	return flock(fd, LOCK_EX);
}


SettingsStore::SettingsStore(std::string path, SettingsFileOps ops) :
	fPath(std::move(path)),
	fOps(ops)
{
}


BMessage
SettingsStore::Load(std::string& warning) const
{
	SettingsFile file = Read();
	if (!file.problem.empty())
		warning = "ignoring the settings file " + fPath + ": " + file.problem;
	return std::move(file.settings);
}


SettingsFile
SettingsStore::Read() const
{
	return read_settings(fPath);
}


bool
SettingsStore::Save(const BMessage& fields, std::string& error, std::string* kept) const
{
	std::string target;
	int code;
	const bool writable = save_target(fPath, target, code);
	std::string prefix = "cannot save the settings to " + fPath;
	if (target != fPath)
		prefix += " (a link to " + target + ")";
	prefix += ": ";
	auto refuse = [&](const std::string& why) {
		error = prefix + why;
		return false;
	};
	const std::string notSaved = "it is not a regular file; changes are not saved";
	if (!writable)
		return refuse(code == 0 ? notSaved : errno_text(code));

	const auto [folder, base] = split_path(target);
	if (base.empty())
		return refuse(errno_text(EISDIR));
	// Something in the folder's place that cannot be used is "not a
	// folder", whatever stat said.
	FolderFailure failure;
	if (!folder.empty() && !make_folders(folder, 0700, failure))
		return refuse(failure.part + ": " + errno_text(failure.unusable ? ENOTDIR : failure.code));
	const std::string inFolder = folder.empty() ? std::string() : folder + "/";
	const std::string stem = temporary_stem(base);
	SaveLock lock;
	if (const int failed = lock.Take(inFolder + stem + "lock", fOps); failed != 0)
		return refuse(errno_text(failed));
	remove_stale_temporaries(folder, stem);

	// Read under the lock: no other save can change the file until the
	// rename.
	SettingsFile old = read_settings(target);
	struct stat replaced;
	const bool replaces = lstat(target.c_str(), &replaced) == 0;
	if (old.special || (replaces && !S_ISREG(replaced.st_mode)))
		return refuse(notSaved);
	std::string problem;
	if (!old.document.Set(fields, problem))
		return refuse(problem);
	const std::string text = old.document.Text();
	if (text.size() > kMaxSettingsSize)
		return refuse("it would be larger than 64 KiB, which is not read");
	// A file that could not be used is kept, once.
	const bool keepOld = replaces && !old.problem.empty();
	bool keptAlready = false;
	const std::string backup = keepOld ? backup_name(target, replaced, keptAlready) : "";

	std::string why;
	const std::string temporary
		= write_temporary(inFolder, stem, text, replaces ? &replaced : nullptr, fOps, why);
	if (temporary.empty())
		return refuse(why);
	if (!replace_keeping(temporary, target, keepOld && !keptAlready ? backup : "", fOps, why)) {
		unlink(temporary.c_str());
		return refuse(why);
	}
	if (keepOld && kept != nullptr) {
		*kept = "the settings file " + fPath + " could not be used (" + old.problem
			+ "); it is kept as " + backup;
	}
	// The link and the rename are durable only once the folder is synced.
	if (!sync_folder(folder, fOps, why))
		return refuse("saved, but the folder could not be synced: " + why);
	return true;
}


std::string
SettingsStore::BackupPath() const
{
	std::string target;
	int code;
	save_target(fPath, target, code);
	struct stat file = {};
	stat(target.c_str(), &file);
	bool kept;
	return backup_name(target, file, kept);
}


std::string
SettingsStore::Note(const SettingsFile& file) const
{
	const std::string name = split_path(fPath).second;
	if (file.special)
		return name + " is not a regular file; changes are not saved.";
	if (file.problem.empty())
		return {};
	return "Settings file not read (" + file.problem.substr(0, file.problem.find(':'))
		+ "). A change keeps it as " + split_path(BackupPath()).second + ".";
}


std::string
default_settings_path(std::string& error)
{
	constexpr char kRelative[] = "zidozizivaz/settings";
	const char* config = std::getenv("XDG_CONFIG_HOME");
	if (config != nullptr && config[0] == '/')
		return std::string(config) + "/" + kRelative;

	std::string home;
	if (const char* variable = std::getenv("HOME"); variable != nullptr && variable[0] != '\0')
		home = variable;
	else {
		std::vector<char> buffer(16384);
		passwd entry;
		passwd* found = nullptr;
		if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0
			&& found != nullptr && found->pw_dir != nullptr)
			home = found->pw_dir;
	}
	if (home.empty()) {
		error = "no settings file: neither XDG_CONFIG_HOME nor HOME is set";
		return {};
	}
	return home + "/.config/" + kRelative;
}

} // namespace host
