// BView::FillTriangle on arbitrary float corners in a small bitmap, every
// word of which is checked against the covering rule: corners snapped to
// 1/256 pixel, pixel centres sampled, top and left edges inside. Words the
// rule does not cover keep their guard value; AddressSanitizer catches writes
// beyond the bitmap's memory.
#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>
#include <View.h>

#include <BitmapPrivate.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

const uint32_t kGuard = 0xa5c3e10f;
// Size bytes, colour, mode bits, then six corner coordinates of 4 bytes each.
const size_t kInputSize = 2 + 3 + 2 + 6 * 4;

struct Fixed
{
	int64_t x;
	int64_t y;
};


// Most inputs land near the bitmap; others reach the 2^22 limit, or are any
// float at all (NaN, infinities, denormals).
float
coordinate(const uint8_t* bytes, int mode)
{
	int16_t small;
	int32_t wide;
	float raw;
	switch (mode) {
		case 0:
			std::memcpy(&small, bytes, sizeof(small));
			return small / 1024.0f;
		case 1:
			std::memcpy(&small, bytes, sizeof(small));
			return small / 256.0f;
		case 2:
			std::memcpy(&wide, bytes, sizeof(wide));
			return static_cast<float>(wide / 256.0);
		default:
			std::memcpy(&raw, bytes, sizeof(raw));
			return raw;
	}
}


bool
snap(BPoint point, Fixed* snapped)
{
	const float kLimit = 4194304.0f;
	if (!std::isfinite(point.x) || !std::isfinite(point.y) || std::fabs(point.x) > kLimit
		|| std::fabs(point.y) > kLimit)
		return false;
	snapped->x = static_cast<int64_t>(std::floor(static_cast<double>(point.x) * 256 + 0.5));
	snapped->y = static_cast<int64_t>(std::floor(static_cast<double>(point.y) * 256 + 0.5));
	return true;
}


__int128
edge(Fixed a, Fixed b, Fixed p)
{
	return static_cast<__int128>(b.x - a.x) * (p.y - a.y)
		- static_cast<__int128>(b.y - a.y) * (p.x - a.x);
}


bool
top_left(Fixed a, Fixed b)
{
	return b.y - a.y < 0 || (b.y - a.y == 0 && b.x - a.x > 0);
}


bool
is_inside(Fixed a, Fixed b, Fixed p)
{
	const __int128 e = edge(a, b, p);
	return e > 0 || (e == 0 && top_left(a, b));
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	uint8_t bytes[kInputSize] = {};
	std::memcpy(bytes, data, size < kInputSize ? size : kInputSize);

	const int32 width = 1 + bytes[0] % 24;
	// Height 16 makes the pixel count a multiple of 16 words, so that the
	// bitmap's memory ends right after its last pixel.
	const int32 height = bytes[1] & 0x80 ? 16 : 1 + bytes[1] % 24;
	const rgb_color colour = {bytes[2], bytes[3], bytes[4], 255};
	const unsigned modes = bytes[5] | bytes[6] << 8;
	BPoint corners[3];
	for (int n = 0; n < 3; n++) {
		corners[n].x = coordinate(bytes + 7 + 8 * n, (modes >> (4 * n)) & 3);
		corners[n].y = coordinate(bytes + 11 + 8 * n, (modes >> (4 * n + 2)) & 3);
	}

	BBitmap bitmap(BRect(0, 0, width - 1, height - 1), B_RGB32, true);
	if (!bitmap.IsValid() || bitmap.BytesPerRow() != 4 * width)
		std::abort();
	uint32_t* words = static_cast<uint32_t*>(bitmap.Bits());
	for (int32 i = 0; i < width * height; i++)
		words[i] = kGuard;

	// The view the flat shading uses: the whole bitmap.
	BView* view = new BView(bitmap.Bounds(), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	bitmap.AddChild(view);
	view->SetHighColor(colour);
	view->FillTriangle(corners[0], corners[1], corners[2], B_SOLID_HIGH);
	bitmap.RemoveChild(view);
	delete view;

	Fixed v[3];
	bool fill = snap(corners[0], &v[0]) && snap(corners[1], &v[1]) && snap(corners[2], &v[2]);
	const __int128 area = fill ? edge(v[0], v[1], v[2]) : 0;
	if (area == 0)
		fill = false;
	else if (area < 0)
		std::swap(v[1], v[2]);

	for (int32 j = 0; j < height; j++) {
		for (int32 i = 0; i < width; i++) {
			const Fixed centre = {256 * i + 128, 256 * j + 128};
			const bool covered = fill && is_inside(v[0], v[1], centre)
				&& is_inside(v[1], v[2], centre) && is_inside(v[2], v[0], centre);
			const uint32_t expected = covered ? pixel_word(colour) : kGuard;
			if (words[j * width + i] != expected) {
				std::fprintf(stderr,
					"pixel (%d, %d) of %dx%d is 0x%08x, expected 0x%08x; corners "
					"(%.9g, %.9g) (%.9g, %.9g) (%.9g, %.9g)\n",
					int(i), int(j), int(width), int(height), unsigned(words[j * width + i]),
					unsigned(expected), corners[0].x, corners[0].y, corners[1].x, corners[1].y,
					corners[2].x, corners[2].y);
				std::abort();
			}
		}
	}
	return 0;
}
