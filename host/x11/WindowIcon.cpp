#include "host/x11/WindowIcon.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <algorithm>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// A property element of format 32, as Xlib hands them over.
using Cardinal = unsigned long;

} // namespace


std::vector<unsigned long>
window_icon(const BBitmap& frame, std::initializer_list<int> sizes)
{
	std::vector<Cardinal> icon;
	const int32 width = BitmapPrivate::PixelWidth(frame);
	const int32 height = BitmapPrivate::PixelHeight(frame);
	if (!frame.IsValid() || width < 1 || height < 1)
		return icon;
	const auto* bits = static_cast<const uint32*>(frame.Bits());
	const int32 wordsPerRow = frame.BytesPerRow() / 4;
	const int64 side = std::min(width, height);
	const int64 left = (width - side) / 2;
	const int64 top = (height - side) / 2;

	for (const int size : sizes) {
		icon.push_back(Cardinal(size));
		icon.push_back(Cardinal(size));
		for (int row = 0; row < size; row++) {
			// The frame rows and columns this icon pixel covers; at least one
			// each when the frame is smaller than the icon.
			const int64 rowBegin = top + side * row / size;
			const int64 rowEnd = std::max(top + side * (row + 1) / size, rowBegin + 1);
			for (int column = 0; column < size; column++) {
				const int64 columnBegin = left + side * column / size;
				const int64 columnEnd
					= std::max(left + side * (column + 1) / size, columnBegin + 1);
				uint64 sum[3] = {0, 0, 0};
				for (int64 y = rowBegin; y < rowEnd; y++) {
					const uint32* pixel = bits + y * wordsPerRow;
					for (int64 x = columnBegin; x < columnEnd; x++) {
						sum[0] += (pixel[x] >> 16) & 0xff;
						sum[1] += (pixel[x] >> 8) & 0xff;
						sum[2] += pixel[x] & 0xff;
					}
				}
				const uint64 count = uint64((rowEnd - rowBegin) * (columnEnd - columnBegin));
				Cardinal argb = 0xff000000ul;
				for (int channel = 0; channel < 3; channel++)
					argb |= Cardinal((sum[channel] + count / 2) / count) << (16 - 8 * channel);
				icon.push_back(argb);
			}
		}
	}
	return icon;
}

} // namespace host
