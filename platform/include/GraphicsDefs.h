// Colours, pixel formats and fill patterns.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

// A colour as four bytes in this order: red, green, blue, alpha (255 = opaque).
struct rgb_color
{
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	constexpr bool operator==(const rgb_color& other) const = default;
};

// Pixel formats of a bitmap. B_RGB32 is one 32-bit word per pixel:
// red in bits 16-23, green 8-15, blue 0-7, bits 24-31 unused (written 0).
enum color_space {
	B_NO_COLOR_SPACE = 0,
	B_RGB32 = 0x0008
};

// A fill pattern of 8 x 8 bits; a set bit takes the high colour.
struct pattern
{
	uint8 data[8];
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

#endif
