#include "host/x11/X11PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace host {

namespace {

// Lowest bit and width of a mask of contiguous bits; false for another mask.
bool
mask_channel(unsigned long mask, int& shift, int& bits)
{
	if (mask == 0 || mask > 0xffffffffUL)
		return false;
	const uint32 value = uint32(mask);
	shift = std::countr_zero(value);
	bits = std::popcount(value);
	return bits <= 16 && (value >> shift) == (uint32(1) << bits) - 1;
}


bool
is_grey_class(int visualClass)
{
	return visualClass == PseudoColor || visualClass == GrayScale || visualClass == StaticGray;
}


// Whole bytes per pixel: what the image's rows are written in.
bool
usable_bits_per_pixel(Display* display, int depth, std::string& error)
{
	const int bitsPerPixel = x11_bits_per_pixel(display, depth);
	if (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32)
		return true;
	error = "cannot draw with depth " + std::to_string(depth) + " at "
		+ std::to_string(bitsPerPixel) + " bits per pixel (only 8, 16, 24 or 32)";
	return false;
}


// The sum of the squared differences of two words' channels.
int32
squared_distance(uint32 a, uint32 b)
{
	int32 sum = 0;
	for (const int shift : {16, 8, 0}) {
		const int32 difference = int32((a >> shift) & 0xff) - int32((b >> shift) & 0xff);
		sum += difference * difference;
	}
	return sum;
}


// The level of `bits` bits for a grey whose narrowest channel, of
// `narrowBits`, shows `level`: the own rounding of `value`, unless another
// level is strictly nearer to the narrow level's intensity.
uint32
grey_level(uint32 value, int bits, uint32 level, int narrowBits)
{
	const uint32 own = scale_channel(value, bits);
	const int64 top = (int64(1) << bits) - 1;
	const int64 narrowTop = (int64(1) << narrowBits) - 1;
	// Distances scaled by both tops, so that they stay whole numbers.
	const auto distance
		= [&](int64 candidate) { return std::llabs(candidate * narrowTop - int64(level) * top); };
	const int64 below = int64(level) * top / narrowTop;
	uint32 nearest = own;
	for (const int64 candidate : {below, std::min(below + 1, top)}) {
		if (distance(candidate) < distance(nearest))
			nearest = uint32(candidate);
	}
	return nearest;
}

} // namespace


uint32
scale_channel(uint32 value, int bits)
{
	return (value * ((uint32(1) << bits) - 1) + 127) / 255;
}


uint32
mean_channel(uint32 word)
{
	// A sum of three is never halfway between two whole means: adding one
	// before the division rounds to the nearest.
	const uint32 sum = ((word >> 16) & 0xff) + ((word >> 8) & 0xff) + (word & 0xff);
	return (sum + 1) / 3;
}


uint32
X11PixelFormat::Pixel(uint32 word) const
{
	switch (kind) {
		case kCopy:
			return word;
		case kOpaque:
			return word | alpha;
		case kConvert:
			break;
		case kGrey: {
			const uint32 mean = mean_channel(word);
			uint32 pixel = table[0][mean];
			int32 nearest = squared_distance(word, mean * 0x010101);
			for (const X11Colour& colour : colours) {
				const int32 distance = squared_distance(word, colour.word);
				if (distance < nearest) {
					nearest = distance;
					pixel = uint32(colour.pixel);
				}
			}
			return pixel;
		}
	}
	const uint32 red = (word >> 16) & 0xff;
	const uint32 green = (word >> 8) & 0xff;
	const uint32 blue = word & 0xff;
	if (red == green && green == blue)
		return table[3][red] | alpha;
	return table[0][red] | table[1][green] | table[2][blue] | alpha;
}


void
X11PixelFormat::ConvertRow(const uint32* from, uint32* to, int32 count) const
{
	switch (kind) {
		case kCopy:
			std::memcpy(to, from, size_t(count) * 4);
			return;
		case kOpaque:
			for (int32 i = 0; i < count; i++)
				to[i] = from[i] | alpha;
			return;
		case kConvert:
		case kGrey:
			for (int32 i = 0; i < count; i++)
				to[i] = Pixel(from[i]);
			return;
	}
}


std::optional<X11PixelFormat>
mask_pixel_format(unsigned long redMask, unsigned long greenMask, unsigned long blueMask, int depth)
{
	const unsigned long masks[3] = {redMask, greenMask, blueMask};
	int shifts[3];
	int widths[3];
	X11PixelFormat result;
	for (int channel = 0; channel < 3; channel++) {
		if (!mask_channel(masks[channel], shifts[channel], widths[channel]))
			return std::nullopt;
		for (uint32 value = 0; value < 256; value++)
			result.table[size_t(channel)][value] = scale_channel(value, widths[channel])
				<< shifts[channel];
	}
	const int narrow = std::min({widths[0], widths[1], widths[2]});
	for (uint32 value = 0; value < 256; value++) {
		const uint32 level = scale_channel(value, narrow);
		for (int channel = 0; channel < 3; channel++) {
			result.table[3][value] |= grey_level(value, widths[channel], level, narrow)
				<< shifts[channel];
		}
	}
	const unsigned long colourBits = redMask | greenMask | blueMask;
	if ((redMask & greenMask) != 0 || (redMask & blueMask) != 0 || (greenMask & blueMask) != 0
		|| depth < 1 || depth > 32 || (depth < 32 && (colourBits >> depth) != 0))
		return std::nullopt;

	result.alpha = depth == 32 ? ~uint32(colourBits) : 0;
	if (redMask == 0xff0000 && greenMask == 0xff00 && blueMask == 0xff)
		result.kind = result.alpha == 0 ? X11PixelFormat::kCopy : X11PixelFormat::kOpaque;
	else
		result.kind = X11PixelFormat::kConvert;
	return result;
}


X11PixelFormat
grey_pixel_format(std::span<const X11Grey> greys, std::span<const X11Colour> colours)
{
	X11PixelFormat result;
	result.kind = X11PixelFormat::kGrey;
	result.colours.assign(colours.begin(), colours.end());
	for (uint32 mean = 0; mean < 256; mean++) {
		const int64 wanted = int64(mean) * 257;
		const X11Grey* nearest = &greys.front();
		for (const X11Grey& grey : greys) {
			const int64 distance = std::llabs(int64(grey.value) - wanted);
			const int64 best = std::llabs(int64(nearest->value) - wanted);
			if (distance < best || (distance == best && grey.value < nearest->value))
				nearest = &grey;
		}
		result.table[0][mean] = uint32(nearest->pixel);
	}
	return result;
}


void
store_pixels(const uint32* pixels, int32 count, int bitsPerPixel, int byteOrder, char* to)
{
	const int bytes = bitsPerPixel / 8;
	if (byteOrder == kNativeByteOrder && bytes == 4) {
		std::memcpy(to, pixels, size_t(count) * 4);
		return;
	}
	if (byteOrder == kNativeByteOrder && bytes == 2) {
		for (int32 i = 0; i < count; i++) {
			const uint16 pixel = uint16(pixels[i]);
			std::memcpy(to + 2 * i, &pixel, 2);
		}
		return;
	}
	for (int32 i = 0; i < count; i++) {
		char* bytesOut = to + size_t(i) * size_t(bytes);
		for (int byte = 0; byte < bytes; byte++) {
			const int shift = byteOrder == LSBFirst ? 8 * byte : 8 * (bytes - 1 - byte);
			bytesOut[byte] = char((pixels[i] >> shift) & 0xff);
		}
	}
}


int
x11_bits_per_pixel(Display* display, int depth)
{
	int bitsPerPixel = 0;
	int count = 0;
	if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
		for (int i = 0; i < count; i++) {
			if (formats[i].depth == depth)
				bitsPerPixel = formats[i].bits_per_pixel;
		}
		XFree(formats);
	}
	return bitsPerPixel;
}


const char*
visual_class_name(int visualClass)
{
	const char* names[]
		= {"StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor", "DirectColor"};
	return visualClass >= 0 && visualClass <= 5 ? names[visualClass] : "unknown";
}


bool
x11_visual_usable(Display* display, const Visual* visual, int depth, std::string& error)
{
	if (!is_grey_class(visual->c_class)) {
		X11PixelFormat format;
		return x11_pixel_format(display, visual, depth, format, error);
	}
	return usable_bits_per_pixel(display, depth, error);
}


bool
x11_pixel_format(
	Display* display, const Visual* visual, int depth, X11PixelFormat& format, std::string& error)
{
	if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
		error = "cannot draw with a visual of depth " + std::to_string(depth) + " and class "
			+ visual_class_name(visual->c_class)
			+ " (only TrueColor, DirectColor, PseudoColor, GrayScale and StaticGray)";
		return false;
	}
	if (!usable_bits_per_pixel(display, depth, error))
		return false;
	const std::optional<X11PixelFormat> result
		= mask_pixel_format(visual->red_mask, visual->green_mask, visual->blue_mask, depth);
	if (!result) {
		char masks[96];
		std::snprintf(masks, sizeof(masks), "0x%lx, 0x%lx, 0x%lx", visual->red_mask,
			visual->green_mask, visual->blue_mask);
		error = std::string("cannot draw with the colour masks ") + masks + " at depth "
			+ std::to_string(depth);
		return false;
	}
	format = *result;
	return true;
}

} // namespace host
