#include "host/headless/PngWriter.h"

#include "host/posix/FileDescriptor.h"
#include "host/posix/StopSignal.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

struct PngFailure
{
	char message[256];
};


void
on_png_error(png_structp png, png_const_charp message)
{
	PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
	std::snprintf(failure->message, sizeof failure->message, "%s", message);
	png_longjmp(png, 1);
}


void
on_png_warning(png_structp, png_const_charp)
{
}


// The libpng part, apart from every object with a destructor: libpng reports
// errors with longjmp, which must not jump over one. `row` is sized by the
// caller; returns false with `failure` filled in.
bool
encode(FILE* file, const BBitmap& bitmap, png_bytep row, PngFailure& failure)
{
	png_structp png
		= png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
	if (png == nullptr) {
		std::snprintf(failure.message, sizeof failure.message, "out of memory");
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (info == nullptr || setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		if (failure.message[0] == '\0')
			std::snprintf(failure.message, sizeof failure.message, "out of memory");
		return false;
	}

	const png_uint_32 width = png_uint_32(BitmapPrivate::PixelWidth(bitmap));
	const png_uint_32 height = png_uint_32(BitmapPrivate::PixelHeight(bitmap));
	png_init_io(png, file);
	png_set_compression_level(png, 1);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	const uint32* pixels = static_cast<const uint32*>(bitmap.Bits());
	const size_t wordsPerRow = size_t(bitmap.BytesPerRow()) / 4;
	for (png_uint_32 y = 0; y < height; y++) {
		const uint32* source = pixels + y * wordsPerRow;
		for (png_uint_32 x = 0; x < width; x++) {
			row[3 * x] = png_byte(source[x] >> 16);
			row[3 * x + 1] = png_byte(source[x] >> 8);
			row[3 * x + 2] = png_byte(source[x]);
		}
		png_write_row(png, row);
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}


// The file name within its folder, and the folder ("." for none).
std::pair<std::string, std::string>
split_path(const std::string& path)
{
	const size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return {".", path};
	return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}


// What of a picture's name its temporary files carry: with the rest of the
// name it stays below NAME_MAX.
std::string_view
kept_name(std::string_view name)
{
	constexpr size_t kKeptName = 200;
	return name.substr(0, kKeptName);
}


// The random part of a temporary name: six lower-case hex digits.
constexpr size_t kRandomDigits = 6;


// Makes and opens a new temporary file for `path`; -1 with errno set when
// none could be made.
int
open_temporary(const std::string& path, std::string& temporary)
{
	const auto [folder, name] = split_path(path);
	std::mt19937 random(
		unsigned(getpid()) ^ unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
	for (int attempt = 0; attempt < 100; attempt++) {
		char suffix[40];
		std::snprintf(
			suffix, sizeof suffix, ".%ld.%06x.tmp", long(getpid()), unsigned(random() & 0xffffff));
		temporary = folder + "/." + std::string(kept_name(name)) + suffix;
		// Only a new file (O_EXCL follows no link), 0666 less the umask as
		// for any other.
		const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd >= 0 || errno != EEXIST)
			return fd;
	}
	return -1;
}


// The picture's name and the writer's pid in a name write_png gave a
// temporary file, or false when it is no such name.
bool
parse_temporary(std::string_view file, std::string_view& name, pid_t& pid)
{
	if (!file.starts_with('.') || !file.ends_with(".tmp"))
		return false;
	file = file.substr(1, file.size() - 5);
	const size_t randomDot = file.rfind('.');
	if (randomDot == std::string_view::npos || file.size() - randomDot - 1 != kRandomDigits)
		return false;
	const std::string_view random = file.substr(randomDot + 1);
	if (random.find_first_not_of("0123456789abcdef") != std::string_view::npos)
		return false;
	file = file.substr(0, randomDot);
	const size_t pidDot = file.rfind('.');
	if (pidDot == std::string_view::npos)
		return false;
	const std::string_view digits = file.substr(pidDot + 1);
	long long value = 0;
	const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
	if (failed != std::errc() || end != digits.data() + digits.size() || value <= 0
		|| value > INT_MAX)
		return false;
	name = file.substr(0, pidDot);
	pid = pid_t(value);
	return !name.empty();
}


// A process of that pid runs (or ran and is not reaped yet), perhaps of
// another user.
bool
process_exists(pid_t pid)
{
	return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace


bool
write_png(const std::string& path, const BBitmap& bitmap, std::string& error)
{
	if (bitmap.Bits() == nullptr || bitmap.ColorSpace() != B_RGB32) {
		error = "cannot write " + path + ": the picture has no pixels";
		return false;
	}
	const auto refuse = [&](int code) {
		error = "cannot write " + path + ": "
			+ (code == ELOOP        ? "it is a symbolic link"
					: code == ENXIO ? "it is not a plain file"
									: std::strerror(code));
		return false;
	};
	// A symbolic link in place of the picture stands for a picture somewhere
	// else than the folder it was asked for in, and anything but a plain
	// file is not a picture: both are left as they are.
	struct stat info;
	if (lstat(path.c_str(), &info) == 0) {
		if (S_ISLNK(info.st_mode))
			return refuse(ELOOP);
		if (!S_ISREG(info.st_mode))
			return refuse(ENXIO);
	} else if (errno != ENOENT)
		return refuse(errno);

	// Allocated first: nothing may throw once the temporary file is there.
	std::vector<png_byte> row(size_t(BitmapPrivate::PixelWidth(bitmap)) * 3);
	std::string temporary;
	FileDescriptor descriptor(open_temporary(path, temporary));
	if (descriptor.Get() < 0)
		return refuse(errno);
	// A stop that cannot wait for a large picture leaves no part of it.
	const RemovedOnForcedEnd removed(temporary);
	FILE* file = fdopen(descriptor.Get(), "wb");
	if (file == nullptr) {
		const int code = errno;
		unlink(temporary.c_str());
		return refuse(code);
	}
	descriptor.Release();
	PngFailure failure = {};
	errno = 0;
	bool written = encode(file, bitmap, row.data(), failure);
	if (written && std::fflush(file) != 0) {
		std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
		written = false;
	}
	if (std::fclose(file) != 0 && written) {
		std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
		written = false;
	}
	if (written && rename(temporary.c_str(), path.c_str()) != 0) {
		std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
		written = false;
	}
	if (!written) {
		// A write error from libpng's stdio path says nothing about the cause.
		std::string reason = failure.message;
		if (reason == "Write Error" && errno != 0)
			reason = std::strerror(errno);
		unlink(temporary.c_str());
		error = "cannot write " + path + ": " + reason;
	}
	return written;
}


int
remove_stale_png_files(
	const std::string& folder, const std::function<bool(std::string_view name)>& wanted)
{
	int removed = 0;
	// A folder that cannot be listed has nothing to remove that could be.
	std::error_code failed;
	for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
		 entry.increment(failed)) {
		const std::string file = entry->path().filename().string();
		std::string_view name;
		pid_t pid;
		if (!parse_temporary(file, name, pid) || !wanted(name) || process_exists(pid))
			continue;
		std::error_code ignored;
		if (entry->symlink_status(ignored).type() == std::filesystem::file_type::regular
			&& std::filesystem::remove(entry->path(), ignored))
			removed++;
	}
	return removed;
}


int
remove_stale_png_files(const std::string& path)
{
	const auto [folder, name] = split_path(path);
	const std::string_view wanted = kept_name(name);
	return remove_stale_png_files(
		folder, [wanted](std::string_view kept) { return kept == wanted; });
}

} // namespace host
