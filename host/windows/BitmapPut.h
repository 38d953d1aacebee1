// Frames onto a Windows device context: a B_RGB32 bitmap's words are a
// top-down 32-bit DIB's (blue, green, red, an unused byte), so the bitmap's
// own memory goes to SetDIBitsToDevice without a conversion.
#ifndef HOST_WINDOWS_BITMAP_PUT_H
#define HOST_WINDOWS_BITMAP_PUT_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include <windows.h>

class BBitmap;


namespace host {

// Puts the whole pixels `part` of the bitmap (in its own coordinates) with
// the bitmap's top-left corner at `where` on the device; the part is cut to
// the bitmap. The device's clipping cuts the rest.
void put_bitmap(HDC dc, const BBitmap& bitmap, BPoint where, BRect part);

// Fills the rectangle in the colour.
void fill_rect(HDC dc, const RECT& rect, rgb_color color);

} // namespace host

#endif
