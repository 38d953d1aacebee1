// The saver's frames, most of them written from what its buffer kept of an
// earlier frame of the same amplitude, against the same frames drawn afresh
// by a buffer and surface of their own.
#include <gtest/gtest.h>

#include "render/RVBuffer.h"
#include "saver/ZIDoziziZivaz.h"
#include "surface/RVParser.h"

#include <Message.h>
#include <Slider.h>
#include <View.h>

#include <cstring>
#include <memory>
#include <vector>


namespace {

// A frame of the amplitude drawn afresh, cleared as ClearDrawn does and
// filled triangle by triangle.
struct FreshFrames
{
	FreshFrames(BRect bounds, int detail) :
		buffer(bounds, float(int32(double(bounds.bottom) - bounds.top) / 2)),
		surface("", &buffer, 2)
	{
		Create(&surface, detail);
	}

	void Draw(float amplitude)
	{
		buffer.ClearDrawn();
		Set(&surface, amplitude);
		surface.Roteer(-15, 10, 0);
		surface.Draw();
		buffer.MakeReady();
	}

	RVBuffer buffer;
	Vozo surface;
};


struct Saver
{
	explicit Saver(int8 detail)
	{
		BMessage settings;
		settings.AddInt8("detail", detail);
		saver.reset(static_cast<ZIDoziziZivaz*>(instantiate_screen_saver(&settings, 1)));
		EXPECT_EQ(saver->StartSaver(nullptr, false), B_OK);
	}

	std::unique_ptr<ZIDoziziZivaz> saver;
};


// Runs `frames` frames from frame 0 on a view of the bounds and compares
// each with the fresh one of the same amplitude, and the part handed over
// with what changed. Returns whether the last rise and fall regenerated the
// mesh at all.
bool
expect_frames_as_fresh(ZIDoziziZivaz& saver, BRect bounds, int frames)
{
	BView view(bounds, "host", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	std::unique_ptr<FreshFrames> fresh;
	std::vector<char> before;
	std::vector<RVTriangle> mesh;
	bool regenerated = false;
	for (int32 frame = 0; frame < frames; frame++) {
		SCOPED_TRACE(frame);
		saver.Draw(&view, frame);
		if (frame == 0) {
			fresh = std::make_unique<FreshFrames>(bounds, saver.detail);
			before.assign(size_t(saver.buffer->BitsLength()), 1);
		}
		fresh->Draw(f);
		const RVBuffer& buffer = *saver.buffer;
		const char* pixels = static_cast<const char*>(buffer.Bits());
		EXPECT_EQ(std::memcmp(pixels, fresh->buffer.Bits(), size_t(buffer.BitsLength())), 0);
		if (frame > 0) {
			const BRect changed = buffer.ChangedRect();
			const int32 width = buffer.width;
			int64 outside = 0;
			for (size_t i = 0; i < before.size(); i += 4) {
				const BPoint at(float(int32(i / 4) % width), float(int32(i / 4) / width));
				if (std::memcmp(pixels + i, before.data() + i, 4) != 0 && !changed.Contains(at))
					outside++;
			}
			EXPECT_EQ(outside, 0);
		}
		before.assign(pixels, pixels + before.size());
		const Vozo& surface = *saver.surface;
		if (frame >= frames - 40) {
			regenerated = regenerated
				|| std::memcmp(mesh.data(), surface.triangles, mesh.size() * sizeof(RVTriangle))
					!= 0;
		}
		mesh.assign(surface.triangles, surface.triangles + surface.count);
	}
	return regenerated;
}

} // namespace


// Over three rises and falls after the first rise, at several sizes and
// details, every frame is the fresh one of its amplitude, and in the last
// rise and fall no frame makes its mesh anew.
TEST(SaverKeptFrames, EveryFrameIsTheFreshOneOfItsAmplitude)
{
	const struct
	{
		BRect bounds;
		int8 detail;
	} cases[] = {
		{BRect(0, 0, 319, 239), 1},
		{BRect(0, 0, 640, 357), 5},
		{BRect(0, 0, 1023, 767), 10},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(int(c.detail));
		Saver saver(c.detail);
		EXPECT_FALSE(expect_frames_as_fresh(*saver.saver, c.bounds, 18 + 3 * 40));
	}
}


// A run goes on from where the last one left the amplitude, across a new
// size in the middle of a rise, a new detail from the panel, and a stop and
// a new start; each run keeps frames of its own.
TEST(SaverKeptFrames, FramesStayFreshAcrossANewSizeDetailAndRun)
{
	Saver saver(5);
	ZIDoziziZivaz& zivaz = *saver.saver;
	expect_frames_as_fresh(zivaz, BRect(0, 0, 399, 299), 70);
	// The host's new size comes with frame 0.
	expect_frames_as_fresh(zivaz, BRect(0, 0, 299, 399), 70);

	BView panel(BRect(0, 0, 299, 199), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	zivaz.StartConfig(&panel);
	ASSERT_NE(zivaz.slider, nullptr);
	zivaz.slider->SetValue(3);
	expect_frames_as_fresh(zivaz, BRect(0, 0, 299, 399), 70);
	EXPECT_EQ(zivaz.detail, 3);
	zivaz.StopConfig();

	zivaz.StopSaver();
	ASSERT_EQ(zivaz.StartSaver(nullptr, false), B_OK);
	expect_frames_as_fresh(zivaz, BRect(0, 0, 299, 399), 70);
}
