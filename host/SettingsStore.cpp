#include "host/SettingsStore.h"

#include "host/IntegerText.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>


namespace host {

namespace {

constexpr const char* kTypeNames[] = {"int8", "int32", "bool", "float", "string"};
constexpr type_code kTypeCodes[] = {B_INT8_TYPE, B_INT32_TYPE, B_BOOL_TYPE, B_FLOAT_TYPE,
	B_STRING_TYPE};


bool
is_blank(char c)
{
	return c == ' ' || c == '\t';
}


std::string_view
trim(std::string_view text)
{
	while (!text.empty() && is_blank(text.front()))
		text.remove_prefix(1);
	while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
		text.remove_suffix(1);
	return text;
}


// Well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF) and
// no NUL or other C0 control character except tab and line ends: what a
// person's text editor writes.
bool
is_text(std::string_view text)
{
	size_t i = 0;
	while (i < text.size()) {
		const unsigned char c = text[i];
		if (c < 0x80) {
			if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
				return false;
			if (c == 0x7f)
				return false;
			i++;
			continue;
		}
		size_t length;
		uint32 code;
		if (c >= 0xc2 && c <= 0xdf) {
			length = 2;
			code = c & 0x1f;
		} else if (c >= 0xe0 && c <= 0xef) {
			length = 3;
			code = c & 0x0f;
		} else if (c >= 0xf0 && c <= 0xf4) {
			length = 4;
			code = c & 0x07;
		} else
			return false;
		if (text.size() - i < length)
			return false;
		for (size_t k = 1; k < length; k++) {
			const unsigned char next = text[i + k];
			if ((next & 0xc0) != 0x80)
				return false;
			code = code << 6 | (next & 0x3f);
		}
		if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff)))
			|| (length == 4 && (code < 0x10000 || code > 0x10ffff)))
			return false;
		i += length;
	}
	return true;
}


bool
valid_name(std::string_view name)
{
	if (name.empty())
		return false;
	for (const char c : name) {
		if (is_blank(c) || (unsigned char)c < 0x20 || c == 0x7f)
			return false;
	}
	return is_text(name);
}


bool
parse_float(std::string_view text, float& value)
{
	if (text.empty() || text[0] == '+')
		return false;
	const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
	return result == std::errc() && end == text.data() + text.size();
}


// The quoted text of a string value, with its escapes.
bool
parse_string(std::string_view text, std::string& value)
{
	if (text.size() < 2 || text.front() != '"' || text.back() != '"')
		return false;
	text = text.substr(1, text.size() - 2);
	value.clear();
	for (size_t i = 0; i < text.size(); i++) {
		const char c = text[i];
		if (c == '"')
			return false;
		if (c != '\\') {
			value += c;
			continue;
		}
		if (++i == text.size())
			return false;
		switch (text[i]) {
			case '"':
			case '\\':
				value += text[i];
				break;
			case 'n':
				value += '\n';
				break;
			default:
				return false;
		}
	}
	return true;
}


// One line that is not blank and not a comment; `problem` says what is wrong.
bool
parse_line(std::string_view line, BMessage& into, std::string& problem)
{
	const size_t typeEnd = line.find_first_of(" \t");
	const std::string_view type = line.substr(0, typeEnd);
	std::string_view rest
		= typeEnd == std::string_view::npos ? std::string_view() : trim(line.substr(typeEnd));
	const size_t nameEnd = rest.find_first_of(" \t");
	const std::string name(rest.substr(0, nameEnd));
	const std::string_view value
		= nameEnd == std::string_view::npos ? std::string_view() : trim(rest.substr(nameEnd));
	if (name.empty() || value.empty()) {
		problem = "expected TYPE NAME VALUE";
		return false;
	}
	// A carriage return or another control character inside the name would
	// make a field that no settings file can hold.
	if (!valid_name(name)) {
		problem = "the field name has a control character";
		return false;
	}

	status_t status = B_ERROR;
	bool parsed = false;
	if (type == "int8") {
		int8 number;
		if ((parsed = parse_integer(value, number)))
			status = into.AddInt8(name.c_str(), number);
	} else if (type == "int32") {
		int32 number;
		if ((parsed = parse_integer(value, number)))
			status = into.AddInt32(name.c_str(), number);
	} else if (type == "bool") {
		if ((parsed = value == "true" || value == "false"))
			status = into.AddBool(name.c_str(), value == "true");
	} else if (type == "float") {
		float number;
		if ((parsed = parse_float(value, number)))
			status = into.AddFloat(name.c_str(), number);
	} else if (type == "string") {
		std::string text;
		if ((parsed = parse_string(value, text)))
			status = into.AddString(name.c_str(), text.c_str());
	} else {
		problem = "unknown type '" + std::string(type) + "'";
		return false;
	}
	if (!parsed) {
		problem = "'" + std::string(value) + "' is not a valid " + std::string(type) + " value";
		return false;
	}
	if (status != B_OK) {
		problem = "'" + name + "' was given before with another type";
		return false;
	}
	return true;
}


std::string
quote(std::string_view text)
{
	std::string quoted = "\"";
	for (const char c : text) {
		if (c == '"' || c == '\\')
			quoted += '\\';
		if (c == '\n') {
			quoted += "\\n";
			continue;
		}
		quoted += c;
	}
	return quoted + '"';
}


std::string
errno_text(int error)
{
	return std::strerror(error);
}


// Makes each missing folder of `folder` with mode 0700.
bool
make_folders(const std::string& folder, std::string& error)
{
	if (folder.empty())
		return true;
	size_t end = 0;
	while (end != std::string::npos) {
		end = folder.find('/', end + 1);
		const std::string part = folder.substr(0, end);
		if (mkdir(part.c_str(), 0700) == 0 || errno == EEXIST)
			continue;
		error = part + ": " + errno_text(errno);
		return false;
	}
	struct stat info;
	if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
		error = folder + ": " + errno_text(ENOTDIR);
		return false;
	}
	return true;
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


class FileDescriptor
{
public:
	explicit FileDescriptor(int fd = -1) : fFd(fd) {}
	~FileDescriptor() { Close(); }

	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;

	void Reset(int fd)
	{
		Close();
		fFd = fd;
	}
	int Get() const { return fFd; }
	int Close()
	{
		const int result = fFd >= 0 ? close(fFd) : 0;
		fFd = -1;
		return result;
	}

private:
	int fFd;
};

}	// namespace


bool
parse_settings(std::string_view text, BMessage& into, std::string& error)
{
	into.MakeEmpty();
	if (!is_text(text)) {
		error = "not a text file";
		return false;
	}
	int lineNumber = 0;
	while (!text.empty()) {
		const size_t end = text.find('\n');
		const std::string_view line = trim(text.substr(0, end));
		text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
		lineNumber++;
		if (line.empty() || line[0] == '#')
			continue;
		std::string problem;
		if (!parse_line(line, into, problem)) {
			into.MakeEmpty();
			error = "line " + std::to_string(lineNumber) + ": " + problem;
			return false;
		}
	}
	return true;
}


bool
format_settings(const BMessage& message, std::string& text, std::string& error)
{
	text.clear();
	for (int32 index = 0;; index++) {
		char* name;
		type_code type;
		int32 count;
		if (message.GetInfo(B_ANY_TYPE, index, &name, &type, &count) != B_OK)
			break;
		if (!valid_name(name)) {
			error = "the field name '" + std::string(name) + "' cannot be written";
			return false;
		}
		const char* typeName = nullptr;
		for (size_t t = 0; t < std::size(kTypeCodes); t++) {
			if (kTypeCodes[t] == type)
				typeName = kTypeNames[t];
		}
		if (typeName == nullptr) {
			error = "the field '" + std::string(name) + "' has a type that cannot be written";
			return false;
		}
		for (int32 i = 0; i < count; i++) {
			std::string value;
			if (type == B_INT8_TYPE) {
				int8 number = 0;
				message.FindInt8(name, i, &number);
				value = std::to_string(number);
			} else if (type == B_INT32_TYPE) {
				int32 number = 0;
				message.FindInt32(name, i, &number);
				value = std::to_string(number);
			} else if (type == B_BOOL_TYPE) {
				bool flag = false;
				message.FindBool(name, i, &flag);
				value = flag ? "true" : "false";
			} else if (type == B_FLOAT_TYPE) {
				float number = 0;
				message.FindFloat(name, i, &number);
				// Nine significant digits identify every float exactly.
				char digits[32];
				std::snprintf(digits, sizeof digits, "%.9g", double(number));
				value = digits;
			} else {
				const char* string = "";
				message.FindString(name, i, &string);
				if (!is_text(string)) {
					error = "the string '" + std::string(name) + "' is not UTF-8 text";
					return false;
				}
				value = quote(string);
			}
			text += std::string(typeName) + " " + name + " " + value + "\n";
		}
	}
	return true;
}


SettingsFileOps
default_settings_file_ops()
{
	return {::write, ::fsync, ::rename};
}


SettingsStore::SettingsStore(std::string path, SettingsFileOps ops)
	:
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
	if (!make_folders(folder, problem)) {
		error = prefix + problem;
		return false;
	}

	std::string temporary;
	FileDescriptor file;
	for (unsigned attempt = 0; attempt < 100 && file.Get() < 0; attempt++) {
		temporary = temporary_name(folder, base, attempt);
		// 0666 less the umask, as any file the user makes.
		file.Reset(open(temporary.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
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

}	// namespace host
