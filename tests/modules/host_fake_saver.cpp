// A saver module for the host's tests: it tells on standard output what the
// host asked of it, and draws a frame whose pixels say which frame it is.
//
// ZZ_FAKE_SAVER holds comma-separated behaviours: init-fail (InitCheck
// gives B_ERROR), start-fail (StartSaver gives B_ERROR), no-saver (the
// factory gives null), part (one bitmap for the run, of which each frame after
// the first draws only the middle 58 % of the columns and 96 % of the rows
// and hands over only that part, as the real module's face changes; with whole as well, it hands
// over the whole bitmap all the same, as a saver that names no part), spot (each frame is a
// bitmap of a third of the view's width and height, drawn at a third of each from the top-left
// corner: the rest of the view is never drawn), red-view (StartSaver sets the view colour red).
#include <Bitmap.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>


namespace {

bool
behaviour(const char* name)
{
	const char* list = std::getenv("ZZ_FAKE_SAVER");
	return list != nullptr && std::strstr(list, name) != nullptr;
}


void
say(const char* format, auto... values)
{
	std::printf(format, values...);
	std::fputc('\n', stdout);
	std::fflush(stdout);
}


class FakeSaver : public BScreenSaver
{
public:
	FakeSaver(BMessage* settings, image_id image) : BScreenSaver(settings, image)
	{
		int8 detail;
		if (settings != nullptr && settings->FindInt8("detail", &detail) == B_OK)
			say("create image=%d detail=%d", int(image), int(detail));
		else
			say("create image=%d detail=none", int(image));
	}

	~FakeSaver() override { say("destroyed"); }

	status_t InitCheck() override { return behaviour("init-fail") ? B_ERROR : B_OK; }

	status_t StartSaver(BView* view, bool preview) override
	{
		const BRect bounds = view->Bounds();
		say("start %gx%g preview=%d tick=%lld", bounds.Width() + 1, bounds.Height() + 1,
			int(preview), (long long)TickSize());
		if (behaviour("red-view"))
			view->SetViewColor(255, 0, 0);
		return behaviour("start-fail") ? B_ERROR : B_OK;
	}

	void StopSaver() override { say("stop"); }

	// Pixel (x, y) of frame f: red f, green x, blue y (each modulo 256); with
	// part, outside the part the first frame's; with spot, of the spot's own
	// pixels.
	void Draw(BView* view, int32 frame) override
	{
		const BRect bounds = view->Bounds();
		say("draw %d %gx%g", int(frame), bounds.Width() + 1, bounds.Height() + 1);
		if (behaviour("spot")) {
			// The middle ninth of the view, at least a pixel.
			const float width = std::max(std::floor((bounds.Width() + 1) / 3), 1.0f);
			const float height = std::max(std::floor((bounds.Height() + 1) / 3), 1.0f);
			BBitmap spot(BRect(0, 0, width - 1, height - 1), B_RGB32);
			_Draw(spot, frame, spot.Bounds());
			view->DrawBitmap(&spot, BPoint(width, height));
			return;
		}
		if (!behaviour("part")) {
			BBitmap bitmap(bounds, B_RGB32);
			_Draw(bitmap, frame, bitmap.Bounds());
			view->DrawBitmap(&bitmap, BPoint(0, 0));
			return;
		}
		if (fBuffer == nullptr || fBuffer->Bounds() != bounds || frame == 0) {
			fBuffer = std::make_unique<BBitmap>(bounds, B_RGB32);
			_Draw(*fBuffer, frame, bounds);
			view->DrawBitmap(fBuffer.get(), bounds, bounds);
			return;
		}
		const float width = bounds.Width() + 1;
		const float height = bounds.Height() + 1;
		const BRect part(std::floor(width * 0.21f), std::floor(height * 0.02f),
			std::floor(width * 0.79f), std::floor(height * 0.98f));
		_Draw(*fBuffer, frame, part);
		if (behaviour("whole"))
			view->DrawBitmap(fBuffer.get(), BPoint(0, 0));
		else
			view->DrawBitmap(fBuffer.get(), part, part);
	}

private:
	// Pixel (x, y) of frame f within `area`: red f, green x, blue y (each
	// modulo 256).
	static void _Draw(BBitmap& bitmap, int32 frame, BRect area)
	{
		uint32* pixels = static_cast<uint32*>(bitmap.Bits());
		const int32 columns = bitmap.BytesPerRow() / 4;
		const int32 rows = columns > 0 ? bitmap.BitsLength() / bitmap.BytesPerRow() : 0;
		for (int32 y = std::max(int32(area.top), 0); y < rows && y <= int32(area.bottom); y++) {
			for (int32 x = std::max(int32(area.left), 0); x < columns && x <= int32(area.right);
				 x++) {
				pixels[y * columns + x]
					= uint32(frame & 0xff) << 16 | uint32(x & 0xff) << 8 | uint32(y & 0xff);
			}
		}
	}

	std::unique_ptr<BBitmap> fBuffer;
};

} // namespace


extern "C" BScreenSaver*
instantiate_screen_saver(BMessage* settings, image_id image)
{
	if (behaviour("no-saver"))
		return nullptr;
	return new FakeSaver(settings, image);
}
