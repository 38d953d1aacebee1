// The settings window's content without a display: the order of the saver's
// panel hooks (a close saves first), the preview note and the preview's
// frames, and how pointer and keys reach the views.
#include <gtest/gtest.h>

#include "host/common/ConfigPanel.h"
#include "host/headless/ConfigScreenshot.h"
#include "tests/support/host_png.h"

#include <Message.h>
#include <ScreenSaver.h>
#include <Slider.h>
#include <StringView.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>


using BPrivate::BitmapPrivate;


namespace {

// A view that records what reaches it, in its own coordinates.
class Probe : public BView
{
public:
	Probe(BRect frame, uint32 flags, std::vector<std::string>& log) :
		BView(frame, "probe", B_FOLLOW_LEFT | B_FOLLOW_TOP, flags),
		fLog(log)
	{
	}

	void MouseDown(BPoint where) override { _Note("down", where); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		_Note(transit == B_INSIDE_VIEW ? "moved in" : "moved out", where);
	}
	void MouseUp(BPoint where) override { _Note("up", where); }
	void KeyDown(const char* bytes, int32) override
	{
		fLog.push_back(std::string(Name()) + " key " + std::to_string(int(bytes[0])));
	}

private:
	void _Note(const char* what, BPoint where)
	{
		fLog.push_back(std::string(what) + " " + std::to_string(int(where.x)) + ","
			+ std::to_string(int(where.y)));
	}

	std::vector<std::string>& fLog;
};


class FakeSaver : public BScreenSaver
{
public:
	explicit FakeSaver(bool acceptsPreview = false) :
		BScreenSaver(nullptr, 0),
		fAcceptsPreview(acceptsPreview)
	{
	}

	status_t StartSaver(BView* view, bool preview) override
	{
		log.push_back(std::string("StartSaver ") + (preview ? "preview" : "full"));
		previewBounds = view->Bounds();
		return fAcceptsPreview ? B_OK : B_ERROR;
	}

	void StopSaver() override { log.push_back("StopSaver"); }

	void Draw(BView* view, int32 frame) override
	{
		log.push_back("Draw " + std::to_string(frame));
		// The tick sizes to set, one per frame drawn.
		if (draws < ticks.size())
			SetTickSize(ticks[draws]);
		draws++;
		BBitmap picture(view->Bounds(), B_RGB32);
		std::fill_n(static_cast<uint32*>(picture.Bits()), picture.BitsLength() / 4, 0xff0000u);
		view->DrawBitmap(&picture, BPoint(0, 0));
	}

	void StartConfig(BView* view) override
	{
		log.push_back("StartConfig");
		panelBounds = view->Bounds();
		probe = new Probe(BRect(20, 30, 119, 79), B_NAVIGABLE | B_WILL_DRAW, events);
		view->AddChild(probe);
		auto* second = new Probe(BRect(200, 30, 249, 79), B_NAVIGABLE | B_WILL_DRAW, events);
		view->AddChild(second);
	}

	void StopConfig() override { log.push_back("StopConfig"); }

	status_t SaveState(BMessage* into) const override
	{
		// The panel's views are still there to be read.
		log.push_back("SaveState, panel " + std::to_string(probe->Parent() != nullptr));
		into->AddInt8("detail", 4);
		return saveResult;
	}

	mutable std::vector<std::string> log;
	std::vector<std::string> events;
	status_t saveResult = B_OK;
	std::vector<bigtime_t> ticks;
	size_t draws = 0;
	BRect previewBounds;
	BRect panelBounds;
	Probe* probe = nullptr;

private:
	bool fAcceptsPreview;
};


uint32
pixel(const BBitmap& bitmap, int32 x, int32 y)
{
	return static_cast<const uint32*>(bitmap.Bits())[y * BitmapPrivate::PixelWidth(bitmap) + x];
}

} // namespace


TEST(HostConfigPanel, PanelFirstThenThePreviewRequestThenStopConfigOnce)
{
	FakeSaver saver;
	{
		host::ConfigPanel panel(saver);
		EXPECT_EQ(saver.log, (std::vector<std::string>{"StartConfig", "StartSaver preview"}));
		// The panel view is 400 x 200.
		EXPECT_EQ(saver.panelBounds, BRect(0, 0, 399, 199));
		EXPECT_EQ(saver.previewBounds,
			BRect(0, 0, host::kPreviewFrame.Width(), host::kPreviewFrame.Height()));
		EXPECT_FALSE(panel.PreviewRuns());
		panel.Close();
		panel.Close();
		EXPECT_EQ(saver.log.back(), "StopConfig");
		EXPECT_EQ(saver.log.size(), 3u);
	}
	// The destructor does not close a second time.
	EXPECT_EQ(saver.log.size(), 3u);
}


TEST(HostConfigPanel, AUsersCloseSavesWithThePanelOpenThenStopsConfigAndThePreview)
{
	// The order of the platform's preferences: SaveState, StopConfig, StopSaver.
	FakeSaver saver(true);
	host::ConfigPanel panel(saver);
	BMessage state;
	EXPECT_TRUE(panel.SaveAndClose(state));
	EXPECT_EQ(saver.log,
		(std::vector<std::string>{
			"StartConfig", "StartSaver preview", "SaveState, panel 1", "StopConfig", "StopSaver"}));
	int8 detail = 0;
	EXPECT_EQ(state.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 4);
	// Once closed, nothing more is saved or stopped.
	BMessage again;
	EXPECT_FALSE(panel.SaveAndClose(again));
	EXPECT_TRUE(again.IsEmpty());
	EXPECT_EQ(saver.log.size(), 5u);

	// A saver with nothing to keep still gets its panel closed.
	FakeSaver nothing;
	nothing.saveResult = B_ERROR;
	host::ConfigPanel other(nothing);
	EXPECT_FALSE(other.SaveAndClose(state));
	EXPECT_EQ(nothing.log.back(), "StopConfig");
}


TEST(HostConfigPanel, ADeclinedPreviewShowsTheNoteAndAnAcceptedOneRuns)
{
	FakeSaver declining;
	host::ConfigPanel declined(declining);
	declined.Draw();
	const BRect screen = host::kPreviewFrame;
	int32 note = 0;
	for (int32 y = int32(screen.top); y <= int32(screen.bottom); y++) {
		for (int32 x = int32(screen.left); x <= int32(screen.right); x++) {
			const uint32 word = pixel(declined.Bitmap(), x, y);
			// Grey text on the black screen.
			ASSERT_EQ(word & 0xff, (word >> 8) & 0xff);
			note += word != 0;
		}
	}
	EXPECT_GT(note, 100);

	FakeSaver accepting(true);
	{
		host::ConfigPanel running(accepting);
		EXPECT_TRUE(running.PreviewRuns());
		running.TickPreview();
		running.TickPreview();
		EXPECT_EQ(pixel(running.Bitmap(), int32(screen.left), int32(screen.top)), 0xff0000u);
		// Drawing the panel again leaves the preview's picture as it is.
		running.Draw();
		EXPECT_EQ(pixel(running.Bitmap(), int32(screen.left), int32(screen.top)), 0xff0000u);
		EXPECT_EQ(pixel(running.Bitmap(), int32(screen.left) - 3, int32(screen.top)),
			pixel(declined.Bitmap(), int32(screen.left) - 3, int32(screen.top)));
	}
	EXPECT_EQ(accepting.log,
		(std::vector<std::string>{
			"StartConfig", "StartSaver preview", "Draw 0", "Draw 1", "StopConfig", "StopSaver"}));
}


TEST(HostConfigPanel, ThePreviewFollowsTheFrameRunnersTicksAndLoops)
{
	// Ticks far longer than the test runs keep every deadline in the future,
	// so each one is the one before plus the tick read after the frame.
	FakeSaver saver(true);
	saver.SetLoop(2, 1);
	saver.ticks = {1000000000, 3000000000, -5, 2000000000};
	host::ConfigPanel panel(saver);
	ASSERT_TRUE(panel.PreviewRuns());
	const host::Clock::time_point first = panel.PreviewDeadline();
	EXPECT_LE(first, host::Clock::now());
	std::vector<host::Clock::duration> steps;
	host::Clock::time_point last = first;
	for (int tick = 0; tick < 6; tick++) {
		panel.TickPreview();
		steps.push_back(panel.PreviewDeadline() - last);
		last = panel.PreviewDeadline();
	}
	// Two frames, one idle tick, and the loop again.
	EXPECT_EQ(std::vector<std::string>(saver.log.begin() + 2, saver.log.end()),
		(std::vector<std::string>{"Draw 0", "Draw 1", "Draw 0", "Draw 1"}));
	using std::chrono::seconds;
	// An idle tick keeps the last tick size; -5 counts as 0.
	EXPECT_EQ(steps,
		(std::vector<host::Clock::duration>{seconds(1000), seconds(3000), seconds(3000), seconds(0),
			seconds(2000), seconds(2000)}));
}


TEST(HostConfigPanel, PointerEventsGoToTheViewUnderThePressAndStayWithIt)
{
	FakeSaver saver;
	host::ConfigPanel panel(saver);
	const BPoint panelTopLeft = host::kPanelFrame.LeftTop();
	// Press inside the probe, drag out of it, release far away.
	panel.MouseDown(panelTopLeft + BPoint(25, 35));
	panel.MouseMoved(panelTopLeft + BPoint(30, 40));
	panel.MouseMoved(panelTopLeft + BPoint(300, 150));
	panel.MouseUp(BPoint(2, 3));
	panel.MouseMoved(panelTopLeft + BPoint(30, 40));
	EXPECT_EQ(saver.events,
		(std::vector<std::string>{
			"down 5,5", "moved in 10,10", "moved out 280,120", "up -28,-213"}));
	EXPECT_EQ(panel.FocusView(), saver.probe);
	EXPECT_TRUE(saver.probe->IsFocus());

	// A press beside every probe reaches no probe and keeps the focus.
	saver.events.clear();
	panel.MouseDown(panelTopLeft + BPoint(150, 150));
	panel.MouseUp(panelTopLeft + BPoint(150, 150));
	EXPECT_TRUE(saver.events.empty());
	EXPECT_EQ(panel.FocusView(), saver.probe);
	// Outside the window altogether, nothing.
	panel.MouseDown(BPoint(-5, 5000));
	EXPECT_TRUE(saver.events.empty());
}


TEST(HostConfigPanel, KeysGoToTheFocusViewAndTabMovesTheFocus)
{
	FakeSaver saver;
	host::ConfigPanel panel(saver);
	const char right[] = {B_RIGHT_ARROW};
	const char tab[] = {'\t'};
	// Without a focus view, keys go nowhere.
	panel.KeyDown(right, 1);
	EXPECT_TRUE(saver.events.empty());
	panel.KeyDown(tab, 1);
	EXPECT_EQ(panel.FocusView(), saver.probe);
	panel.KeyDown(right, 1);
	EXPECT_EQ(saver.events, (std::vector<std::string>{"probe key 29"}));
	panel.KeyDown(tab, 1);
	EXPECT_NE(panel.FocusView(), saver.probe);
	EXPECT_FALSE(saver.probe->IsFocus());
	panel.KeyDown(tab, 1);
	EXPECT_EQ(panel.FocusView(), saver.probe);

	// After Close, no event reaches the views any more.
	panel.Close();
	saver.events.clear();
	panel.KeyDown(right, 1);
	panel.MouseDown(host::kPanelFrame.LeftTop() + BPoint(25, 35));
	EXPECT_TRUE(saver.events.empty());
}


TEST(HostConfigPanel, TheScreenshotIsTheWindowsContent)
{
	FakeSaver saver;
	const std::string path
		= (std::filesystem::temp_directory_path() / ("config-" + std::to_string(getpid()) + ".png"))
			  .string();
	std::string error;
	ASSERT_TRUE(host::write_config_screenshot(saver, path, error)) << error;
	EXPECT_EQ(
		saver.log, (std::vector<std::string>{"StartConfig", "StartSaver preview", "StopConfig"}));
	test::PngImage image;
	ASSERT_TRUE(test::read_png(path, image, error)) << error;
	EXPECT_EQ(image.width, host::kConfigWindowWidth);
	EXPECT_EQ(image.height, host::kConfigWindowHeight);
	FakeSaver other;
	host::ConfigPanel panel(other);
	panel.Draw();
	for (int32 y = 0; y < image.height; y++) {
		for (int32 x = 0; x < image.width; x++)
			ASSERT_EQ(image.At(x, y), pixel(panel.Bitmap(), x, y)) << x << "," << y;
	}
	std::filesystem::remove(path);

	// A folder in the way: one line, no crash.
	EXPECT_FALSE(
		host::write_config_screenshot(saver, std::filesystem::temp_directory_path(), error));
	EXPECT_FALSE(error.empty());
}


namespace {

// A panel with text: a label and a slider, as the module's.
class TextSaver : public BScreenSaver
{
public:
	TextSaver() : BScreenSaver(nullptr, 0) {}

	void StartConfig(BView* view) override
	{
		label = new BStringView(kLabelFrame, "label", "Sharp text at any scale", kFollowLeftTop);
		view->AddChild(label);
		slider = new BSlider(kSliderFrame, "detail", "detail", nullptr, 1, 10);
		slider->SetValue(5);
		view->AddChild(slider);
	}

	static constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	static constexpr BRect kLabelFrame = BRect(20, 100, 250, 120);
	static constexpr BRect kSliderFrame = BRect(20, 50, 200, 100);

	BStringView* label = nullptr;
	BSlider* slider = nullptr;
};


// A frame of the panel view in window units.
BRect
in_window(BRect frame)
{
	return frame.OffsetByCopy(host::kPanelFrame.left, host::kPanelFrame.top);
}


// The rows of `bitmap` within columns and rows [left, right] x [top, bottom]
// from the first to the last that hold a pixel other than `background`.
int32
ink_rows(const BBitmap& bitmap, int32 left, int32 top, int32 right, int32 bottom, uint32 background)
{
	int32 first = -1;
	int32 last = -1;
	for (int32 y = top; y <= bottom; y++) {
		for (int32 x = left; x <= right; x++) {
			if (pixel(bitmap, x, y) != background) {
				first = first < 0 ? y : first;
				last = y;
				break;
			}
		}
	}
	return first < 0 ? 0 : last - first + 1;
}

} // namespace


TEST(HostConfigPanel, TheScaleIsTwoFrom192Dpi)
{
	EXPECT_EQ(host::config_window_scale(96), 1);
	EXPECT_EQ(host::config_window_scale(191.9), 1);
	EXPECT_EQ(host::config_window_scale(192), 2);
	EXPECT_EQ(host::config_window_scale(288), 2);
}


TEST(HostConfigPanel, AtTwiceTheScaleShapesCoverTwiceTheirPixelsAndTextIsDrawnAtTwiceItsSize)
{
	TextSaver plainSaver;
	TextSaver doubleSaver;
	host::ConfigPanel plain(plainSaver);
	host::ConfigPanel twice(doubleSaver, 2);
	ASSERT_EQ(BitmapPrivate::PixelWidth(twice.Bitmap()), 2 * host::kConfigWindowWidth);
	ASSERT_EQ(BitmapPrivate::PixelHeight(twice.Bitmap()), 2 * host::kConfigWindowHeight);
	// The layout stays in units.
	EXPECT_EQ(doubleSaver.label->Frame(), TextSaver::kLabelFrame);
	EXPECT_EQ(twice.PanelView()->Bounds(), plain.PanelView()->Bounds());

	// Outside the views with text, every pixel is a square of four: the
	// monitor, the boxes and the lamp land at exactly twice their place.
	const BRect texts[] = {
		in_window(TextSaver::kLabelFrame), in_window(TextSaver::kSliderFrame), host::kPreviewFrame};
	for (int32 y = 0; y < host::kConfigWindowHeight; y++) {
		for (int32 x = 0; x < host::kConfigWindowWidth; x++) {
			if (std::any_of(std::begin(texts), std::end(texts),
					[&](BRect frame) { return frame.Contains(BPoint(x, y)); }))
				continue;
			const uint32 word = pixel(plain.Bitmap(), x, y);
			for (int32 dy = 0; dy < 2; dy++) {
				for (int32 dx = 0; dx < 2; dx++)
					ASSERT_EQ(pixel(twice.Bitmap(), 2 * x + dx, 2 * y + dy), word) << x << "," << y;
			}
		}
	}

	// The label's text is twice as high, and not an enlarged copy: its edges
	// are drawn at the window's own pixels.
	const BRect label = in_window(TextSaver::kLabelFrame);
	const uint32 background = pixel_word(host::kConfigWindowColor);
	const int32 plainRows = ink_rows(plain.Bitmap(), int32(label.left), int32(label.top),
		int32(label.right), int32(label.bottom), background);
	const int32 doubleRows = ink_rows(twice.Bitmap(), int32(2 * label.left), int32(2 * label.top),
		int32(2 * label.right + 1), int32(2 * label.bottom + 1), background);
	EXPECT_GE(plainRows, 8);
	EXPECT_GE(doubleRows, 2 * plainRows - 2);
	EXPECT_LE(doubleRows, 2 * plainRows + 2);
	int32 unlikeTheCopy = 0;
	for (int32 y = int32(label.top); y <= int32(label.bottom); y++) {
		for (int32 x = int32(label.left); x <= int32(label.right); x++) {
			const uint32 word = pixel(plain.Bitmap(), x, y);
			for (int32 dy = 0; dy < 2; dy++) {
				for (int32 dx = 0; dx < 2; dx++)
					unlikeTheCopy += pixel(twice.Bitmap(), 2 * x + dx, 2 * y + dy) != word;
			}
		}
	}
	EXPECT_GT(unlikeTheCopy, 50);
}


TEST(HostConfigPanel, AtTwiceTheScaleAPressAndADragMoveTheSliderAsAtOnce)
{
	TextSaver plainSaver;
	TextSaver doubleSaver;
	host::ConfigPanel plain(plainSaver);
	host::ConfigPanel twice(doubleSaver, 2);
	const BRect thumb = plainSaver.slider->ThumbFrame();
	const BPoint origin = in_window(TextSaver::kSliderFrame).LeftTop();
	const float y = origin.y + std::floor((thumb.top + thumb.bottom) / 2);
	// Each window pixel of the unit's square is that unit.
	std::vector<int32> values;
	for (const float x : {30.0f, 61.0f, 120.0f, 170.0f}) {
		const BPoint press(origin.x + x, y);
		const BPoint drag(origin.x + x / 2, y);
		plain.MouseDown(press);
		twice.MouseDown(BPoint(2 * press.x + 1, 2 * press.y));
		EXPECT_EQ(doubleSaver.slider->Value(), plainSaver.slider->Value()) << x;
		values.push_back(plainSaver.slider->Value());
		plain.MouseMoved(drag);
		twice.MouseMoved(BPoint(2 * drag.x, 2 * drag.y + 1));
		EXPECT_EQ(doubleSaver.slider->Value(), plainSaver.slider->Value()) << x;
		plain.MouseUp(drag);
		twice.MouseUp(BPoint(2 * drag.x + 1, 2 * drag.y + 1));
		EXPECT_EQ(doubleSaver.slider->Value(), plainSaver.slider->Value()) << x;
	}
	// The presses went to different values.
	std::sort(values.begin(), values.end());
	EXPECT_EQ(std::unique(values.begin(), values.end()), values.end());
}


namespace {

// The panel's note under it, or null.
const BStringView*
note_view(const host::ConfigPanel& panel)
{
	const BView* root = panel.PanelView()->Parent();
	for (int32 i = 0; i < root->CountChildren(); i++) {
		if (auto* note = dynamic_cast<const BStringView*>(root->ChildAt(i)))
			return note;
	}
	return nullptr;
}

} // namespace


TEST(HostConfigPanel, ANoteIsALineUnderThePanelInAHigherWindow)
{
	const std::string text = "Settings file not read (line 3). A change keeps it as settings.bak.";
	FakeSaver plainSaver;
	FakeSaver notedSaver;
	FakeSaver doubleSaver;
	host::ConfigPanel plain(plainSaver);
	host::ConfigPanel noted(notedSaver, 1, text);
	host::ConfigPanel twice(doubleSaver, 2, text);
	EXPECT_EQ(note_view(plain), nullptr);
	const BStringView* note = note_view(noted);
	ASSERT_NE(note, nullptr);
	EXPECT_EQ(note->Text(), text);
	EXPECT_EQ(note->Frame(), host::kNoteFrame);
	ASSERT_EQ(BitmapPrivate::PixelHeight(noted.Bitmap()), host::config_window_height(true));
	ASSERT_EQ(BitmapPrivate::PixelHeight(twice.Bitmap()), 2 * host::config_window_height(true));
	EXPECT_GT(host::kNoteFrame.top, host::kPanelFrame.bottom + 3);
	EXPECT_LT(host::kNoteFrame.bottom, host::config_window_height(true));

	// Above the note, the window as it is without one; in the note, text.
	for (int32 y = 0; y < int32(host::kNoteFrame.top); y++) {
		for (int32 x = 0; x < host::kConfigWindowWidth; x++)
			ASSERT_EQ(pixel(noted.Bitmap(), x, y), pixel(plain.Bitmap(), x, y)) << x << "," << y;
	}
	const uint32 background = pixel_word(host::kConfigWindowColor);
	const BRect frame = host::kNoteFrame;
	const int32 rows = ink_rows(noted.Bitmap(), int32(frame.left), int32(frame.top),
		int32(frame.right), int32(frame.bottom), background);
	EXPECT_GE(rows, 7);
	// At twice the scale, twice as high.
	const int32 doubleRows = ink_rows(twice.Bitmap(), int32(2 * frame.left), int32(2 * frame.top),
		int32(2 * frame.right + 1), int32(2 * frame.bottom + 1), background);
	EXPECT_GE(doubleRows, 2 * rows - 2);
	EXPECT_LE(doubleRows, 2 * rows + 2);

	// A note wider than the window is cut short, at a character's end.
	FakeSaver longSaver;
	host::ConfigPanel cut(longSaver, 1, std::string(200, 'w') + "\xc3\xa9");
	const std::string shown = note_view(cut)->Text();
	EXPECT_TRUE(shown.ends_with("w\u2026")) << shown;
	EXPECT_LE(note_view(cut)->StringWidth(shown.c_str()), host::kNoteFrame.Width() + 1);
}
