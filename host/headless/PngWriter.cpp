#include "host/headless/PngWriter.h"

#include "host/headless/RunDeflater.h"
#include "host/posix/FileDescriptor.h"
#include "host/posix/StopSignal.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif


using BPrivate::BitmapPrivate;


namespace host {

namespace {

struct PngFailure
{
	char message[256];
};


// The SSE2 checksum and row filter below each make writing 1920x1080 frames
// at least 10 % faster than their portable branches (200 frames: 0.73 s
// against 1.11 s with neither, 0.90 s without the filter's), so they stay;
// ZZ_PORTABLE_PATHS builds the portable ones, so that they are tested too.
#if defined(__SSE2__) && !defined(ZZ_PORTABLE_PATHS)
#define ZZ_SSE2_PATHS 1
#endif


// The zlib stream's checksum of its uncompressed bytes.
uint32
adler32_of(uint32 adler, const uint8* data, size_t size)
{
#if defined(ZZ_SSE2_PATHS)
	// The sums of bytes and the sums weighted by their place, 16 bytes at a
	// time, in blocks short enough that nothing overflows before the
	// remainders are taken.
	constexpr uint32 kBase = 65521;
	constexpr size_t kBlock = 5552 / 16 * 16;
	const __m128i zero = _mm_setzero_si128();
	const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
	const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
	const auto total = [](__m128i v) {
		v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
		v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
		return uint64(uint32(_mm_cvtsi128_si32(v)));
	};
	uint64 a = adler & 0xffff;
	uint64 b = adler >> 16;
	while (size >= 16) {
		const size_t block = std::min(size, kBlock) / 16 * 16;
		__m128i sums = zero;
		__m128i earlier = zero;
		__m128i weighted = zero;
		for (size_t i = 0; i < block; i += 16) {
			const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
			earlier = _mm_add_epi32(earlier, sums);
			sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
			weighted = _mm_add_epi32(weighted,
				_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow),
					_mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh)));
		}
		b = (b + a * block + 16 * total(earlier) + total(weighted)) % kBase;
		a = (a + total(sums)) % kBase;
		data += block;
		size -= block;
	}
	for (size_t i = 0; i < size; i++) {
		a += data[i];
		b += a;
	}
	return uint32((b % kBase) << 16 | (a % kBase));
#else
	return uint32(adler32_z(adler, data, size));
#endif
}


// A row of the picture as PNG stores it: the filter byte of Up and each RGB
// byte less the one above it (0 above the first row), from the B_RGB32
// words. Up leaves nothing but zeros within a triangle below its first row
// and on black, which compress best. `out` has room for 4 x width + 1 bytes.
void
filter_row(const uint32* row, const uint32* above, int64 width, uint8* out)
{
	*out++ = 2;
	const auto put = [&](int64 x) {
		const uint32 now = row[x];
		const uint32 before = above != nullptr ? above[x] : 0;
		out[3 * x] = uint8((now >> 16) - (before >> 16));
		out[3 * x + 1] = uint8((now >> 8) - (before >> 8));
		out[3 * x + 2] = uint8(now - before);
	};
	int64 x = 0;
#if defined(ZZ_SSE2_PATHS)
	// Four pixels at a time whose differences are all 0: twelve zero bytes,
	// in a store of 16 that the pixels after them overwrite.
	const __m128i zero = _mm_setzero_si128();
	for (; x + 4 <= width; x += 4) {
		const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
		const __m128i before = above != nullptr
			? _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x))
			: zero;
		if (_mm_movemask_epi8(_mm_cmpeq_epi8(now, before)) == 0xffff)
			_mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), zero);
		else {
			for (int64 k = x; k < x + 4; k++)
				put(k);
		}
	}
#endif
	for (; x < width; x++)
		put(x);
}


void
put_big_endian(uint8* at, uint32 value)
{
	at[0] = uint8(value >> 24);
	at[1] = uint8(value >> 16);
	at[2] = uint8(value >> 8);
	at[3] = uint8(value);
}


// A chunk: its length, its type, its data and the CRC-32 of type and data.
bool
write_chunk(FILE* file, const char type[4], const uint8* data, size_t size)
{
	uint8 head[8];
	put_big_endian(head, uint32(size));
	std::memcpy(head + 4, type, 4);
	// A chunk without data has no pointer to it, which zlib would take for
	// the start of a checksum.
	uLong crc = crc32_z(0, head + 4, 4);
	if (size > 0)
		crc = crc32_z(crc, data, size);
	uint8 tail[4];
	put_big_endian(tail, uint32(crc));
	return std::fwrite(head, 1, sizeof head, file) == sizeof head
		&& (size == 0 || std::fwrite(data, 1, size, file) == size)
		&& std::fwrite(tail, 1, sizeof tail, file) == sizeof tail;
}


// The picture as PNG: each row filtered by Up, the rows one zlib stream
// that codes runs only (RunDeflater); a 1920x1080 frame takes a ninth of
// the time of adaptive filters and zlib's fastest level (3.6 against
// 32.8 ms) and its file is a seventh smaller. `row` has room for a filtered
// row. Returns false with `failure` filled in.
bool
encode(FILE* file, const BBitmap& bitmap, std::vector<uint8>& row, RunDeflater& deflater,
	PngFailure& failure)
{
	const int64 width = BitmapPrivate::PixelWidth(bitmap);
	const int64 height = BitmapPrivate::PixelHeight(bitmap);
	static const uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	// 8-bit RGB, no interlacing.
	uint8 header[13] = {};
	put_big_endian(header, uint32(width));
	put_big_endian(header + 4, uint32(height));
	header[8] = 8;
	header[9] = 2;
	bool written = std::fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature
		&& write_chunk(file, "IHDR", header, sizeof header);

	// The zlib stream: deflate with a 32 KiB window at the fastest level,
	// then the data, then its checksum.
	std::vector<uint8>& data = deflater.Output();
	const auto writeData = [&] {
		written = written && write_chunk(file, "IDAT", data.data(), data.size());
		data.clear();
	};
	data.push_back(0x78);
	data.push_back(0x01);
	uint32 adler = 1;
	const uint32* pixels = static_cast<const uint32*>(bitmap.Bits());
	const size_t wordsPerRow = size_t(bitmap.BytesPerRow()) / 4;
	const size_t rowBytes = size_t(3 * width + 1);
	for (int64 y = 0; y < height && written; y++) {
		const uint32* source = pixels + size_t(y) * wordsPerRow;
		filter_row(source, y > 0 ? source - wordsPerRow : nullptr, width, row.data());
		adler = adler32_of(adler, row.data(), rowBytes);
		deflater.Add(row.data(), rowBytes);
		if (data.size() >= RunDeflater::kOutputBytes)
			writeData();
	}
	deflater.Finish();
	uint8 checksum[4];
	put_big_endian(checksum, adler);
	data.insert(data.end(), checksum, checksum + 4);
	writeData();
	if (!written || !write_chunk(file, "IEND", nullptr, 0)) {
		std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
		return false;
	}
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
	// The filter's last store may reach 16 bytes past the row's 3 x width + 1.
	std::vector<uint8> row(size_t(BitmapPrivate::PixelWidth(bitmap)) * 3 + 17);
	RunDeflater deflater;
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
	bool written = encode(file, bitmap, row, deflater, failure);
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
		const std::string reason = failure.message;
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
