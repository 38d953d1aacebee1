// The -fps figures: frames per second over the wall clock, and the load as
// the share of each tick spent drawing, whether or not the run waits for it;
// and where the overlay puts them: a box over the corner of the frame.
#include <gtest/gtest.h>

#include "host/common/FpsMeter.h"

#include <View.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>


using BPrivate::BitmapPrivate;


using namespace std::chrono_literals;


TEST(HostFpsMeter, LoadIsTheShareOfTheTickAndFpsTheRateOverTheClock)
{
	const struct
	{
		const char* name;
		host::Clock::duration apart; // between two frames on the clock
		host::Clock::duration busy; // drawing one frame
		host::Clock::duration tick;
		double fps;
		double load;
	} cases[] = {
		{"on time", 50ms, 5ms, 50ms, 20, 10},
		// Headless frames follow each other at once; the tick is still 50 ms.
		{"never waiting", 5ms, 5ms, 50ms, 200, 10},
		{"no tick", 5ms, 5ms, 0ms, 200, 100},
		{"longer than the tick", 80ms, 80ms, 50ms, 12.5, 100},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const host::Clock::time_point start{};
		host::FpsMeter meter(start);
		// Eight frames, all within the first second.
		for (int frame = 1; frame <= 8; frame++)
			meter.FrameDrawn(start + frame * c.apart, c.busy, c.tick);
		EXPECT_DOUBLE_EQ(meter.Fps(), c.fps);
		EXPECT_DOUBLE_EQ(meter.Load(), c.load);
	}
}


TEST(HostFpsMeter, StartsAFreshPeriodAfterASecond)
{
	const host::Clock::time_point start{};
	host::FpsMeter meter(start);
	// A slow first second, then fast frames: the figures follow the new ones.
	meter.FrameDrawn(start + 1s, 900ms, 1s);
	EXPECT_DOUBLE_EQ(meter.Load(), 90);
	for (int frame = 1; frame <= 10; frame++)
		meter.FrameDrawn(start + 1s + frame * 10ms, 1ms, 10ms);
	EXPECT_DOUBLE_EQ(meter.Fps(), 100);
	EXPECT_DOUBLE_EQ(meter.Load(), 10);
}


// What a target shows of a frame with -fps: black where nothing was put, the
// picture at `where`, and the overlay's box over it where it was placed.
std::vector<uint32>
shown(host::FpsOverlay& overlay, const BBitmap& picture, BPoint where, int width, int height,
	const host::FpsMeter& meter)
{
	const host::FpsOverlay::Box box = overlay.Compose(picture, where, height, meter);
	BBitmap frame(BRect(0, 0, float(width - 1), float(height - 1)), B_RGB32, true);
	BView view(frame.Bounds(), "target", B_FOLLOW_NONE, B_WILL_DRAW);
	frame.AddChild(&view);
	view.SetHighColor(0, 0, 0);
	view.FillRect(view.Bounds());
	view.DrawBitmap(&picture, where);
	view.DrawBitmap(&box.bitmap, box.where);
	frame.RemoveChild(&view);
	const auto* bits = static_cast<const uint32*>(frame.Bits());
	return std::vector<uint32>(bits, bits + size_t(width) * size_t(height));
}


host::FpsMeter
quarter_loaded_meter()
{
	host::FpsMeter meter(host::Clock::time_point{});
	meter.FrameDrawn(host::Clock::time_point{} + 1s, 250ms, 1s);
	return meter;
}


TEST(HostFpsMeter, OverlayShowsThePictureWhereItWasDrawnAndTheFiguresInTheBottomLeftCorner)
{
	BBitmap picture(BRect(0, 0, 59, 29), B_RGB32);
	std::fill_n(static_cast<uint32*>(picture.Bits()), picture.BitsLength() / 4, 0x2040c0u);
	const host::FpsMeter meter = quarter_loaded_meter();
	host::FpsOverlay overlay;
	const std::vector<uint32> bits = shown(overlay, picture, BPoint(130, 10), 200, 100, meter);

	int32 white = 0;
	for (int y = 0; y < 100; y++) {
		for (int x = 0; x < 200; x++) {
			const uint32 word = bits[y * 200 + x];
			const bool inPicture = x >= 130 && x < 190 && y >= 10 && y < 40;
			if (inPicture) {
				ASSERT_EQ(word, 0x2040c0u) << x << "," << y;
			} else if (x >= 100 || y < 50) {
				ASSERT_EQ(word, 0u) << x << "," << y;
			}
			white += (word & 0xff) > 0x80;
		}
	}
	// Two lines of white text.
	EXPECT_GT(white, 100);

	// Only the corner is drawn, into the same bitmap frame after frame, at
	// the bottom of a target of any height.
	const host::FpsOverlay::Box box = overlay.Compose(picture, BPoint(0, 0), 200, meter);
	const BBitmap& bitmap = box.bitmap;
	const int32 rows = BitmapPrivate::PixelHeight(bitmap);
	EXPECT_LT(BitmapPrivate::PixelWidth(bitmap), 100);
	EXPECT_LT(rows, 50);
	EXPECT_EQ(box.where, BPoint(0, float(200 - rows)));
	const host::FpsOverlay::Box lower = overlay.Compose(picture, BPoint(0, 0), 80, meter);
	EXPECT_EQ(&lower.bitmap, &bitmap);
	EXPECT_EQ(lower.where, BPoint(0, float(80 - rows)));
}


TEST(HostFpsMeter, ATargetSmallerThanTheFiguresShowsTheirBottomLeftCorner)
{
	BBitmap grey(BRect(0, 0, 199, 99), B_RGB32);
	std::fill_n(static_cast<uint32*>(grey.Bits()), grey.BitsLength() / 4, 0x808080u);
	const host::FpsMeter meter = quarter_loaded_meter();
	host::FpsOverlay overlay;
	const std::vector<uint32> large = shown(overlay, grey, BPoint(0, 0), 200, 100, meter);
	for (const auto& [width, height] : {std::pair{30, 12}, {12, 30}, {1, 1}}) {
		SCOPED_TRACE(testing::Message() << width << "x" << height);
		const std::vector<uint32> small = shown(overlay, grey, BPoint(0, 0), width, height, meter);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++)
				ASSERT_EQ(small[y * width + x], large[(100 - height + y) * 200 + x])
					<< x << "," << y;
		}
	}
}


TEST(HostFpsMeter, TheFiguresAreTwelvePixelsHighAt96DpiAndInProportionAtOthers)
{
	const host::FpsMeter meter = quarter_loaded_meter();
	// The rows from the top of the first line's ink to the bottom of the
	// second's, and the plate's rows (it is black over a grey picture).
	const auto measure = [&](double dpi, int& inkRows, int& plateRows) {
		BBitmap grey(BRect(0, 0, 399, 199), B_RGB32);
		std::fill_n(static_cast<uint32*>(grey.Bits()), grey.BitsLength() / 4, 0x808080u);
		host::FpsOverlay overlay(dpi);
		const std::vector<uint32> bits = shown(overlay, grey, BPoint(0, 0), 400, 200, meter);
		int firstInk = -1;
		int lastInk = -1;
		plateRows = 0;
		for (int y = 0; y < 200; y++) {
			bool ink = false;
			for (int x = 0; x < 400; x++)
				ink |= (bits[y * 400 + x] & 0xff) > 0xc0;
			if (ink) {
				firstInk = firstInk < 0 ? y : firstInk;
				lastInk = y;
			}
			plateRows += bits[y * 400] == 0;
		}
		inkRows = lastInk - firstInk + 1;
	};
	int ink96 = 0;
	int plate96 = 0;
	int ink192 = 0;
	int plate192 = 0;
	measure(96, ink96, plate96);
	measure(192, ink192, plate192);
	// Two lines of 12-pixel text, from the first line's capitals to the
	// bottom of the second's "%".
	EXPECT_GE(ink96, 20);
	EXPECT_LE(ink96, 26);
	// Twice the DPI, twice the text and the plate, give or take the
	// rounding of the glyphs' rows.
	EXPECT_GE(ink192, 2 * ink96 - 2);
	EXPECT_LE(ink192, 2 * ink96 + 2);
	EXPECT_GE(plate192, 2 * plate96 - 2);
	EXPECT_LE(plate192, 2 * plate96 + 2);
}
