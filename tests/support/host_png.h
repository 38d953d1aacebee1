// Reads PNG files that the host wrote, for tests.
#ifndef TESTS_SUPPORT_HOST_PNG_H
#define TESTS_SUPPORT_HOST_PNG_H

#include <cstdint>
#include <string>
#include <vector>


namespace test {

struct PngImage
{
	int width = 0;
	int height = 0;
	int bitDepth = 0;
	int colorType = 0; // PNG_COLOR_TYPE_*
	// Row by row, each pixel as 0xRRGGBB.
	std::vector<uint32_t> pixels;

	uint32_t At(int column, int row) const { return pixels[size_t(row) * width + column]; }
};

// Reads an 8-bit RGB or RGBA file; false with `error` for anything else.
bool read_png(const std::string& path, PngImage& image, std::string& error);

} // namespace test

#endif
