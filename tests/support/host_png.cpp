#include "tests/support/host_png.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>


namespace test {

namespace {

bool
decode(FILE* file, PngImage& image, std::vector<png_byte>& row)
{
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (png == nullptr)
		return false;
	png_infop info = png_create_info_struct(png);
	if (info == nullptr || setjmp(png_jmpbuf(png))) {
		png_destroy_read_struct(&png, &info, nullptr);
		return false;
	}
	png_init_io(png, file);
	png_read_info(png, info);
	image.width = int(png_get_image_width(png, info));
	image.height = int(png_get_image_height(png, info));
	image.bitDepth = png_get_bit_depth(png, info);
	image.colorType = png_get_color_type(png, info);
	if (image.bitDepth != 8
		|| (image.colorType != PNG_COLOR_TYPE_RGB && image.colorType != PNG_COLOR_TYPE_RGBA)) {
		png_destroy_read_struct(&png, &info, nullptr);
		return true;
	}
	const int channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
	row.resize(size_t(image.width) * channels);
	image.pixels.resize(size_t(image.width) * image.height);
	for (int y = 0; y < image.height; y++) {
		png_read_row(png, row.data(), nullptr);
		for (int x = 0; x < image.width; x++) {
			const png_byte* p = &row[size_t(x) * channels];
			image.pixels[size_t(y) * image.width + x]
				= uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
		}
	}
	png_read_end(png, nullptr);
	png_destroy_read_struct(&png, &info, nullptr);
	return true;
}

} // namespace


bool
read_png(const std::string& path, PngImage& image, std::string& error)
{
	FILE* file = std::fopen(path.c_str(), "rb");
	if (file == nullptr) {
		error = path + ": cannot open";
		return false;
	}
	std::vector<png_byte> row;
	image = {};
	const bool decoded = decode(file, image, row);
	std::fclose(file);
	if (!decoded) {
		error = path + ": not a readable PNG file";
		return false;
	}
	if (image.bitDepth != 8
		|| (image.colorType != PNG_COLOR_TYPE_RGB && image.colorType != PNG_COLOR_TYPE_RGBA)) {
		error = path + ": not 8-bit RGB";
		return false;
	}
	return true;
}

} // namespace test
