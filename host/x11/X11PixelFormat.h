// How the frame's B_RGB32 words become the pixels of an X visual: the
// channels scaled into the visual's masks, or the mean grey mapped to the
// nearest grey of a colormap; and how the pixels go into an image's bytes.
#ifndef HOST_X11_X11_PIXEL_FORMAT_H
#define HOST_X11_X11_PIXEL_FORMAT_H

#include <SupportDefs.h>

#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <X11/Xlib.h>


namespace host {

// The byte order of this machine, as Xlib names it.
inline constexpr int kNativeByteOrder
	= std::endian::native == std::endian::little ? LSBFirst : MSBFirst;


// A grey of a colormap: its pixel and its actual intensity (0 to 65535).
struct X11Grey
{
	unsigned long pixel = 0;
	uint32 value = 0;
};


// A colour of a colormap besides its greys: its pixel and its actual colour
// as a B_RGB32 word.
struct X11Colour
{
	unsigned long pixel = 0;
	uint32 word = 0;
};


// How a B_RGB32 word (red in bits 16-23, green 8-15, blue 0-7) becomes a
// pixel value.
struct X11PixelFormat
{
	enum Kind {
		// The word is the pixel (the usual masks, depth 24).
		kCopy,
		// The word with the alpha bits set (the usual masks, depth 32).
		kOpaque,
		// Each channel scaled into its mask.
		kConvert,
		// The nearest grey of the mean channel value, or of `colours` the
		// one nearer than that grey.
		kGrey
	};

	Kind kind = kCopy;
	// Bits outside the colour masks, set in every pixel so that a visual with
	// alpha shows the frame opaque.
	uint32 alpha = 0;
	// kConvert: each channel value's bits in the pixel (red, green, blue),
	// and in table[3] the pixel of each grey (three equal values; see
	// mask_pixel_format); kGrey: table[0] holds the pixel of each mean value.
	std::array<std::array<uint32, 256>, 4> table = {};
	// kGrey: colours besides the greys, by their actual values.
	std::vector<X11Colour> colours;

	uint32 Pixel(uint32 word) const;
	// The pixels of `count` words, as Pixel gives them.
	void ConvertRow(const uint32* from, uint32* to, int32 count) const;
};


// An 8-bit channel value as a value of `bits` bits (1 to 16), rounded to the
// nearest: (v * (2^bits - 1) + 127) / 255.
uint32 scale_channel(uint32 value, int bits);

// The mean of a word's three channels, rounded to the nearest.
uint32 mean_channel(uint32 word);

// The format for the colour masks of a TrueColor or DirectColor visual of
// this depth; none for masks the host cannot use (not contiguous,
// overlapping, outside the depth, wider than 16 bits). Each channel is
// scaled on its own (scale_channel), except in a grey: its level is the one
// of the narrowest channels, and a wider channel takes the level of its own
// nearest to that one's intensity where that is nearer than its own
// rounding, so that a 5-6-5 grey's green follows its red and blue.
std::optional<X11PixelFormat> mask_pixel_format(
	unsigned long redMask, unsigned long greenMask, unsigned long blueMask, int depth);

// The format that shows each mean value as the grey nearest to it by actual
// intensity (the darker one of two as near); `greys` is not empty. A word
// that is not grey shows as that of the `colours` which is nearer to it than
// its mean grey is (by the sum of the squared channel differences), if any.
X11PixelFormat grey_pixel_format(
	std::span<const X11Grey> greys, std::span<const X11Colour> colours = {});

// Writes `count` pixels of `bitsPerPixel` (8, 16, 24 or 32) bits in the byte
// order `byteOrder` (LSBFirst or MSBFirst) to `to`.
void store_pixels(const uint32* pixels, int32 count, int bitsPerPixel, int byteOrder, char* to);

// The server's bits per pixel for images of this depth; 0 when it has none.
int x11_bits_per_pixel(Display* display, int depth);

// Whether the host draws with a visual of this class, depth and bits per
// pixel: TrueColor and DirectColor by their masks, PseudoColor, GrayScale
// and StaticGray through greys; 8, 16, 24 or 32 bits per pixel. When not,
// one line in `error` says why.
bool x11_visual_usable(Display* display, const Visual* visual, int depth, std::string& error);

// The pixel format for drawing into a drawable of a TrueColor or DirectColor
// visual of this depth, or false and one line in `error` for a visual the
// host cannot draw with so (another class, an unusable bits per pixel or
// masks).
bool x11_pixel_format(
	Display* display, const Visual* visual, int depth, X11PixelFormat& format, std::string& error);

// The name of a visual class ("TrueColor"), "unknown" for none.
const char* visual_class_name(int visualClass);

} // namespace host


#endif
