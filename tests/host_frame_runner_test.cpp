// The frame runner with a saver and a target of the test's own: the order of
// the hooks, frame numbers, ticks, loops and resizes.
#include <gtest/gtest.h>

#include "host/common/FrameRunner.h"
#include "host/common/FrameTarget.h"
#include "host/headless/HeadlessTarget.h"
#include "host/posix/FileDescriptor.h"
#include "host/posix/StopSignal.h"

#include <Bitmap.h>
#include <ScreenSaver.h>
#include <View.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>


using BPrivate::BitmapPrivate;

using namespace std::chrono_literals;


namespace {

// Records every hook as a line, and draws a frame of the view's size.
class RecordingSaver : public BScreenSaver
{
public:
	explicit RecordingSaver(std::vector<std::string>& log) : BScreenSaver(nullptr, 1), fLog(log) {}

	~RecordingSaver() override { fLog.push_back("destroyed"); }

	status_t InitCheck() override
	{
		fLog.push_back("init");
		return initStatus;
	}

	status_t StartSaver(BView* view, bool preview) override
	{
		fLog.push_back("start " + size_of(view) + (preview ? " preview" : "") + " tick "
			+ std::to_string(TickSize()));
		if (viewColor)
			view->SetViewColor(*viewColor);
		return startStatus;
	}

	void StopSaver() override { fLog.push_back("stop"); }

	void Draw(BView* view, int32 frame) override
	{
		fLog.push_back("draw " + std::to_string(frame) + " " + size_of(view));
		frames.push_back(frame);
		if (onDraw)
			onDraw(*this, frame);
		if (viewColor)
			view->SetViewColor(*viewColor);
		const BRect bounds = view->Bounds();
		BBitmap bitmap(bounds, B_RGB32);
		if (changed)
			view->DrawBitmap(&bitmap, *changed, *changed);
		else
			view->DrawBitmap(&bitmap, BPoint(0, 0));
	}

	static std::string size_of(BView* view)
	{
		const BRect bounds = view->Bounds();
		return std::to_string(int(bounds.Width()) + 1) + "x"
			+ std::to_string(int(bounds.Height()) + 1);
	}

	status_t initStatus = B_OK;
	status_t startStatus = B_OK;
	std::vector<int32> frames;
	std::function<void(RecordingSaver&, int32)> onDraw;
	// Draws only this part of each frame, as a saver that knows what changed.
	std::optional<BRect> changed;
	// The view colour, set in StartSaver and in every Draw.
	std::optional<rgb_color> viewColor;

private:
	std::vector<std::string>& fLog;
};


// A target that never waits: it records what it was given and plays a
// script of size changes and a quit.
class ScriptedTarget : public host::FrameTarget
{
public:
	int Width() const override { return width; }
	int Height() const override { return height; }

	void SetViewColor(rgb_color color) override { viewColors.push_back({presented.size(), color}); }

	void Present(const BBitmap& bitmap, BPoint where) override
	{
		// The tick's frame comes first, at the corner; with -fps, the box of
		// the figures follows it.
		if (presented.size() == (presentedAtWait.empty() ? 0 : presentedAtWait.back())) {
			EXPECT_EQ(where, BPoint(0, 0));
		}
		presented.push_back(
			{BitmapPrivate::PixelWidth(bitmap), BitmapPrivate::PixelHeight(bitmap)});
		places.push_back(where);
	}

	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override
	{
		parts.push_back({presented.size(), part});
		Present(bitmap, where);
	}

	host::WaitResult WaitForTick(host::Clock::time_point deadline, int, std::string& error) override
	{
		deadlines.push_back(deadline);
		presentedAtWait.push_back(presented.size());
		ticks++;
		if (onTick)
			onTick(*this, ticks);
		if (quitAtTick == ticks)
			return host::WaitResult::kQuit;
		if (failAtTick == ticks) {
			error = "the display went away";
			return host::WaitResult::kError;
		}
		return size_t(ticks) <= script.size() ? script[size_t(ticks - 1)] : host::WaitResult::kTick;
	}

	bool FinishRun(std::string& error) override
	{
		finished++;
		error = finishFailure;
		return finishFailure.empty();
	}

	int width = 64;
	int height = 48;
	int ticks = 0;
	int quitAtTick = -1;
	int failAtTick = -1;
	int finished = 0;
	// What FinishRun reports: a failure of the last frame's output.
	std::string finishFailure;
	std::function<void(ScriptedTarget&, int)> onTick;
	// What the waits return, from the first; kTick after the last.
	std::vector<host::WaitResult> script;
	std::vector<host::FrameSize> presented;
	std::vector<BPoint> places;
	// Each PresentPart: how many Presents came before it, and its part.
	std::vector<std::pair<size_t, BRect>> parts;
	// Each SetViewColor: how many Presents came before it, and its colour.
	std::vector<std::pair<size_t, rgb_color>> viewColors;
	std::vector<host::Clock::time_point> deadlines;
	// How many frames had been presented when each wait began.
	std::vector<size_t> presentedAtWait;
};


host::RunOptions
frames(int64 count)
{
	host::RunOptions options;
	options.frames = count;
	return options;
}

} // namespace


TEST(HostFrameRunner, DrawsNumberedFramesBetweenStartAndStop)
{
	std::vector<std::string> log;
	auto saver = std::make_unique<RecordingSaver>(log);
	ScriptedTarget target;
	std::string error;
	EXPECT_EQ(host::run_saver(*saver, target, frames(3), error), host::RunStatus::kFinished);
	saver.reset();
	EXPECT_EQ(log,
		(std::vector<std::string>{"init", "start 64x48 tick 50000", "draw 0 64x48", "draw 1 64x48",
			"draw 2 64x48", "stop", "destroyed"}));
	EXPECT_EQ(target.presented.size(), 3u);
	EXPECT_EQ(target.presented[0], (host::FrameSize{64, 48}));
	// No wait after the last frame.
	EXPECT_EQ(target.ticks, 2);
}


TEST(HostFrameRunner, DelayIsSetBeforeStart)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	host::RunOptions options = frames(1);
	options.delay = 1234;
	std::string error;
	host::run_saver(saver, target, options, error);
	EXPECT_EQ(log[1], "start 64x48 tick 1234");
	EXPECT_EQ(saver.TickSize(), 1234);
}


TEST(HostFrameRunner, FailedInitCheckOrStartSaverDrawsNothing)
{
	for (const bool initFails : {true, false}) {
		std::vector<std::string> log;
		RecordingSaver saver(log);
		(initFails ? saver.initStatus : saver.startStatus) = initFails ? B_NO_MEMORY : B_ERROR;
		ScriptedTarget target;
		std::string error;
		const host::RunStatus status = host::run_saver(saver, target, frames(5), error);
		EXPECT_EQ(status, initFails ? host::RunStatus::kInitFailed : host::RunStatus::kStartFailed);
		EXPECT_EQ(host::exit_status(status), 1);
		// The status by its platform name.
		EXPECT_EQ(error,
			initFails ? "the saver could not be set up (InitCheck returned B_NO_MEMORY)"
					  : "the saver declined to run (StartSaver returned B_ERROR)");
		// No StopSaver for a saver that did not start.
		const std::vector<std::string> expected = initFails
			? std::vector<std::string>{"init"}
			: std::vector<std::string>{"init", "start 64x48 tick 50000"};
		EXPECT_EQ(log, expected);
		EXPECT_TRUE(target.presented.empty());
	}
}


TEST(HostFrameRunner, QuitAndErrorStopTheSaver)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	target.quitAtTick = 4;
	std::string error;
	EXPECT_EQ(host::run_saver(saver, target, {}, error), host::RunStatus::kQuit);
	EXPECT_EQ(saver.frames, (std::vector<int32>{0, 1, 2, 3}));
	EXPECT_EQ(log.back(), "stop");

	std::vector<std::string> log2;
	RecordingSaver saver2(log2);
	ScriptedTarget target2;
	target2.failAtTick = 2;
	EXPECT_EQ(host::run_saver(saver2, target2, {}, error), host::RunStatus::kError);
	EXPECT_EQ(error, "the display went away");
	EXPECT_EQ(log2.back(), "stop");
	EXPECT_EQ(host::exit_status(host::RunStatus::kError), 1);
	EXPECT_EQ(host::exit_status(host::RunStatus::kQuit), 0);
}


TEST(HostFrameRunner, AFailureOfTheLastFrameEndsTheRunAsAnError)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	target.finishFailure = "cannot show the last frame";
	std::string error;
	EXPECT_EQ(host::run_saver(saver, target, frames(2), error), host::RunStatus::kError);
	EXPECT_EQ(error, "cannot show the last frame");
	EXPECT_EQ(target.finished, 1);
	EXPECT_EQ(log.back(), "stop");

	// A run that the target ends is not asked about its last frame.
	ScriptedTarget quitting;
	quitting.quitAtTick = 1;
	quitting.finishFailure = "not asked";
	EXPECT_EQ(host::run_saver(saver, quitting, {}, error), host::RunStatus::kQuit);
	EXPECT_EQ(quitting.finished, 0);
}


TEST(HostFrameRunner, TheTargetHasTheViewColourBeforeEveryFrame)
{
	const rgb_color red = {255, 0, 0, 255};
	const rgb_color blue = {0, 0, 255, 255};
	std::vector<std::string> log;
	RecordingSaver saver(log);
	saver.viewColor = red;
	// Set again while frame 1 is drawn: the target has it before frame 2.
	saver.onDraw = [blue](RecordingSaver& s, int32 frame) {
		if (frame == 1)
			s.viewColor = blue;
	};
	ScriptedTarget target;
	std::string error;
	EXPECT_EQ(host::run_saver(saver, target, frames(3), error), host::RunStatus::kFinished);
	EXPECT_EQ(target.viewColors,
		(std::vector<std::pair<size_t, rgb_color>>{{0, red}, {1, red}, {2, blue}}));
}


TEST(HostFrameRunner, TickIsReadAgainAfterEveryFrameAndNegativeCountsAsZero)
{
	// Ticks far longer than the test runs keep every deadline in the future,
	// so each one is exactly the previous one plus the tick read after the
	// frame.
	std::vector<std::string> log;
	RecordingSaver saver(log);
	const bigtime_t ticks[] = {1000000000, 3000000000, -5, 0, 2000000000, 0};
	saver.onDraw = [&](RecordingSaver& s, int32 frame) { s.SetTickSize(ticks[frame]); };
	ScriptedTarget target;
	std::string error;
	host::run_saver(saver, target, frames(6), error);
	ASSERT_EQ(target.deadlines.size(), 5u);
	const auto d = target.deadlines;
	EXPECT_EQ(d[1] - d[0], std::chrono::microseconds(3000000000));
	// -5 counts as 0: the same deadline again, not one 5 us earlier.
	EXPECT_EQ(d[2] - d[1], host::Clock::duration::zero());
	EXPECT_EQ(d[3] - d[2], host::Clock::duration::zero());
	EXPECT_EQ(d[4] - d[3], std::chrono::microseconds(2000000000));
	EXPECT_GT(d[0], host::Clock::now() + 900s);
}


TEST(HostFrameRunner, LoopCountsGiveIdleTicksThenFrameZeroAgain)
{
	const struct
	{
		int32 on;
		int32 off;
		std::vector<int32> frames;
		int ticks;
	} cases[] = {
		// 3 frames, 2 idle ticks, again: 3 + 2 + 3 + 2 + 1 frames in 10 ticks.
		{3, 2, {0, 1, 2, 0, 1, 2, 0}, 10},
		{2, 0, {0, 1, 0, 1, 0, 1, 0}, 6},
		{0, 5, {0, 1, 2, 3, 4, 5, 6}, 6},
	};
	for (const auto& c : cases) {
		std::vector<std::string> log;
		RecordingSaver saver(log);
		saver.SetLoop(c.on, c.off);
		ScriptedTarget target;
		std::string error;
		host::run_saver(saver, target, frames(7), error);
		EXPECT_EQ(saver.frames, c.frames) << c.on << "/" << c.off;
		EXPECT_EQ(target.ticks, c.ticks) << c.on << "/" << c.off;
		EXPECT_EQ(target.presented.size(), 7u);
	}
}


TEST(HostFrameRunner, ResizeRestartsAtFrameZeroWithoutASecondStart)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	target.onTick = [](ScriptedTarget& t, int tick) {
		if (tick == 2) {
			t.width = 100;
			t.height = 30;
		}
	};
	std::string error;
	host::run_saver(saver, target, frames(5), error);
	EXPECT_EQ(log,
		(std::vector<std::string>{"init", "start 64x48 tick 50000", "draw 0 64x48", "draw 1 64x48",
			"draw 0 100x30", "draw 1 100x30", "draw 2 100x30", "stop"}));
	EXPECT_EQ(target.presented[2], (host::FrameSize{100, 30}));
}


TEST(HostFrameRunner, ResizeDuringTheIdleTicksStartsTheLoopAgain)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	saver.SetLoop(2, 3);
	ScriptedTarget target;
	target.onTick = [](ScriptedTarget& t, int tick) {
		if (tick == 3)
			t.width = 10;
	};
	std::string error;
	host::run_saver(saver, target, frames(4), error);
	// Frames 0 and 1, one idle tick, then the resize: frame 0 at once.
	EXPECT_EQ(saver.frames, (std::vector<int32>{0, 1, 0, 1}));
	EXPECT_EQ(target.ticks, 4);
}


TEST(HostFrameRunner, AHiddenTargetGetsNoFramesAndOneAtOnceWhenShown)
{
	// Ticks far longer than the test runs: a frame before its deadline was
	// drawn at once.
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	host::RunOptions options = frames(5);
	options.delay = 1000000000;
	// Two ticks, then hidden for many waits (each one an event that left it
	// hidden), then shown.
	using host::WaitResult;
	target.script = {WaitResult::kTick, WaitResult::kTick};
	target.script.insert(target.script.end(), 20, WaitResult::kHidden);
	target.script.push_back(WaitResult::kDrawNow);
	std::string error;
	EXPECT_EQ(host::run_saver(saver, target, options, error), host::RunStatus::kFinished);

	// The run goes on where it was: hidden time has no frame numbers.
	EXPECT_EQ(saver.frames, (std::vector<int32>{0, 1, 2, 3, 4}));
	ASSERT_EQ(target.ticks, 24);
	const auto& d = target.deadlines;
	for (int wait = 3; wait < 23; wait++) {
		// No frame and no deadline while hidden: the target blocks.
		EXPECT_EQ(target.presentedAtWait[size_t(wait)], 3u) << wait;
		EXPECT_EQ(d[size_t(wait)], host::Clock::time_point::max()) << wait;
	}
	// Shown: frame 3 at once, and the ticks go on from it, not from the
	// deadline before the target was hidden.
	EXPECT_EQ(target.presentedAtWait[23], 4u);
	EXPECT_LT(d[23], d[2]);
	EXPECT_GT(d[23], host::Clock::now() + 900s);
}


TEST(HostFrameRunner, ANewSizeIsDrawnAtOnceWithALongDelay)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	host::RunOptions options = frames(4);
	options.delay = 1000000000;
	target.onTick = [](ScriptedTarget& t, int tick) {
		if (tick == 2)
			t.width = 100;
	};
	target.script = {host::WaitResult::kTick, host::WaitResult::kDrawNow};
	std::string error;
	host::run_saver(saver, target, options, error);
	EXPECT_EQ(log,
		(std::vector<std::string>{"init", "start 64x48 tick 1000000000", "draw 0 64x48",
			"draw 1 64x48", "draw 0 100x48", "draw 1 100x48", "stop"}));
	// Frame 0 of the new size came before the deadline that the wait was
	// given, and the next tick is one tick after it.
	const auto& d = target.deadlines;
	ASSERT_EQ(d.size(), 3u);
	EXPECT_LT(d[2], d[1]);
	EXPECT_GE(d[2] - d[0], host::Clock::duration::zero());
}


TEST(HostFrameRunner, ManyFramesWithSizeChangesEveryHundred)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	int restarts = 0;
	target.onTick = [&](ScriptedTarget& t, int tick) {
		if (tick % 100 == 0) {
			t.width = 16 + (tick / 100) % 7;
			t.height = 9 + (tick / 100) % 5;
			restarts++;
		}
	};
	std::string error;
	EXPECT_EQ(host::run_saver(saver, target, frames(2000), error), host::RunStatus::kFinished);
	ASSERT_EQ(saver.frames.size(), 2000u);
	for (size_t i = 0; i < saver.frames.size(); i++)
		ASSERT_EQ(saver.frames[i], int32(i % 100)) << i;
	EXPECT_EQ(restarts, 19);
	EXPECT_EQ(std::count(log.begin(), log.end(), "stop"), 1);
	EXPECT_EQ(target.presented.back(), (host::FrameSize{16 + 19 % 7, 9 + 19 % 5}));
}


TEST(HostFrameRunner, FrameRateOverlayPresentsItsBoxOverTheFrameInTheBottomLeftCorner)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	ScriptedTarget target;
	host::RunOptions options = frames(2);
	options.fps = true;
	std::string error;
	host::run_saver(saver, target, options, error);
	// Each frame as the saver drew it, then the box, both before the wait.
	ASSERT_EQ(target.presented.size(), 4u);
	ASSERT_EQ(target.presentedAtWait.size(), 1u);
	EXPECT_EQ(target.presentedAtWait[0], 2u);
	for (size_t frame : {0u, 2u}) {
		EXPECT_EQ(target.presented[frame], (host::FrameSize{64, 48}));
		const host::FrameSize box = target.presented[frame + 1];
		EXPECT_LT(box.height, 48);
		EXPECT_EQ(target.places[frame + 1], BPoint(0, float(48 - box.height)));
	}
}


TEST(HostFrameRunner, APartReachesTheTargetWithWhereTheLastBoxWasAndTheNextIsNot)
{
	std::vector<std::string> log;
	RecordingSaver saver(log);
	saver.changed = BRect(50, 5, 59.5f, 10);
	// In whole pixels of the frame.
	const BRect changed(50, 5, 59, 10);
	ScriptedTarget target;
	// Taller from the third frame on: the box goes lower.
	target.onTick = [](ScriptedTarget& t, int tick) {
		if (tick == 2)
			t.height = 60;
	};
	host::RunOptions options = frames(3);
	options.fps = true;
	std::string error;
	host::run_saver(saver, target, options, error);
	// Each frame as its part, then the box whole.
	ASSERT_EQ(target.presented.size(), 6u);
	ASSERT_EQ(target.parts.size(), 3u);
	EXPECT_EQ(target.parts[0], std::make_pair(size_t(0), changed));
	EXPECT_EQ(target.presented[0], (host::FrameSize{64, 48}));
	EXPECT_LT(target.presented[1].height, 48);
	// Over a box of the same place and size: only the saver's part.
	EXPECT_EQ(target.places[3], target.places[1]);
	EXPECT_EQ(target.parts[1], std::make_pair(size_t(2), changed));
	// And where the last box was, within the frame, for the lower one.
	const BPoint last = target.places[3];
	const host::FrameSize box = target.presented[3];
	ASSERT_EQ(target.places[5], BPoint(0, float(60 - box.height)));
	const BRect under(
		0, last.y, float(std::min(box.width, 64) - 1), last.y + float(box.height - 1));
	EXPECT_EQ(target.parts[2].first, 4u);
	EXPECT_EQ(target.parts[2].second,
		BRect(0, changed.top, std::max(changed.right, under.right), under.bottom));
}


TEST(HostFrameRunner, StopSignalEndsARunThatHasNoEnd)
{
	host::StopSignal stop;
	ASSERT_GE(stop.Fd(), 0);
	EXPECT_FALSE(stop.Requested());
	std::vector<std::string> log;
	RecordingSaver saver(log);
	saver.onDraw = [&stop](RecordingSaver&, int32 frame) {
		if (frame != 5)
			return;
		kill(getpid(), SIGTERM);
		// StopSignal's thread takes it: wait until the stop shows (a guard
		// only).
		pollfd entry = {stop.Fd(), POLLIN, 0};
		poll(&entry, 1, 10000);
	};
	host::HeadlessTarget target({8, 8});
	host::RunOptions options;
	options.stopFd = stop.Fd();
	std::string error;
	EXPECT_EQ(host::run_saver(saver, target, options, error), host::RunStatus::kQuit);
	EXPECT_EQ(saver.frames.size(), 6u);
	EXPECT_EQ(log.back(), "stop");
	EXPECT_TRUE(stop.Requested());
	// The destructor takes the served signal, so the test goes on.
}


TEST(HostFrameRunner, AStopDescriptorStopsWhenReadableHungUpOrNotOpen)
{
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	EXPECT_FALSE(host::fd_readable(-1));
	EXPECT_FALSE(host::fd_readable(ends[0]));
	ASSERT_EQ(write(ends[1], "x", 1), 1);
	EXPECT_TRUE(host::fd_readable(ends[0]));
	char byte;
	ASSERT_EQ(read(ends[0], &byte, 1), 1);
	// Nothing can come through it any more: a wait on it must not go on.
	close(ends[1]);
	EXPECT_TRUE(host::fd_readable(ends[0]));
	close(ends[0]);
	EXPECT_TRUE(host::fd_readable(ends[0]));
}


TEST(HostFrameRunner, AFrameWithoutPixelsEndsTheRunAsAnErrorThatSaysWhatItNeeded)
{
	for (const bool fps : {false, true}) {
		SCOPED_TRACE(fps ? "with the frame rate" : "plain");
		std::vector<std::string> log;
		RecordingSaver saver(log);
		// Wider than a bitmap can be: its bitmap gets no pixels, as when
		// the memory has run out.
		ScriptedTarget target;
		target.width = 40000;
		target.height = 30;
		host::RunOptions options = frames(3);
		options.fps = fps;
		std::string error;
		EXPECT_EQ(host::run_saver(saver, target, options, error), host::RunStatus::kError);
		EXPECT_EQ(error, "frame of 40000x30 needs 5 MiB: out of memory");
		// Nothing reached the target; the saver was stopped after its first
		// frame.
		EXPECT_TRUE(target.presented.empty());
		EXPECT_EQ(log,
			(std::vector<std::string>{
				"init", "start 40000x30 tick 50000", "draw 0 40000x30", "stop"}));
	}
}
