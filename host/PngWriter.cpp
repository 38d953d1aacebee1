#include "host/PngWriter.h"

#include "host/FileDescriptor.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <png.h>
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

} // namespace


bool
write_png(const std::string& path, const BBitmap& bitmap, std::string& error)
{
	if (bitmap.Bits() == nullptr || bitmap.ColorSpace() != B_RGB32) {
		error = "cannot write " + path + ": the picture has no pixels";
		return false;
	}
	// A symbolic link in place of the picture would put it somewhere else
	// than the folder it was asked for in. Anything but a plain file is left
	// as it is: O_NONBLOCK, so that a FIFO without a reader cannot hang the
	// host (the open fails with ENXIO), and the truncation only once the file
	// is known to be plain.
	FileDescriptor descriptor(
		open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
	const auto refuse = [&](int code) {
		error = "cannot write " + path + ": "
			+ (code == ELOOP        ? "it is a symbolic link"
					: code == ENXIO ? "it is not a plain file"
									: std::strerror(code));
		return false;
	};
	if (descriptor.Get() < 0)
		return refuse(errno);
	struct stat info;
	if (fstat(descriptor.Get(), &info) != 0)
		return refuse(errno);
	if (!S_ISREG(info.st_mode))
		return refuse(ENXIO);
	if (ftruncate(descriptor.Get(), 0) != 0)
		return refuse(errno);
	// Allocated first: nothing may throw between fdopen and fclose.
	std::vector<png_byte> row(size_t(BitmapPrivate::PixelWidth(bitmap)) * 3);
	FILE* file = fdopen(descriptor.Get(), "wb");
	if (file == nullptr)
		return refuse(errno);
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
	if (!written) {
		// A write error from libpng's stdio path says nothing about the cause.
		std::string reason = failure.message;
		if (reason == "Write Error" && errno != 0)
			reason = std::strerror(errno);
		unlink(path.c_str());
		error = "cannot write " + path + ": " + reason;
	}
	return written;
}

} // namespace host
