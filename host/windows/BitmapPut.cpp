#include "host/windows/BitmapPut.h"

#include "host/common/FrameTarget.h"
#include "host/windows/WindowsHandles.h"

#include <Bitmap.h>

#include <cmath>


namespace host {

void
put_bitmap(HDC dc, const BBitmap& bitmap, BPoint where, BRect part)
{
	part = part & pixel_area(bitmap);
	if (!bitmap.IsValid() || !part.IsValid())
		return;
	const int left = int(part.left);
	const int top = int(part.top);
	const int columns = int(part.right) - left + 1;
	const int rows = int(part.bottom) - top + 1;
	// A DIB of the part's rows only: with its height as the rows copied,
	// the first source row is unambiguous for a top-down DIB.
	BITMAPINFO info = {};
	info.bmiHeader.biSize = sizeof(info.bmiHeader);
	info.bmiHeader.biWidth = bitmap.BytesPerRow() / 4;
	info.bmiHeader.biHeight = -rows;
	info.bmiHeader.biPlanes = 1;
	info.bmiHeader.biBitCount = 32;
	info.bmiHeader.biCompression = BI_RGB;
	const auto* first
		= static_cast<const uint8*>(bitmap.Bits()) + size_t(top) * size_t(bitmap.BytesPerRow());
	SetDIBitsToDevice(dc, int(std::lround(where.x)) + left, int(std::lround(where.y)) + top,
		DWORD(columns), DWORD(rows), left, 0, 0, UINT(rows), first, &info, DIB_RGB_COLORS);
}


void
fill_rect(HDC dc, const RECT& rect, rgb_color color)
{
	const BrushHandle brush(CreateSolidBrush(RGB(color.red, color.green, color.blue)));
	if (brush != nullptr)
		FillRect(dc, &rect, brush.get());
}

} // namespace host
