// An off-screen picture that the program writes into directly and that views
// can draw into.
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <memory>
#include <vector>

class BView;

namespace BPrivate {
class BitmapPrivate;
class BitmapProvider;
} // namespace BPrivate

// A bitmap of B_RGB32 pixels. For bounds (0, 0, W-1, H-1) it has W columns and
// H rows; bounds with fractions give trunc(right - left) + 1 columns and
// trunc(bottom - top) + 1 rows. Row 0 is the top row, rows are exactly
// BytesPerRow() = 4 * W bytes apart, and a new bitmap is all zero (black).
//
// A bitmap whose pixels cannot be allocated, whose bounds are empty (right
// left of left, or bottom above top), or that would be wider or taller than
// 32768 pixels or larger than INT32_MAX bytes has no bits: Bits() is null, and
// every drawing into it is skipped.
//
// Views attached with AddChild draw into the bitmap's pixels: view point
// (i, j) of a view whose frame starts at (0, 0) is column i, row j.
class BBitmap
{
public:
	BBitmap(
		BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
	virtual ~BBitmap();

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	// Address of the word of column 0, row 0; null when there are no pixels.
	void* Bits() const { return fBits.get(); }
	int32 BytesPerRow() const { return fBytesPerRow; }
	int32 BitsLength() const { return fBytesPerRow * fRows; }
	BRect Bounds() const { return fBounds; }
	color_space ColorSpace() const { return fColorSpace; }
	bool IsValid() const { return fBits != nullptr; }

	// Attaches a view (with its children) so that it draws into this bitmap.
	// The bitmap does not own the view; RemoveChild detaches it again. Null
	// has no effect.
	virtual void AddChild(BView* view);
	virtual bool RemoveChild(BView* view);
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;

	// The lock that views drawing into the bitmap hold. It counts: the same
	// thread may take it again, and each Lock needs one Unlock.
	bool Lock();
	void Unlock();
	bool IsLocked() const { return fLockCount > 0; }

private:
	friend class BPrivate::BitmapPrivate;
	friend class BView;

	// Frees the pixels where they came from: the host's provider, when
	// there is one, else the heap.
	struct FreeBits
	{
		std::shared_ptr<BPrivate::BitmapProvider> provider;
		void operator()(void* bits) const;
	};

	BRect fBounds;
	color_space fColorSpace;
	int32 fRows = 0;
	int32 fBytesPerRow = 0;
	std::unique_ptr<void, FreeBits> fBits;
	std::vector<BView*> fChildren;
	int32 fLockCount = 0;
	int32 fSyncCount = 0;
};

#endif
