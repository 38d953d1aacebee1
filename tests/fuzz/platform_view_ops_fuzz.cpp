// Drawing calls with arbitrary arguments on a view tree that the input
// builds and changes as it goes (AddChild, RemoveChild, MoveTo, ResizeTo),
// into a small bitmap: no crash and no sanitizer report, and no pixel
// outside the root view's frame changes, since every view is clipped to its
// ancestors. The bitmap's memory ends right after its last pixel, so that
// AddressSanitizer catches a write beyond it.
#include <Bitmap.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <Region.h>
#include <View.h>

#include <BitmapPrivate.h>
#include <ViewPrivate.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>


using BPrivate::ViewPrivate;


namespace {

const uint32_t kGuard = 0xa5c3e10f;
// 16 x 16 words: a multiple of the 64 bytes that bitmaps are allocated in.
const int32 kSide = 16;
const size_t kMostViews = 8;
const int kMostOperations = 64;


// The input, read from the front; zeros once it is used up.
class Input
{
public:
	Input(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

	bool Empty() const { return fSize == 0; }

	uint8_t Byte()
	{
		if (fSize == 0)
			return 0;
		fSize--;
		return *fData++;
	}

	// Mostly near the bitmap, in quarter pixels; sometimes far off or any
	// float at all (NaN, infinities).
	float Coordinate()
	{
		const uint8_t kind = Byte();
		if (kind < 200)
			return (int8_t(Byte()) - 16) / 4.0f;
		uint32_t bits = 0;
		for (int i = 0; i < 4; i++)
			bits = bits << 8 | Byte();
		if (kind < 230)
			return float(int32_t(bits)) / 256;
		float raw;
		std::memcpy(&raw, &bits, sizeof raw);
		return raw;
	}

	BPoint Point()
	{
		const float x = Coordinate();
		return BPoint(x, Coordinate());
	}

	BRect Rect()
	{
		const float left = Coordinate();
		const float top = Coordinate();
		const float right = Coordinate();
		return BRect(left, top, right, Coordinate());
	}

	rgb_color Colour() { return {Byte(), Byte(), Byte(), Byte()}; }

	pattern Pattern()
	{
		switch (Byte() % 3) {
			case 0:
				return B_SOLID_HIGH;
			case 1:
				return B_SOLID_LOW;
			default: {
				pattern mixed;
				for (uint8& row : mixed.data)
					row = Byte();
				return mixed;
			}
		}
	}

private:
	const uint8_t* fData;
	size_t fSize;
};


// The root and every view under it, the root first.
void
collect(BView* view, std::vector<BView*>& views)
{
	views.push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect(view->ChildAt(i), views);
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Input input(data, size);
	BBitmap bitmap(BRect(0, 0, kSide - 1, kSide - 1), B_RGB32, true);
	if (!bitmap.IsValid() || BPrivate::BitmapPrivate::PixelWidth(bitmap) != kSide)
		std::abort();
	uint32_t* words = static_cast<uint32_t*>(bitmap.Bits());
	for (int32 i = 0; i < kSide * kSide; i++)
		words[i] = kGuard;
	// A picture to draw with DrawBitmap.
	BBitmap picture(BRect(0, 0, 2, 1), B_RGB32);
	for (int32 i = 0; i < 6; i++)
		static_cast<uint32_t*>(picture.Bits())[i] = uint32_t(0x102030 * i);

	// The root stands on whole pixels inside the bitmap.
	const int32 left = input.Byte() % kSide;
	const int32 top = input.Byte() % kSide;
	const int32 right = left + input.Byte() % (kSide - left);
	const int32 bottom = top + input.Byte() % (kSide - top);
	const int32 scale = 1 + input.Byte() % 3;
	auto root = std::make_unique<BView>(
		BRect(left, top, right, bottom), "root", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
	ViewPrivate::SetDrawingScale(*root, scale);
	bitmap.AddChild(root.get());

	std::vector<BView*> views;
	collect(root.get(), views);
	for (int operation = 0; operation < kMostOperations && !input.Empty(); operation++) {
		const uint8_t code = input.Byte();
		BView* view = views[input.Byte() % views.size()];
		switch (code % 14) {
			case 0:
				if (views.size() < kMostViews) {
					BView* child = new BView(input.Rect(), "child", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
					view->AddChild(child, input.Byte() & 1 ? nullptr : view->ChildAt(0));
				}
				break;
			case 1:
				// The tree gives the view back to its remover, which deletes it
				// with its children.
				if (view != root.get() && view->Parent()->RemoveChild(view))
					const std::unique_ptr<BView> removed(view);
				break;
			case 2:
				view->SetHighColor(input.Colour());
				break;
			case 3:
				view->SetLowColor(input.Colour());
				break;
			case 4:
				view->FillRect(input.Rect(), input.Pattern());
				break;
			case 5:
				view->StrokeRect(input.Rect(), input.Pattern());
				break;
			case 6: {
				const BPoint from = input.Point();
				view->StrokeLine(from, input.Point(), input.Pattern());
				break;
			}
			case 7: {
				const BPoint a = input.Point();
				const BPoint b = input.Point();
				view->FillTriangle(a, b, input.Point(), input.Pattern());
				break;
			}
			case 8: {
				// Up to 8 bytes of text, UTF-8 or not.
				std::string text(input.Byte() % 9, '\0');
				for (char& c : text)
					c = char(input.Byte() | 1);
				view->DrawString(text.c_str(), input.Point());
				break;
			}
			case 9:
				if (input.Byte() & 1) {
					const BRect part = input.Rect();
					view->DrawBitmap(&picture, part, input.Rect());
				} else {
					view->MovePenTo(input.Point());
					view->DrawBitmap(&picture);
				}
				break;
			case 10:
				view->SetFontSize(input.Coordinate() * 8);
				view->DrawString("Ag", input.Point());
				break;
			case 11:
				view->SetFont(input.Byte() & 1 ? be_bold_font : be_plain_font);
				break;
			case 12:
				if (input.Byte() & 1) {
					BRegion region(input.Rect());
					view->ConstrainClippingRegion(&region);
				} else
					view->ConstrainClippingRegion(nullptr);
				break;
			default:
				// The root keeps its place: the check below needs it.
				if (view != root.get()) {
					if (input.Byte() & 1)
						view->MoveTo(input.Point());
					else
						view->ResizeTo(input.Coordinate(), input.Coordinate());
				}
				break;
		}
		views.clear();
		collect(root.get(), views);
	}
	bitmap.RemoveChild(root.get());

	// Every view is clipped to the root, whose pixels at its scale are these.
	for (int32 y = 0; y < kSide; y++) {
		for (int32 x = 0; x < kSide; x++) {
			const bool inside = x >= left * scale && x < (right + 1) * scale && y >= top * scale
				&& y < (bottom + 1) * scale;
			if (!inside && words[y * kSide + x] != kGuard) {
				std::fprintf(stderr,
					"pixel (%d, %d) outside the root (%d, %d, %d, %d) at scale %d "
					"is 0x%08x\n",
					int(x), int(y), int(left), int(top), int(right), int(bottom), int(scale),
					unsigned(words[y * kSide + x]));
				std::abort();
			}
		}
	}
	return 0;
}
