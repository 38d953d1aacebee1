#include "host/SettingsStore.h"

#include "host/FileDescriptor.h"
#include "host/Folders.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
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

} // namespace


SettingsFileOps
default_settings_file_ops()
{
	return {::write, ::fsync, ::rename};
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
	SettingsFile found;
	// O_NONBLOCK: a FIFO put in the file's place must not hang the host.
	FileDescriptor file(open(fPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	if (file.Get() < 0) {
		if (errno != ENOENT)
			found.problem = errno_text(errno);
		return found;
	}
	struct stat info;
	if (fstat(file.Get(), &info) != 0) {
		found.problem = errno_text(errno);
		return found;
	}
	if (S_ISDIR(info.st_mode)) {
		found.problem = errno_text(EISDIR);
		return found;
	}
	if (!S_ISREG(info.st_mode)) {
		found.problem = "not a regular file";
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


bool
SettingsStore::Save(const BMessage& fields, std::string& error, std::string* kept) const
{
	const std::string prefix = "cannot save the settings to " + fPath + ": ";
	SettingsFile old = Read();
	std::string problem;
	if (!old.document.Set(fields, problem)) {
		error = prefix + problem;
		return false;
	}
	const std::string text = old.document.Text();

	const size_t slash = fPath.rfind('/');
	std::string folder;
	if (slash != std::string::npos)
		folder = slash == 0 ? "/" : fPath.substr(0, slash);
	const std::string base = slash == std::string::npos ? fPath : fPath.substr(slash + 1);
	if (base.empty()) {
		error = prefix + errno_text(EISDIR);
		return false;
	}
	// Something in the folder's place that cannot be used is "not a
	// folder", whatever stat said.
	FolderFailure failure;
	if (!folder.empty() && !make_folders(folder, 0700, failure)) {
		error
			= prefix + failure.part + ": " + errno_text(failure.unusable ? ENOTDIR : failure.code);
		return false;
	}
	const std::string stem = temporary_stem(base);
	remove_stale_temporaries(folder, stem);

	struct stat replaced;
	const bool replaces = stat(fPath.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
	// Only a file is kept: a folder in its place holds no settings, and the
	// save fails on it.
	const bool keepOld = replaces && !old.problem.empty();
	std::string temporary;
	FileDescriptor file;
	for (unsigned attempt = 0; attempt < 100 && file.Get() < 0; attempt++) {
		temporary = (folder.empty() ? std::string() : folder + "/") + temporary_name(stem, attempt);
		// 0666 less the umask, as any file the user makes; private until it
		// has the bits of the file it replaces.
		file.Reset(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
			replaces ? 0600 : 0666));
		if (file.Get() < 0 && errno != EEXIST) {
			error = prefix + errno_text(errno);
			return false;
		}
	}
	if (file.Get() < 0) {
		error = prefix + "no free name for a temporary file";
		return false;
	}

	auto fail = [&](int code) {
		file.Close();
		unlink(temporary.c_str());
		error = prefix + errno_text(code);
		return false;
	};
	// The owner first: a change of owner clears the set-id bits.
	if (replaces && geteuid() == 0 && fchown(file.Get(), replaced.st_uid, replaced.st_gid) != 0)
		return fail(errno);
	if (replaces && fchmod(file.Get(), replaced.st_mode & 07777) != 0)
		return fail(errno);
	for (size_t written = 0; written < text.size();) {
		const ssize_t done = fOps.write(file.Get(), text.data() + written, text.size() - written);
		if (done < 0 && errno == EINTR)
			continue;
		if (done <= 0)
			return fail(done < 0 ? errno : EIO);
		written += size_t(done);
	}
	if (fOps.fsync(file.Get()) != 0)
		return fail(errno);
	if (file.Close() != 0)
		return fail(errno);
	// A rename, not a copy: it keeps a file that cannot be read (or a
	// folder in its place) with its bytes, owner, mode and times.
	if (keepOld && fOps.rename(fPath.c_str(), BakPath().c_str()) != 0)
		return fail(errno);
	if (fOps.rename(temporary.c_str(), fPath.c_str()) != 0) {
		const int code = errno;
		if (keepOld)
			fOps.rename(BakPath().c_str(), fPath.c_str());
		return fail(code);
	}
	if (keepOld && kept != nullptr) {
		*kept = "the settings file " + fPath + " could not be used (" + old.problem
			+ "); it is kept as " + BakPath();
	}

	// The rename itself is durable only once the folder is synced.
	FileDescriptor directory(
		open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (directory.Get() < 0 || fOps.fsync(directory.Get()) != 0) {
		error = prefix + "saved, but the folder could not be synced: " + errno_text(errno);
		return false;
	}
	return true;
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
