// The saver's life: settings, start, the first frame's buffer and surface, and
// the amplitude that steps from frame to frame.
#include <gtest/gtest.h>

#include "render/RVBuffer.h"
#include "saver/ZIDoziziZivaz.h"
#include "surface/RVParser.h"

#include <Bitmap.h>
#include <Message.h>
#include <Slider.h>
#include <View.h>

#include <BitmapPresenter.h>
#include <ViewPrivate.h>

#include <cstdio>
#include <memory>
#include <string>


using BPrivate::ViewPrivate;


namespace {

// Counts what the saver hands to the host's view, and keeps the last one's
// pixels and the part of them said to be new (the whole bitmap when none was).
class CountingPresenter : public BitmapPresenter
{
public:
	void Present(const BBitmap& bitmap, BPoint) override
	{
		count++;
		last = &bitmap;
		pixels.assign(static_cast<const char*>(bitmap.Bits()), size_t(bitmap.BitsLength()));
		part = bitmap.Bounds();
	}

	void PresentPart(const BBitmap& bitmap, BPoint where, BRect newPart) override
	{
		Present(bitmap, where);
		part = newPart;
	}

	int count = 0;
	const BBitmap* last = nullptr;
	std::string pixels;
	BRect part;
};


struct HostView
{
	explicit HostView(BRect bounds) : view(bounds, "host", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		ViewPrivate::SetPresenter(view, &presenter);
	}

	CountingPresenter presenter;
	BView view;
};


std::unique_ptr<ZIDoziziZivaz>
make_saver(BMessage* settings)
{
	return std::unique_ptr<ZIDoziziZivaz>(
		static_cast<ZIDoziziZivaz*>(instantiate_screen_saver(settings, 1)));
}


struct FirstFrame
{
	int32 count = -1;
	int8 detail = 0;
	std::string pixels;
};


// The first frame of a fresh run at 64x64 from the amplitude's load values.
FirstFrame
first_frame(int8 detail)
{
	f = 0.05f;
	dx = 0.05f;
	BMessage settings;
	settings.AddInt8("detail", detail);
	auto saver = make_saver(&settings);
	HostView host(BRect(0, 0, 63, 63));
	EXPECT_EQ(saver->StartSaver(&host.view, false), B_OK);
	saver->Draw(&host.view, 0);
	FirstFrame frame;
	frame.detail = saver->detail;
	frame.count = saver->surface != nullptr ? saver->surface->count : -1;
	frame.pixels = host.presenter.pixels;
	saver->StopSaver();
	return frame;
}


std::string
nine_digits(float value)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.9g", double(value));
	return text;
}

} // namespace


TEST(SaverLifecycle, DetailComesFromTheMessageOrIsFive)
{
	struct Case
	{
		bool stored;
		int8 value;
		int8 expected;
	};
	// A stored value is taken without a range test.
	for (const Case& c : {Case{false, 0, 5}, Case{true, 3, 3}, Case{true, 0, 0}, Case{true, 12, 12},
			 Case{true, -3, -3}, Case{true, 127, 127}, Case{true, -128, -128}}) {
		BMessage settings;
		if (c.stored)
			settings.AddInt8("detail", c.value);
		EXPECT_EQ(make_saver(&settings)->detail, c.expected) << int(c.value);
	}

	BMessage wrongType;
	wrongType.AddInt32("detail", 3);
	EXPECT_EQ(make_saver(&wrongType)->detail, 5);
	EXPECT_EQ(make_saver(nullptr)->detail, 5);
}


TEST(SaverLifecycle, StartDeclinesThePreviewAndSelectsFlatShading)
{
	BMessage settings;
	auto saver = make_saver(&settings);
	HostView host(BRect(0, 0, 63, 47));
	const rgb_color transparent = host.view.ViewColor();
	const rgb_color black = {0, 0, 0, 255};

	saver->mode = 0;
	EXPECT_EQ(saver->StartSaver(&host.view, true), B_ERROR);
	EXPECT_EQ(saver->mode, 2);
	// The preview's view is the preferences' own.
	EXPECT_EQ(host.view.ViewColor(), transparent);
	saver->mode = 0;
	EXPECT_EQ(saver->StartSaver(&host.view, false), B_OK);
	EXPECT_EQ(saver->mode, 2);
	// The screen's view shows black wherever the frames do not draw.
	EXPECT_EQ(host.view.ViewColor(), black);
	EXPECT_EQ(saver->InitCheck(), B_OK);
	EXPECT_EQ(saver->TickSize(), 50000);
	EXPECT_EQ(saver->LoopOnCount(), 0);
	EXPECT_EQ(saver->LoopOffCount(), 0);
}


TEST(SaverLifecycle, FirstFrameSizesTheBufferToTheViewAndScalesByItsHeight)
{
	struct Case
	{
		BRect bounds;
		float scale;
		int32 width;
		int32 height;
	};

	for (const Case& c :
		{Case{BRect(0, 0, 1023, 767), 383, 1024, 768}, Case{BRect(0, 0, 639, 479), 239, 640, 480},
			Case{BRect(0, 10, 30, 20.9f), 5, 31, 11}}) {
		BMessage settings;
		auto saver = make_saver(&settings);
		HostView host(c.bounds);
		saver->StartSaver(&host.view, false);
		saver->Draw(&host.view, 0);

		ASSERT_NE(saver->buffer, nullptr);
		EXPECT_EQ(saver->buffer->scale, c.scale);
		EXPECT_EQ(saver->buffer->width, c.width);
		EXPECT_EQ(saver->buffer->height, c.height);
		EXPECT_EQ(saver->buffer->Bounds(), host.view.Bounds());
		ASSERT_NE(saver->surface, nullptr);
		EXPECT_EQ(saver->surface->count, 5000);
		EXPECT_EQ(saver->surface->mode, 2);
		// One bitmap per frame, and no view drew into the buffer.
		EXPECT_EQ(host.presenter.count, 1);
		EXPECT_EQ(host.presenter.last, saver->buffer);
		EXPECT_EQ(saver->buffer->drawingView, nullptr);
		EXPECT_FALSE(saver->buffer->IsLocked());
	}
}


TEST(SaverLifecycle, AmplitudeStepsByAFifthOfATenthAndTurnsAfterTheEnds)
{
	// Every value the first 41 frames draw, to nine significant digits.
	const std::string expected[41] = {"0.100000001", "0.150000006", "0.200000003", "0.25",
		"0.300000012", "0.350000024", "0.400000036", "0.450000048", "0.50000006", "0.550000072",
		"0.600000083", "0.650000095", "0.700000107", "0.750000119", "0.800000131", "0.850000143",
		"0.900000155", "0.950000167", "1.00000012", "0.950000107", "0.900000095", "0.850000083",
		"0.800000072", "0.75000006", "0.700000048", "", "", "", "", "", "", "", "", "", "", "",
		"0.0999999642", "0.0499999635", "-3.7252903e-08", "0.0499999635", "0.0999999642"};

	BMessage settings;
	settings.AddInt8("detail", 1);
	auto saver = make_saver(&settings);
	HostView host(BRect(0, 0, 31, 23));
	saver->StartSaver(&host.view, false);
	for (int32 frame = 0; frame < 41; frame++) {
		saver->Draw(&host.view, frame);
		if (!expected[frame].empty()) {
			EXPECT_EQ(nine_digits(f), expected[frame]) << "frame " << frame;
		}
	}
	EXPECT_EQ(host.presenter.count, 41);
}


TEST(SaverLifecycle, ASecondRunGoesOnFromTheCurrentAmplitude)
{
	BMessage settings;
	settings.AddInt8("detail", 1);
	auto saver = make_saver(&settings);
	HostView host(BRect(0, 0, 31, 23));
	saver->StartSaver(&host.view, false);
	for (int32 frame = 0; frame < 3; frame++)
		saver->Draw(&host.view, frame);
	EXPECT_EQ(nine_digits(f), "0.200000003");

	// A new run (frame 0 again) gets a new buffer and surface but no new
	// amplitude.
	saver->StopSaver();
	HostView larger(BRect(0, 0, 63, 47));
	saver->StartSaver(&larger.view, false);
	saver->Draw(&larger.view, 0);
	EXPECT_EQ(nine_digits(f), "0.25");
	EXPECT_EQ(saver->buffer->width, 64);
	EXPECT_EQ(saver->surface->count, 200);
}


TEST(SaverLifecycle, AFrameBeforeAnyFirstFrameSetsTheRunUp)
{
	BMessage settings;
	settings.AddInt8("detail", 2);
	auto saver = make_saver(&settings);
	HostView host(BRect(0, 0, 31, 23));
	saver->StartSaver(&host.view, false);
	saver->Draw(&host.view, 7);
	ASSERT_NE(saver->buffer, nullptr);
	ASSERT_NE(saver->surface, nullptr);
	EXPECT_EQ(saver->surface->count, 800);
	EXPECT_EQ(host.presenter.count, 1);
}


TEST(SaverLifecycle, FirstFrameDrawsTheFaceLitInTheMiddleAndBlackInTheCorners)
{
	BMessage settings;
	auto saver = make_saver(&settings);
	HostView host(BRect(0, 0, 319, 239));
	saver->StartSaver(&host.view, false);
	for (int32 frame = 0; frame < 18; frame++)
		saver->Draw(&host.view, frame);

	const auto* pixels = static_cast<const uint32*>(saver->buffer->Bits());
	const int32 perRow = saver->buffer->BytesPerRow() / 4;
	EXPECT_EQ(pixels[0], 0u);
	EXPECT_EQ(pixels[319], 0u);
	EXPECT_EQ(pixels[239 * perRow], 0u);
	EXPECT_EQ(pixels[239 * perRow + 319], 0u);
	// Grey: the mesh is white, only shaded.
	const uint32 middle = pixels[120 * perRow + 160];
	EXPECT_NE(middle, 0u);
	EXPECT_EQ(middle >> 16 & 0xff, middle & 0xff);
	EXPECT_EQ(middle >> 8 & 0xff, middle & 0xff);
}


// The face grows and shrinks with the amplitude; each frame shows only its
// own face, as a fresh buffer of the same size draws it.
TEST(SaverLifecycle, EveryFrameShowsItsOwnFaceAlone)
{
	BMessage settings;
	settings.AddInt8("detail", 2);
	auto saver = make_saver(&settings);
	const BRect bounds(0, 0, 95, 71);
	HostView host(bounds);
	saver->StartSaver(&host.view, false);
	for (int32 frame = 0; frame < 41; frame++) {
		saver->Draw(&host.view, frame);
		RVBuffer fresh(bounds, saver->buffer->scale);
		fresh.Clear();
		Vozo surface("", &fresh, 2);
		Create(&surface, 2);
		Set(&surface, f);
		surface.Roteer(-15, 10, 0);
		surface.Draw();
		fresh.MakeReady();
		ASSERT_EQ(host.presenter.pixels,
			std::string(static_cast<const char*>(fresh.Bits()), size_t(fresh.BitsLength())))
			<< "frame " << frame;
	}
}


// Only the part of the frame that the face covers now or covered before is
// handed over as new: every pixel outside it is as the frame before left it.
TEST(SaverLifecycle, EachFrameHandsOverThePartThatHoldsWhatChanged)
{
	BMessage settings;
	auto saver = make_saver(&settings);
	const BRect bounds(0, 0, 319, 239);
	HostView host(bounds);
	saver->StartSaver(&host.view, false);
	std::string before;
	for (int32 frame = 0; frame < 30; frame++) {
		saver->Draw(&host.view, frame);
		const BRect part = host.presenter.part;
		if (frame == 0)
			EXPECT_EQ(part, bounds);
		else {
			// The face is narrower than the frame.
			EXPECT_LT(part.Width(), bounds.Width()) << "frame " << frame;
			const auto* now = reinterpret_cast<const uint32*>(host.presenter.pixels.data());
			const auto* then = reinterpret_cast<const uint32*>(before.data());
			for (int32 row = 0; row < 240; row++) {
				for (int32 column = 0; column < 320; column++) {
					if (now[row * 320 + column] != then[row * 320 + column]) {
						ASSERT_TRUE(part.Contains(BPoint(float(column), float(row))))
							<< "frame " << frame << ": " << column << ", " << row;
					}
				}
			}
		}
		before = host.presenter.pixels;
	}
}


TEST(SaverLifecycle, FirstFrameTakesTheDetailFromTheOpenPanelsSlider)
{
	BMessage settings;
	auto saver = make_saver(&settings);
	BSlider slider(BRect(20, 50, 200, 100), "detail", "detail", nullptr, 1, 10);
	slider.SetValue(8);
	saver->slider = &slider;
	HostView host(BRect(0, 0, 31, 23));
	saver->StartSaver(&host.view, false);
	saver->Draw(&host.view, 0);
	EXPECT_EQ(saver->detail, 8);
	EXPECT_EQ(saver->surface->count, 12800);

	// Only a first frame reads the slider.
	slider.SetValue(2);
	saver->Draw(&host.view, 1);
	EXPECT_EQ(saver->detail, 8);
	saver->slider = nullptr;
}


TEST(SaverLifecycle, AStoredDetailOutsideOneToTenIsMeshedByItsMagnitude)
{
	for (const int8 detail : {0, 12, -3, 127, -128}) {
		// The meshes of the large ones are drawn by the host's run in
		// host_face_settings_test; here only built.
		Vozo surface("", nullptr, 2);
		Create(&surface, detail);
		EXPECT_EQ(surface.count, 200 * int(detail) * int(detail)) << int(detail);
	}

	for (const int8 detail : {0, 12, -3}) {
		const FirstFrame frame = first_frame(detail);
		EXPECT_EQ(frame.detail, detail);
		EXPECT_EQ(frame.count, 200 * int(detail) * int(detail));
		EXPECT_EQ(frame.pixels.size(), size_t(64 * 64 * 4));
	}
	// No triangles: a black frame.
	const FirstFrame none = first_frame(0);
	EXPECT_EQ(none.pixels, std::string(64 * 64 * 4, '\0'));
	// A negative detail draws the mesh of its magnitude.
	const FirstFrame three = first_frame(3);
	EXPECT_NE(three.pixels, none.pixels);
	EXPECT_EQ(first_frame(-3).pixels, three.pixels);
}
