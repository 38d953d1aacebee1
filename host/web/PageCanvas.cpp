#include "host/web/PageCanvas.h"

#include "host/common/FrameTarget.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <new>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// The ImageData bytes red, green, blue, alpha of a B_RGB32 word, as one
// little-endian word (WebAssembly's byte order): the bitmap's red and blue
// change places, and alpha is opaque.
constexpr uint32
canvas_word(uint32 pixel)
{
	return 0xff000000 | (pixel & 0x00ff00) | (pixel >> 16 & 0xff) | (pixel & 0xff) << 16;
}

constexpr uint32 kBlack = canvas_word(0);

} // namespace


bool
PageCanvas::Resize(int32 width, int32 height)
{
	fPixels.reset();
	fWidth = 0;
	fHeight = 0;
	fChanged = BRect();
	if (width < 1 || height < 1)
		return false;
	const size_t count = size_t(width) * size_t(height);
	fPixels.reset(new (std::nothrow) uint32[count]);
	if (fPixels == nullptr)
		return false;
	std::fill_n(fPixels.get(), count, kBlack);
	fWidth = width;
	fHeight = height;
	fChanged = BRect(0, 0, float(width - 1), float(height - 1));
	return true;
}


void
PageCanvas::Present(const BBitmap& bitmap, BPoint where)
{
	_Copy(bitmap, where, pixel_area(bitmap));
}


void
PageCanvas::PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
{
	_Copy(bitmap, where, part & pixel_area(bitmap));
}


PageCanvas::Part
PageCanvas::TakeChanged()
{
	Part part;
	if (fChanged.IsValid()) {
		part = {int32(fChanged.left), int32(fChanged.top), int32(fChanged.Width()) + 1,
			int32(fChanged.Height()) + 1};
	}
	fChanged = BRect();
	return part;
}


void
PageCanvas::_Copy(const BBitmap& bitmap, BPoint where, BRect part)
{
	const uint32* bits = static_cast<const uint32*>(bitmap.Bits());
	if (bits == nullptr || bitmap.ColorSpace() != B_RGB32 || fPixels == nullptr)
		return;
	// In the canvas's pixels, where both have them.
	const BRect canvas(0, 0, float(fWidth - 1), float(fHeight - 1));
	const BRect area = part.OffsetByCopy(where.x, where.y) & canvas;
	if (!area.IsValid())
		return;

	const int32 bitmapColumns = BitmapPrivate::PixelWidth(bitmap);
	const int32 left = int32(area.left);
	const int32 columns = int32(area.Width()) + 1;
	for (int32 row = int32(area.top); row <= int32(area.bottom); row++) {
		const uint32* from
			= bits + size_t(row - int32(where.y)) * bitmapColumns + (left - int32(where.x));
		uint32* to = fPixels.get() + size_t(row) * fWidth + left;
		std::transform(from, from + columns, to, canvas_word);
	}
	fChanged = fChanged.IsValid() ? fChanged | area : area;
}

} // namespace host
