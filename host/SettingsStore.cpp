#include "host/SettingsStore.h"

#include "host/FileDescriptor.h"
#include "host/Folders.h"
#include "host/SettingsFormat.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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


// A name for the new file that no one else picks at the same moment;
// O_EXCL makes sure of it.
std::string
temporary_name(const std::string& folder, const std::string& base, unsigned attempt)
{
	const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
	char suffix[48];
	std::snprintf(suffix, sizeof suffix, ".%ld.%llx.%u.tmp", long(getpid()),
		(unsigned long long)now, attempt);
	return (folder.empty() ? std::string() : folder + "/") + "." + base + suffix;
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
	BMessage settings;
	const std::string prefix = "ignoring the settings file " + fPath + ": ";
	// O_NONBLOCK: a FIFO put in the file's place must not hang the host.
	FileDescriptor file(open(fPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	if (file.Get() < 0) {
		if (errno != ENOENT)
			warning = prefix + errno_text(errno);
		return settings;
	}
	struct stat info;
	if (fstat(file.Get(), &info) != 0) {
		warning = prefix + errno_text(errno);
		return settings;
	}
	if (S_ISDIR(info.st_mode)) {
		warning = prefix + errno_text(EISDIR);
		return settings;
	}
	if (!S_ISREG(info.st_mode)) {
		warning = prefix + "not a regular file";
		return settings;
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
			warning = prefix + errno_text(errno);
			return settings;
		}
		if (got == 0)
			break;
		length += size_t(got);
	}
	if (length > kMaxSettingsSize) {
		warning = prefix + "larger than 64 KiB";
		return settings;
	}
	text.resize(length);
	std::string problem;
	if (!parse_settings(text, settings, problem))
		warning = prefix + problem;
	return settings;
}


bool
SettingsStore::Save(const BMessage& settings, std::string& error) const
{
	const std::string prefix = "cannot save the settings to " + fPath + ": ";
	std::string text;
	std::string problem;
	if (!format_settings(settings, text, problem)) {
		error = prefix + problem;
		return false;
	}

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

	std::string temporary;
	FileDescriptor file;
	for (unsigned attempt = 0; attempt < 100 && file.Get() < 0; attempt++) {
		temporary = temporary_name(folder, base, attempt);
		// 0666 less the umask, as any file the user makes.
		file.Reset(
			open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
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
	if (fOps.rename(temporary.c_str(), fPath.c_str()) != 0)
		return fail(errno);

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
