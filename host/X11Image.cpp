#include "host/X11Image.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <cstring>
#include <new>

#include <sys/ipc.h>
#include <sys/shm.h>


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

} // namespace


// A shared memory segment that the server has attached. It is marked for
// removal as soon as the server holds it, so that the system frees it when
// both sides let go, even when the host is killed.
class X11Image::Segment
{
public:
	Segment(Display* display, size_t size) : fDisplay(display)
	{
		fInfo.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
		if (fInfo.shmid < 0)
			return;
		void* address = shmat(fInfo.shmid, nullptr, 0);
		if (address == reinterpret_cast<void*>(-1)) {
			shmctl(fInfo.shmid, IPC_RMID, nullptr);
			fInfo.shmid = -1;
			return;
		}
		fInfo.shmaddr = static_cast<char*>(address);
		fInfo.readOnly = False;

		// A remote server answers the attach with an error rather than a
		// failed status: trap it and let the caller fall back.
		{
			XErrorTrap trap(fDisplay);
			const bool sent = XShmAttach(fDisplay, &fInfo);
			fAttached = sent && !trap.Failed();
		}
		shmctl(fInfo.shmid, IPC_RMID, nullptr);
	}

	~Segment()
	{
		if (fAttached) {
			// The server handles requests in order: once the detach is
			// answered, no put reads the memory any more.
			XShmDetach(fDisplay, &fInfo);
			XSync(fDisplay, False);
		}
		if (fInfo.shmaddr != nullptr)
			shmdt(fInfo.shmaddr);
	}

	Segment(const Segment&) = delete;
	Segment& operator=(const Segment&) = delete;

	bool IsAttached() const { return fAttached; }
	XShmSegmentInfo* Info() { return &fInfo; }

private:
	Display* fDisplay;
	XShmSegmentInfo fInfo = {0, -1, nullptr, False};
	bool fAttached = false;
};


void
X11Image::ImageDestroyer::operator()(XImage* image) const
{
	// The pixels belong to the segment or to fPlainBits, not to Xlib.
	image->data = nullptr;
	image->obdata = nullptr;
	XDestroyImage(image);
}


X11Image::X11Image(Display* display, Window window, Visual* visual, int depth,
	const X11PixelFormat& format, bool allowSharedMemory, int scale) :
	fDisplay(display),
	fWindow(window),
	fVisual(visual),
	fDepth(depth),
	fFormat(format),
	fScale(scale),
	fSharedMemory(allowSharedMemory && is_local_display(DisplayString(display))
		&& XShmQueryExtension(display)),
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
X11Image::Present(const BBitmap& bitmap, int x, int y)
{
	if (!bitmap.IsValid())
		return false;
	const int32 width = BitmapPrivate::PixelWidth(bitmap) * fScale;
	const int32 height = BitmapPrivate::PixelHeight(bitmap) * fScale;
	if (fImage == nullptr || width != fWidth || height != fHeight) {
		if (!_Create(width, height))
			return false;
	}
	_Copy(bitmap);
	fX = x;
	fY = y;
	_Put();
	return true;
}


void
X11Image::Repaint()
{
	if (fImage != nullptr)
		_Put();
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
	auto segment = std::make_unique<Segment>(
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
	fWidth = 0;
	fHeight = 0;
	fPendingPuts = 0;
}


void
X11Image::_Put()
{
	if (fSegment != nullptr) {
		XShmPutImage(fDisplay, fWindow, fGC.get(), fImage.get(), 0, 0, fX, fY, unsigned(fWidth),
			unsigned(fHeight), True);
		fPendingPuts++;
	} else {
		XPutImage(fDisplay, fWindow, fGC.get(), fImage.get(), 0, 0, fX, fY, unsigned(fWidth),
			unsigned(fHeight));
	}
}


void
X11Image::_Copy(const BBitmap& bitmap)
{
	const auto* source = static_cast<const uint32*>(bitmap.Bits());
	const size_t sourceWords = size_t(bitmap.BytesPerRow()) / 4;
	const size_t targetBytes = size_t(fImage->bytes_per_line);
	const int bitsPerPixel = fImage->bits_per_pixel;
	const int byteOrder = fImage->byte_order;
	char* target = fImage->data;
	// The pixel values go straight into the image where it holds 32-bit
	// words in this machine's order; else through one row of values.
	const bool words = bitsPerPixel == 32 && byteOrder == kNativeByteOrder;

	if (fScale == 1 && fFormat.kind == X11PixelFormat::kCopy && words
		&& targetBytes == sourceWords * 4) {
		std::memcpy(target, source, targetBytes * size_t(fHeight));
		return;
	}
	if (!words)
		fRow.resize(size_t(fWidth));

	const int32 sourceWidth = fWidth / fScale;
	const size_t rowBytes = size_t(fWidth) * size_t(bitsPerPixel / 8);
	for (int32 row = 0; row < fHeight; row++) {
		char* to = target + targetBytes * size_t(row);
		if (row % fScale != 0) {
			// The same as the row above it.
			std::memcpy(to, to - targetBytes, rowBytes);
			continue;
		}
		uint32* pixels = words ? reinterpret_cast<uint32*>(to) : fRow.data();
		fFormat.ConvertRow(source + sourceWords * size_t(row / fScale), pixels, sourceWidth);
		// Widened in place from the right, so that no pixel is overwritten
		// before it is read.
		for (int32 column = sourceWidth - 1; fScale > 1 && column >= 0; column--) {
			for (int32 copy = fScale - 1; copy >= 0; copy--)
				pixels[column * fScale + copy] = pixels[column];
		}
		if (!words)
			store_pixels(pixels, fWidth, bitsPerPixel, byteOrder, to);
	}
}

} // namespace host
