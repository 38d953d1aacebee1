// The saver's run in the page without a browser: the canvas's pixels and the
// part the page puts, and the saver started, stopped and restarted as the
// host does it.
#include <gtest/gtest.h>

#include "host/web/PageCanvas.h"
#include "host/web/PageSaver.h"

#include <Bitmap.h>
#include <ScreenSaver.h>
#include <View.h>

#include <cstring>
#include <string>
#include <vector>


using host::PageCanvas;
using host::PageSaver;


namespace {

// The canvas's pixel at (x, y) as its bytes red, green, blue, alpha.
std::vector<uint8>
canvas_pixel(const PageCanvas& canvas, int32 x, int32 y)
{
	const uint8* pixel = canvas.Pixels() + (size_t(y) * canvas.Width() + x) * 4;
	return {pixel[0], pixel[1], pixel[2], pixel[3]};
}


// Every Draw as "FRAME WIDTHxHEIGHT"; its frame a bitmap of the view's size in
// one colour, handed over whole.
struct SaverLog
{
	std::vector<std::string> lines;
	status_t initStatus = B_OK;
	status_t startStatus = B_OK;
	int8 detail = 0;
};

SaverLog sLog;


class LoggingSaver : public BScreenSaver
{
public:
	LoggingSaver(BMessage* settings, image_id id) : BScreenSaver(settings, id)
	{
		if (settings->FindInt8("detail", &sLog.detail) != B_OK)
			sLog.detail = 0;
	}

	~LoggingSaver() override { sLog.lines.push_back("deleted"); }

	status_t InitCheck() override { return sLog.initStatus; }
	status_t StartSaver(BView*, bool preview) override
	{
		sLog.lines.push_back(preview ? "start preview" : "start");
		return sLog.startStatus;
	}
	void StopSaver() override { sLog.lines.push_back("stop"); }

	void Draw(BView* view, int32 frame) override
	{
		const BRect bounds = view->Bounds();
		sLog.lines.push_back(std::to_string(frame) + " " + std::to_string(int(bounds.right) + 1)
			+ "x" + std::to_string(int(bounds.bottom) + 1));
		BBitmap bitmap(bounds, B_RGB32);
		std::fill_n(static_cast<uint32*>(bitmap.Bits()), bitmap.BitsLength() / 4, 0x102030);
		view->DrawBitmap(&bitmap, BPoint(0, 0));
	}
};


BScreenSaver*
make_logging_saver(BMessage* settings, image_id id)
{
	return new LoggingSaver(settings, id);
}


BScreenSaver*
make_no_saver(BMessage*, image_id)
{
	return nullptr;
}

} // namespace


TEST(HostWebPage, CanvasHoldsWhatWasPresentedAsOpaqueRgbaAndTheChangedPart)
{
	PageCanvas canvas;
	ASSERT_TRUE(canvas.Resize(4, 3));
	EXPECT_EQ(canvas_pixel(canvas, 3, 2), (std::vector<uint8>{0, 0, 0, 255}));
	const PageCanvas::Part whole = canvas.TakeChanged();
	EXPECT_EQ(std::vector<int32>({whole.left, whole.top, whole.width, whole.height}),
		(std::vector<int32>{0, 0, 4, 3}));

	// A 2x2 bitmap whose second row is the part, at (1, 1), then one that
	// reaches past the canvas's corner.
	BBitmap bitmap(BRect(0, 0, 1, 1), B_RGB32);
	const uint32 words[] = {0x000000, 0x000000, 0x112233, 0x445566};
	std::memcpy(bitmap.Bits(), words, sizeof(words));
	canvas.PresentPart(bitmap, BPoint(1, 1), BRect(0, 1, 1, 1));
	EXPECT_EQ(canvas_pixel(canvas, 1, 2), (std::vector<uint8>{0x11, 0x22, 0x33, 255}));
	EXPECT_EQ(canvas_pixel(canvas, 2, 2), (std::vector<uint8>{0x44, 0x55, 0x66, 255}));
	EXPECT_EQ(canvas_pixel(canvas, 1, 1), (std::vector<uint8>{0, 0, 0, 255}));
	canvas.Present(bitmap, BPoint(3, 1));
	EXPECT_EQ(canvas_pixel(canvas, 3, 2), (std::vector<uint8>{0x11, 0x22, 0x33, 255}));

	const PageCanvas::Part part = canvas.TakeChanged();
	EXPECT_EQ(std::vector<int32>({part.left, part.top, part.width, part.height}),
		(std::vector<int32>{1, 1, 3, 2}));
	EXPECT_EQ(canvas.TakeChanged().width, 0);
}


TEST(HostWebPage, NewSizeGoesOnAtFrameZeroAndANewStartStopsTheSaverFirst)
{
	sLog = {};
	PageSaver page(make_logging_saver);
	std::string error;
	ASSERT_TRUE(page.Resize(4, 3, error));
	ASSERT_TRUE(page.Start(std::nullopt, error)) << error;
	EXPECT_EQ(sLog.detail, 0);
	EXPECT_TRUE(page.Tick());
	EXPECT_TRUE(page.Tick());
	ASSERT_TRUE(page.Resize(5, 2, error));
	EXPECT_EQ(page.MillisecondsToTick(), 0);
	EXPECT_TRUE(page.Tick());
	EXPECT_EQ(canvas_pixel(page.Canvas(), 4, 1), (std::vector<uint8>{0x10, 0x20, 0x30, 255}));
	ASSERT_TRUE(page.Start(int8(7), error));
	EXPECT_EQ(sLog.detail, 7);
	EXPECT_TRUE(page.Tick());
	EXPECT_EQ(sLog.lines,
		(std::vector<std::string>{
			"start", "0 4x3", "1 4x3", "0 5x2", "stop", "deleted", "start", "0 5x2"}));
}


TEST(HostWebPage, SaverThatWillNotRunIsOneLineAndDrawsNothing)
{
	struct Case
	{
		const char* name;
		host::PageSaverFactory factory;
		status_t initStatus;
		status_t startStatus;
		const char* error;
	};
	const Case cases[] = {
		{"no saver", make_no_saver, B_OK, B_OK, "the module made no saver"},
		{"InitCheck", make_logging_saver, B_ERROR, B_OK,
			"the saver could not be set up (InitCheck returned B_ERROR)"},
		{"StartSaver", make_logging_saver, B_OK, B_ERROR,
			"the saver declined to run (StartSaver returned B_ERROR)"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		sLog = {};
		sLog.initStatus = c.initStatus;
		sLog.startStatus = c.startStatus;
		PageSaver page(c.factory);
		std::string error;
		ASSERT_TRUE(page.Resize(4, 3, error));
		EXPECT_FALSE(page.Start(std::nullopt, error));
		EXPECT_EQ(error, c.error);
		EXPECT_FALSE(page.Tick());
	}
}
