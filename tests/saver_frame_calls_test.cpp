// What a frame of the saver asks of the platform's drawing: one hand-over of
// its bitmap, and nothing per triangle. The platform's calls are counted by
// definitions here, which stand in for the platform library's own (the
// program's definitions come first) and pass each call on to it.
#include <gtest/gtest.h>

#include "saver/ZIDoziziZivaz.h"

#include <Bitmap.h>
#include <Message.h>
#include <View.h>

#include <dlfcn.h>

#include <memory>


namespace {

int64 sDrawingCalls = 0;
int64 sHandOvers = 0;


// The platform library's own definition of a member function, called with
// the object first.
template <typename Result, typename... Arguments>
auto
platform_call(const char* symbol)
{
	using Function = Result (*)(Arguments...);
	const auto function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
	if (function == nullptr)
		ADD_FAILURE() << "no " << symbol << " in the platform library";
	return function;
}

} // namespace


void
BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	static const auto platform = platform_call<void, BView*, BPoint, BPoint, BPoint, pattern>(
		"_ZN5BView12FillTriangleE6BPointS0_S0_7pattern");
	sDrawingCalls++;
	platform(this, p1, p2, p3, p);
}


void
BView::FillRect(BRect rect, pattern p)
{
	static const auto platform
		= platform_call<void, BView*, BRect, pattern>("_ZN5BView8FillRectE5BRect7pattern");
	sDrawingCalls++;
	platform(this, rect, p);
}


void
BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	static const auto platform = platform_call<void, BView*, BPoint, BPoint, pattern>(
		"_ZN5BView10StrokeLineE6BPointS0_7pattern");
	sDrawingCalls++;
	platform(this, from, to, p);
}


void
BView::SetHighColor(rgb_color color)
{
	static const auto platform
		= platform_call<void, BView*, rgb_color>("_ZN5BView12SetHighColorE9rgb_color");
	sDrawingCalls++;
	platform(this, color);
}


void
BView::ConstrainClippingRegion(BRegion* region)
{
	static const auto platform
		= platform_call<void, BView*, BRegion*>("_ZN5BView23ConstrainClippingRegionEP7BRegion");
	sDrawingCalls++;
	platform(this, region);
}


void
BView::Sync() const
{
	static const auto platform = platform_call<void, const BView*>("_ZNK5BView4SyncEv");
	sDrawingCalls++;
	platform(this);
}


bool
BBitmap::Lock()
{
	static const auto platform = platform_call<bool, BBitmap*>("_ZN7BBitmap4LockEv");
	sDrawingCalls++;
	return platform(this);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	static const auto platform = platform_call<void, BView*, const BBitmap*, BRect, BRect>(
		"_ZN5BView10DrawBitmapEPK7BBitmap5BRectS3_");
	sHandOvers++;
	platform(this, bitmap, bitmapRect, viewRect);
}


void
BView::DrawBitmap(const BBitmap* bitmap)
{
	static const auto platform
		= platform_call<void, BView*, const BBitmap*>("_ZN5BView10DrawBitmapEPK7BBitmap");
	sHandOvers++;
	platform(this, bitmap);
}


TEST(SaverFrameCalls, AFrameHandsOverItsBitmapOnceAndDrawsNothingThroughThePlatform)
{
	for (const int8 detail : {1, 5, 10}) {
		SCOPED_TRACE(int(detail));
		BMessage settings;
		settings.AddInt8("detail", detail);
		ZIDoziziZivaz saver(&settings, 1);
		BView view(BRect(0, 0, 319, 239), "host", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		ASSERT_EQ(saver.StartSaver(&view, false), B_OK);
		// Beyond a full rise and fall, the first frame included.
		for (int32 frame = 0; frame <= 45; frame++) {
			sDrawingCalls = 0;
			sHandOvers = 0;
			saver.Draw(&view, frame);
			EXPECT_EQ(sDrawingCalls, 0) << "frame " << frame;
			EXPECT_EQ(sHandOvers, 1) << "frame " << frame;
		}
		saver.StopSaver();
	}
}
