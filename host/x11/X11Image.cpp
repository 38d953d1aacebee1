#include "host/x11/X11Image.h"

#include "host/x11/X11SharedBitmaps.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <cstring>
#include <new>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// Shared memory reaches only a server on this machine: a display named by a
// host (host:0, also what ssh forwarding sets) is taken as remote.
bool
is_local_display(const char* name)
{
	return name[0] == ':' || std::strncmp(name, "unix:", 5) == 0 || name[0] == '/';
}


// The whole pixels of a picture of that size.
BRect
whole_area(int32 width, int32 height)
{
	return BRect(0, 0, float(width - 1), float(height - 1));
}


// What of a shared image of `width` columns to put for `area`: the server
// copies whole rows of it in one block, about twice as fast as parts of rows
// (Xvfb, 3840x2160: 0.046 CPU s/s for 58 % of the rows, 0.09 for 58 % of the
// columns, as for all of it), so a part wider than half of it goes as its
// whole rows.
BRect
shared_put_area(BRect area, int32 width)
{
	if (2 * (int32(area.right) - int32(area.left) + 1) > width)
		return BRect(0, area.top, float(width - 1), area.bottom);
	return area;
}


// An area's pixels, from its left-top corner, in pixels of an image `scale`
// times as large.
struct ScaledArea
{
	ScaledArea(BRect area, int scale) :
		left(int32(area.left) * scale),
		top(int32(area.top) * scale),
		width((int32(area.right) - int32(area.left) + 1) * scale),
		height((int32(area.bottom) - int32(area.top) + 1) * scale)
	{
	}

	int32 left;
	int32 top;
	int32 width;
	int32 height;
};

} // namespace


void
X11Image::ImageDestroyer::operator()(XImage* image) const
{
	// The pixels belong to a segment, to fPlainBits or to a bitmap, not to
	// Xlib.
	image->data = nullptr;
	image->obdata = nullptr;
	XDestroyImage(image);
}


X11Image::X11Image(Display* display, Window window, Visual* visual, int depth,
	const X11PixelFormat& format, Transfer transfer, int scale) :
	fDisplay(display),
	fWindow(window),
	fVisual(visual),
	fDepth(depth),
	fFormat(format),
	fScale(scale),
	fSharedMemory(transfer == Transfer::kSharedMemoryWherePossible
		&& is_local_display(DisplayString(display)) && XShmQueryExtension(display)),
	fCanPutInPlace(fSharedMemory && format.kind == X11PixelFormat::kCopy && scale == 1
		&& x11_bits_per_pixel(display, depth) == 32 && ImageByteOrder(display) == kNativeByteOrder),
	fGC(nullptr, GCFreer{display})
{
	XGCValues values;
	values.graphics_exposures = False;
	fGC.reset(XCreateGC(fDisplay, fWindow, GCGraphicsExposures, &values));
	if (fSharedMemory)
		fCompletionType = XShmGetEventBase(fDisplay) + ShmCompletion;
}


X11Image::~X11Image()
{
	_Release();
}


bool
X11Image::HandleEvent(const XEvent& event)
{
	if (fCompletionType < 0 || event.type != fCompletionType)
		return false;
	const XShmCompletionEvent& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
	if (completion.drawable == fWindow && fPendingPuts > 0)
		fPendingPuts--;
	return true;
}


bool
X11Image::Present(const BBitmap& bitmap, int x, int y, Placement placement, BRect area)
{
	if (!bitmap.IsValid())
		return false;
	if (placement == Placement::kInsideWindow && _PutInPlace(bitmap, x, y, area))
		return true;
	const int32 width = BitmapPrivate::PixelWidth(bitmap) * fScale;
	const int32 height = BitmapPrivate::PixelHeight(bitmap) * fScale;
	if (fImage == nullptr || width != fWidth || height != fHeight) {
		if (!_Create(width, height))
			return false;
	}
	// The rest of the image is this bitmap's last frame only when that was
	// copied into it.
	_Copy(
		bitmap, fCopiedBits == bitmap.Bits() ? area : whole_area(width / fScale, height / fScale));
	fCopiedBits = bitmap.Bits();
	fCopies++;
	fX = x;
	fY = y;
	_Put(area);
	fLastInPlace = false;
	return true;
}


void
X11Image::Repaint()
{
	// The frame in place while its pixels are still that frame's, then what
	// was copied over it.
	if (fInPlaceUnchanged && fBitmaps != nullptr) {
		if (XShmSegmentInfo* segment = fBitmaps->Find(fInPlaceSegment))
			_PutSegment(segment, whole_area(fInPlaceImage->width, fInPlaceImage->height));
	}
	if (fImage != nullptr && !fLastInPlace)
		_Put(whole_area(fWidth / fScale, fHeight / fScale));
}


bool
X11Image::_PutInPlace(const BBitmap& bitmap, int x, int y, BRect area)
{
	if (!fCanPutInPlace || fBitmaps == nullptr)
		return false;
	XShmSegmentInfo* segment = fBitmaps->Find(bitmap.Bits(), size_t(bitmap.BitsLength()));
	if (segment == nullptr)
		return false;
	const int32 width = BitmapPrivate::PixelWidth(bitmap);
	const int32 height = BitmapPrivate::PixelHeight(bitmap);
	if (fInPlaceImage == nullptr || fInPlaceImage->width != width
		|| fInPlaceImage->height != height) {
		// The last frame in place had the old size: it cannot be put again.
		fInPlaceSegment = 0;
		fInPlaceImage.reset(XShmCreateImage(fDisplay, fVisual, unsigned(fDepth), ZPixmap, nullptr,
			nullptr, unsigned(width), unsigned(height)));
		if (fInPlaceImage == nullptr)
			return false;
	}
	// Rows as far apart as the bitmap's, which 32 bits per pixel gives.
	if (fInPlaceImage->bytes_per_line != bitmap.BytesPerRow())
		return false;
	fInPlaceX = x;
	fInPlaceY = y;
	_PutSegment(segment, area);
	fInPlaceUnchanged = true;
	fLastInPlace = true;
	// What was copied into the image is older than this frame.
	fCopiedBits = nullptr;
	return true;
}


void
X11Image::_PutSegment(XShmSegmentInfo* segment, BRect area)
{
	fInPlaceImage->data = segment->shmaddr;
	fInPlaceImage->obdata = reinterpret_cast<char*>(segment);
	fInPlaceSegment = segment->shmseg;
	// The request names the whole image, of which the server reads the area.
	const ScaledArea put(shared_put_area(area, fInPlaceImage->width), 1);
	XShmPutImage(fDisplay, fWindow, fGC.get(), fInPlaceImage.get(), put.left, put.top,
		fInPlaceX + put.left, fInPlaceY + put.top, unsigned(put.width), unsigned(put.height), True);
	fPendingPuts++;
}


bool
X11Image::_Create(int32 width, int32 height)
{
	_Release();
	if (fSharedMemory && _CreateShared(width, height))
		return true;
	return _CreatePlain(width, height);
}


bool
X11Image::_CreateShared(int32 width, int32 height)
{
	ImagePointer image(XShmCreateImage(fDisplay, fVisual, unsigned(fDepth), ZPixmap, nullptr,
		nullptr, unsigned(width), unsigned(height)));
	if (image == nullptr)
		return false;
	auto segment = std::make_unique<X11SharedSegment>(
		fDisplay, size_t(image->bytes_per_line) * size_t(image->height));
	if (!segment->IsAttached()) {
		// Once refused, always refused: the rest of the run goes over the
		// connection.
		fSharedMemory = false;
		return false;
	}
	image->data = segment->Info()->shmaddr;
	image->obdata = reinterpret_cast<char*>(segment->Info());
	fSegment = std::move(segment);
	fImage = std::move(image);
	fWidth = width;
	fHeight = height;
	return true;
}


bool
X11Image::_CreatePlain(int32 width, int32 height)
{
	ImagePointer image(XCreateImage(fDisplay, fVisual, unsigned(fDepth), ZPixmap, 0, nullptr,
		unsigned(width), unsigned(height), 32, 0));
	if (image == nullptr)
		return false;
	// Pixels in this machine's order; Xlib swaps them for a server of the
	// other order.
	image->byte_order = kNativeByteOrder;
	const size_t words = size_t(image->bytes_per_line) / 4 * size_t(height);
	fPlainBits.reset(new (std::nothrow) uint32[words]);
	if (fPlainBits == nullptr)
		return false;
	image->data = reinterpret_cast<char*>(fPlainBits.get());
	fImage = std::move(image);
	fWidth = width;
	fHeight = height;
	return true;
}


void
X11Image::_Release()
{
	fImage.reset();
	fPlainBits.reset();
	fSegment.reset();
	fCopiedBits = nullptr;
	fWidth = 0;
	fHeight = 0;
}


void
X11Image::_Put(BRect area)
{
	if (fSegment != nullptr) {
		const ScaledArea put(shared_put_area(area, fWidth / fScale), fScale);
		XShmPutImage(fDisplay, fWindow, fGC.get(), fImage.get(), put.left, put.top, fX + put.left,
			fY + put.top, unsigned(put.width), unsigned(put.height), True);
		fPendingPuts++;
	} else {
		const ScaledArea put(area, fScale);
		XPutImage(fDisplay, fWindow, fGC.get(), fImage.get(), put.left, put.top, fX + put.left,
			fY + put.top, unsigned(put.width), unsigned(put.height));
	}
}


void
X11Image::_Copy(const BBitmap& bitmap, BRect area)
{
	const ScaledArea copy(area, fScale);
	const int32 sourceLeft = int32(area.left);
	const int32 sourceColumns = copy.width / fScale;
	const auto* source = static_cast<const uint32*>(bitmap.Bits());
	const size_t sourceWords = size_t(bitmap.BytesPerRow()) / 4;
	const size_t targetBytes = size_t(fImage->bytes_per_line);
	const int bitsPerPixel = fImage->bits_per_pixel;
	const int byteOrder = fImage->byte_order;
	const size_t pixelBytes = size_t(bitsPerPixel / 8);
	char* target = fImage->data + size_t(copy.left) * pixelBytes;
	// The pixel values go straight into the image where it holds 32-bit
	// words in this machine's order; else through one row of values.
	const bool words = bitsPerPixel == 32 && byteOrder == kNativeByteOrder;
	const size_t rowBytes = size_t(copy.width) * pixelBytes;

	if (fScale == 1 && fFormat.kind == X11PixelFormat::kCopy && words) {
		for (int32 row = copy.top; row < copy.top + copy.height; row++) {
			std::memcpy(target + targetBytes * size_t(row),
				source + sourceWords * size_t(row) + size_t(sourceLeft), rowBytes);
		}
		return;
	}
	if (!words)
		fRow.resize(size_t(copy.width));

	for (int32 row = copy.top; row < copy.top + copy.height; row++) {
		char* to = target + targetBytes * size_t(row);
		if (row % fScale != 0) {
			// The same as the row above it.
			std::memcpy(to, to - targetBytes, rowBytes);
			continue;
		}
		uint32* pixels = words ? reinterpret_cast<uint32*>(to) : fRow.data();
		fFormat.ConvertRow(source + sourceWords * size_t(row / fScale) + size_t(sourceLeft), pixels,
			sourceColumns);
		// Widened in place from the right, so that no pixel is overwritten
		// before it is read.
		for (int32 column = sourceColumns - 1; fScale > 1 && column >= 0; column--) {
			for (int32 copied = fScale - 1; copied >= 0; copied--)
				pixels[column * fScale + copied] = pixels[column];
		}
		if (!words)
			store_pixels(pixels, copy.width, bitsPerPixel, byteOrder, to);
	}
}

} // namespace host
