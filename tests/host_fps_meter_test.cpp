// The -fps figures: frames per second over the wall clock, and the load as
// the share of each tick spent drawing, whether or not the run waits for it;
// and where the overlay puts them.
#include <gtest/gtest.h>

#include "host/FpsMeter.h"

#include <BitmapPrivate.h>

#include <algorithm>
#include <chrono>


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


TEST(HostFpsMeter, OverlayShowsThePictureWhereItWasDrawnAndTheFiguresInTheBottomLeftCorner)
{
	BBitmap picture(BRect(0, 0, 59, 29), B_RGB32);
	std::fill_n(static_cast<uint32*>(picture.Bits()), picture.BitsLength() / 4, 0x2040c0u);
	host::FpsMeter meter(host::Clock::time_point{});
	meter.FrameDrawn(host::Clock::time_point{} + 1s, 250ms, 1s);
	host::FpsOverlay overlay;
	const BBitmap& frame = overlay.Compose(picture, BPoint(130, 10), 200, 100, meter);
	ASSERT_EQ(BitmapPrivate::PixelWidth(frame), 200);
	ASSERT_EQ(BitmapPrivate::PixelHeight(frame), 100);
	const auto* bits = static_cast<const uint32*>(frame.Bits());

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
	// Composed again in the same frame, at another size in a new one.
	EXPECT_EQ(&overlay.Compose(picture, BPoint(0, 0), 200, 100, meter), &frame);
	EXPECT_EQ(BitmapPrivate::PixelWidth(overlay.Compose(picture, BPoint(0, 0), 90, 80, meter)), 90);
}


TEST(HostFpsMeter, TheFiguresAreTwelvePixelsHighAt96DpiAndInProportionAtOthers)
{
	host::FpsMeter meter(host::Clock::time_point{});
	meter.FrameDrawn(host::Clock::time_point{} + 1s, 250ms, 1s);
	// The rows from the top of the first line's ink to the bottom of the
	// second's, and the plate's rows (it is black over a grey picture).
	const auto measure = [&](double dpi, int& inkRows, int& plateRows) {
		BBitmap grey(BRect(0, 0, 399, 199), B_RGB32);
		std::fill_n(static_cast<uint32*>(grey.Bits()), grey.BitsLength() / 4, 0x808080u);
		host::FpsOverlay overlay(dpi);
		const BBitmap& frame = overlay.Compose(grey, BPoint(0, 0), 400, 200, meter);
		const auto* bits = static_cast<const uint32*>(frame.Bits());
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
