// Where large bitmaps' pixels live: memory that a host provides, for example
// memory it shares with its display server, so that a frame is shown from
// the pixels the saver drew without a copy.
#ifndef _BITMAP_MEMORY_H
#define _BITMAP_MEMORY_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <cstddef>
#include <memory>

namespace BPrivate {

// Memory for the pixels of bitmaps. A bitmap keeps its provider alive until
// its pixels are freed, so a provider may outlive whoever installed it.
class BitmapProvider
{
public:
	virtual ~BitmapProvider() = default;
	// `length` bytes on a 64-byte boundary, or null: the bitmap then takes
	// memory of its own.
	virtual void* Allocate(size_t length) = 0;
	// What Allocate gave, when the bitmap is gone.
	virtual void Free(void* bits) = 0;
};


// The process's one provider: the platform's memory is one for the whole
// process, as on the platform itself.
class BitmapMemory
{
public:
	// Smaller bitmaps (icons, text boxes) keep memory of their own.
	static constexpr size_t kProvidedLength = 64 * 1024;

	// Bitmaps made from now on with at least kProvidedLength bytes of pixels
	// ask `provider` first; null: none. Bitmaps made before keep theirs.
	static void SetProvider(std::shared_ptr<BitmapProvider> provider);
	static const std::shared_ptr<BitmapProvider>& Provider();
};

} // namespace BPrivate

#endif
