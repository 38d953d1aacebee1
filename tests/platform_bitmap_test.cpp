// BBitmap: sizes, pixel memory, attached views and the lock.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <View.h>

#include <BitmapPrivate.h>
#include <ViewPrivate.h>

#include <cmath>
#include <limits>
#include <memory>


using BPrivate::BitmapPrivate;
using BPrivate::ViewPrivate;


namespace {

BView*
new_view(BRect frame)
{
	return new BView(frame, nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
}

} // namespace


TEST(PlatformBitmap, HasTruncatedExtentPlusOnePixelsInRowsOfFourBytesEach)
{
	struct Case
	{
		BRect bounds;
		int32 columns;
		int32 rows;
	};
	const Case cases[] = {
		{BRect(0, 0, 639, 479), 640, 480},
		{BRect(0, 0, 0, 0), 1, 1},
		{BRect(0.5f, 0.25f, 10.9f, 3.7f), 11, 4},
		{BRect(2, 3, 2.75f, 3.99f), 1, 1},
		{BRect(-10, -20, 9.5f, 19), 20, 40},
		{BRect(0, 0, 1919, 1079), 1920, 1080},
		// The extent 30000.9995... taken in float would round up to 30001.
		{BRect(-0.0015f, 0, 30000.998046875f, 0), 30001, 1},
	};
	for (const Case& c : cases) {
		const BBitmap bitmap(c.bounds, B_RGB32, true);
		SCOPED_TRACE(testing::Message() << c.bounds.left << " " << c.bounds.top << " "
										<< c.bounds.right << " " << c.bounds.bottom);
		ASSERT_NE(bitmap.Bits(), nullptr);
		EXPECT_EQ(BitmapPrivate::PixelWidth(bitmap), c.columns);
		EXPECT_EQ(BitmapPrivate::PixelHeight(bitmap), c.rows);
		EXPECT_EQ(bitmap.BytesPerRow(), 4 * c.columns);
		EXPECT_EQ(bitmap.BitsLength(), 4 * c.columns * c.rows);
		EXPECT_EQ(bitmap.Bounds(), c.bounds);
		EXPECT_EQ(bitmap.ColorSpace(), B_RGB32);

		const auto* bytes = static_cast<const unsigned char*>(bitmap.Bits());
		int nonZero = 0;
		for (int32 i = 0; i < bitmap.BitsLength(); i++)
			nonZero += bytes[i] != 0;
		EXPECT_EQ(nonZero, 0);
	}
}


TEST(PlatformBitmap, HasNoBitsForEmptyOrUnusableBounds)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const BRect cases[] = {
		BRect(),
		BRect(0, 0, -1, 10),
		BRect(0, 0, 10, -0.5f),
		BRect(0, 0, nan, 10),
		BRect(0, 0, 10, std::numeric_limits<float>::infinity()),
		BRect(0, 0, 40000, 10),
		// Fits the column and row limits, but not 32-bit lengths.
		BRect(0, 0, 32767, 32767),
	};
	for (const BRect& bounds : cases) {
		BBitmap bitmap(bounds, B_RGB32, true);
		EXPECT_EQ(bitmap.Bits(), nullptr) << bounds.right << " " << bounds.bottom;
		EXPECT_FALSE(bitmap.IsValid());
		EXPECT_EQ(bitmap.BitsLength(), 0);

		// Drawing into it is skipped.
		BView* view = new_view(BRect(0, 0, 9, 9));
		bitmap.AddChild(view);
		view->SetHighColor(255, 255, 255);
		view->FillTriangle(BPoint(0, 0), BPoint(9, 0), BPoint(0, 9));
		view->FillRect(BRect(0, 0, 9, 9));
		bitmap.RemoveChild(view);
		delete view;
	}
	EXPECT_EQ(BBitmap(BRect(0, 0, 9, 9), B_NO_COLOR_SPACE).Bits(), nullptr);
}


TEST(PlatformBitmap, AttachesAndDetachesViews)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
	bitmap.AddChild(nullptr);
	EXPECT_EQ(bitmap.CountChildren(), 0);
	EXPECT_FALSE(bitmap.RemoveChild(nullptr));

	auto view = std::unique_ptr<BView>(new_view(bitmap.Bounds()));
	BView* child = new_view(BRect(2, 2, 5, 5));
	view->AddChild(child);
	EXPECT_EQ(ViewPrivate::TargetBitmap(*view), nullptr);
	EXPECT_FALSE(bitmap.RemoveChild(view.get()));

	bitmap.AddChild(view.get());
	bitmap.AddChild(view.get());
	EXPECT_EQ(bitmap.CountChildren(), 1);
	EXPECT_EQ(bitmap.ChildAt(0), view.get());
	EXPECT_EQ(bitmap.ChildAt(1), nullptr);
	EXPECT_EQ(ViewPrivate::TargetBitmap(*view), &bitmap);
	EXPECT_EQ(ViewPrivate::TargetBitmap(*child), &bitmap);

	EXPECT_TRUE(bitmap.RemoveChild(view.get()));
	EXPECT_EQ(bitmap.CountChildren(), 0);
	EXPECT_EQ(ViewPrivate::TargetBitmap(*child), nullptr);
	EXPECT_FALSE(bitmap.RemoveChild(view.get()));

	// Attaching it elsewhere takes it from this bitmap.
	{
		BBitmap other(BRect(0, 0, 3, 3), B_RGB32, true);
		bitmap.AddChild(view.get());
		other.AddChild(view.get());
		EXPECT_EQ(bitmap.CountChildren(), 0);
		EXPECT_EQ(ViewPrivate::TargetBitmap(*view), &other);
	}
	EXPECT_EQ(ViewPrivate::TargetBitmap(*view), nullptr);

	// A view deleted while attached leaves the bitmap.
	bitmap.AddChild(view.get());
	view.reset();
	EXPECT_EQ(bitmap.CountChildren(), 0);
}


TEST(PlatformBitmap, ViewOutlivingItsBitmapIsDetached)
{
	auto view = std::unique_ptr<BView>(new_view(BRect(0, 0, 9, 9)));
	{
		BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
		bitmap.AddChild(view.get());
	}
	EXPECT_EQ(ViewPrivate::TargetBitmap(*view), nullptr);
	view->FillTriangle(BPoint(0, 0), BPoint(9, 0), BPoint(0, 9));
}


TEST(PlatformBitmap, LockCountsEveryLockAndUnlock)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
	EXPECT_FALSE(bitmap.IsLocked());
	EXPECT_TRUE(bitmap.Lock());
	EXPECT_TRUE(bitmap.Lock());
	EXPECT_EQ(BitmapPrivate::LockCount(bitmap), 2);
	bitmap.Unlock();
	EXPECT_TRUE(bitmap.IsLocked());
	bitmap.Unlock();
	EXPECT_FALSE(bitmap.IsLocked());
	bitmap.Unlock();
	EXPECT_EQ(BitmapPrivate::LockCount(bitmap), 0);
}
