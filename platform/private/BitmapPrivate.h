// What the host, the tests and this library read of a bitmap beyond the
// platform's own API.
#ifndef _BITMAP_PRIVATE_H
#define _BITMAP_PRIVATE_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <SupportDefs.h>

// The B_RGB32 word of a colour: blue in the low byte, then green, then red,
// the top byte 0; alpha is dropped.
constexpr uint32
pixel_word(rgb_color color)
{
	return uint32(color.red) << 16 | uint32(color.green) << 8 | uint32(color.blue);
}


namespace BPrivate {

class BitmapPrivate
{
public:
	// Columns and rows of pixels; 0 for a bitmap without bits.
	static int32 PixelWidth(const BBitmap& bitmap) { return bitmap.BytesPerRow() / 4; }
	static int32 PixelHeight(const BBitmap& bitmap)
	{
		return bitmap.BytesPerRow() > 0 ? bitmap.BitsLength() / bitmap.BytesPerRow() : 0;
	}

	// How often the lock is held: every Lock needs one Unlock.
	static int32 LockCount(const BBitmap& bitmap) { return bitmap.fLockCount; }

	// How often a view drawing into the bitmap was synced. Drawing here is
	// done at once, so Sync has nothing to wait for; the count shows that
	// it was asked while the view was still attached.
	static int32 SyncCount(const BBitmap& bitmap) { return bitmap.fSyncCount; }
};

} // namespace BPrivate

#endif
