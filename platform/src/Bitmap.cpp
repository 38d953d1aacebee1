#include <Bitmap.h>
#include <View.h>

#include "platform/src/AlignedMemory.h"

#include <BitmapMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>


namespace {

// Columns (or rows) from low to high: trunc(high - low) + 1, the difference
// taken in double; none for an empty or unusable extent.
int32
pixel_count(float low, float high)
{
	const double extent = double(high) - low;
	if (!(extent >= 0) || extent > 32767)
		return 0;
	return int32(extent) + 1;
}


// BitsLength and the offsets into the bits are 32-bit values.
constexpr size_t kMaxBitsLength = INT32_MAX;


// The platform's memory is the process's: one provider for all bitmaps.
std::shared_ptr<BPrivate::BitmapProvider>&
provider_slot()
{
	static std::shared_ptr<BPrivate::BitmapProvider> sProvider;
	return sProvider;
}

} // namespace


void
BPrivate::BitmapMemory::SetProvider(std::shared_ptr<BitmapProvider> provider)
{
	provider_slot() = std::move(provider);
}


const std::shared_ptr<BPrivate::BitmapProvider>&
BPrivate::BitmapMemory::Provider()
{
	return provider_slot();
}


void
BBitmap::FreeBits::operator()(void* bits) const
{
	if (provider != nullptr)
		provider->Free(bits);
	else
		BPrivate::free_aligned(bits);
}


BBitmap::BBitmap(BRect bounds, color_space space, bool, bool) : fBounds(bounds), fColorSpace(space)
{
	const int32 columns = pixel_count(bounds.left, bounds.right);
	const int32 rows = pixel_count(bounds.top, bounds.bottom);
	if (space != B_RGB32 || columns == 0 || rows == 0)
		return;

	const size_t length = size_t(columns) * size_t(rows) * 4;
	if (length > kMaxBitsLength)
		return;
	// Zero-filled, and on a 64-byte boundary so that whole rows can be
	// written with wide stores.
	void* bits = nullptr;
	const std::shared_ptr<BPrivate::BitmapProvider>& provider = BPrivate::BitmapMemory::Provider();
	if (provider != nullptr && length >= BPrivate::BitmapMemory::kProvidedLength)
		bits = provider->Allocate(length);
	if (bits != nullptr)
		fBits = std::unique_ptr<void, FreeBits>(bits, FreeBits{provider});
	else {
		bits = BPrivate::allocate_aligned((length + 63) / 64 * 64);
		if (bits == nullptr)
			return;
		fBits.reset(bits);
	}
	std::memset(bits, 0, length);
	fRows = rows;
	fBytesPerRow = columns * 4;
}


BBitmap::~BBitmap()
{
	for (BView* view : fChildren)
		view->_SetAttachedBitmap(nullptr);
}


void
BBitmap::AddChild(BView* view)
{
	// A view under a parent draws into its root's bitmap.
	if (view == nullptr || view->fBitmap == this || view->fParent != nullptr)
		return;
	// A view draws into one bitmap at a time.
	if (view->fBitmap != nullptr)
		view->fBitmap->RemoveChild(view);
	fChildren.push_back(view);
	view->_SetAttachedBitmap(this);
}


bool
BBitmap::RemoveChild(BView* view)
{
	const auto found = std::find(fChildren.begin(), fChildren.end(), view);
	if (view == nullptr || found == fChildren.end())
		return false;
	fChildren.erase(found);
	view->_SetAttachedBitmap(nullptr);
	return true;
}


BView*
BBitmap::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[index];
}


bool
BBitmap::Lock()
{
	fLockCount++;
	return true;
}


void
BBitmap::Unlock()
{
	if (fLockCount > 0)
		fLockCount--;
}
