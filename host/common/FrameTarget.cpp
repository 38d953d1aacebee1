#include "host/common/FrameTarget.h"

#include <BitmapPrivate.h>

#include <cstdint>


using BPrivate::BitmapPrivate;


namespace host {

std::string
frame_memory_text(const BRect& bounds)
{
	// Columns and rows as the bitmap counts them.
	const int64_t width = int64_t(double(bounds.right) - bounds.left) + 1;
	const int64_t height = int64_t(double(bounds.bottom) - bounds.top) + 1;
	constexpr int64_t kMiB = 1 << 20;
	const int64_t bytes = width * height * 4;
	return "frame of " + std::to_string(width) + "x" + std::to_string(height) + " needs "
		+ std::to_string((bytes + kMiB - 1) / kMiB) + " MiB: out of memory";
}


BRect
pixel_area(const BBitmap& bitmap, BPoint where)
{
	return BRect(where.x, where.y, where.x + float(BitmapPrivate::PixelWidth(bitmap) - 1),
		where.y + float(BitmapPrivate::PixelHeight(bitmap) - 1));
}

} // namespace host
