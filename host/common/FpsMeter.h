// The figures that -fps shows, frames per second and the share of the tick
// spent drawing, and their drawing over the frames.
#ifndef HOST_COMMON_FPS_METER_H
#define HOST_COMMON_FPS_METER_H

#include "host/common/FrameTarget.h"

#include <Bitmap.h>
#include <Font.h>
#include <SupportDefs.h>
#include <View.h>

#include <memory>


namespace host {

// Both figures are taken over periods of about a second; until the first
// period is over, over the frames so far.
class FpsMeter
{
public:
	explicit FpsMeter(Clock::time_point start) : fStart(start) {}

	// A frame that took `busy` to draw, at `now`, in a tick of `tick`. A
	// frame drawn back to back with the next (a tick of 0, or a frame longer
	// than its tick) spends all its time drawing.
	void FrameDrawn(Clock::time_point now, Clock::duration busy, Clock::duration tick);

	double Fps() const { return fFps; }
	// In percent, 0 to 100.
	double Load() const { return fLoad; }

private:
	Clock::time_point fStart;
	int64 fFrames = 0;
	Clock::duration fBusy = Clock::duration::zero();
	Clock::duration fTicks = Clock::duration::zero();
	double fFps = 0;
	double fLoad = 0;
};


// The figures that -fps shows over the saver's frames, in the bottom-left
// corner as XScreenSaver hacks show them ("FPS: N.N" and, under it,
// "Load: N.N%"), on a dark plate that keeps them readable. The text is 12
// pixels high at 96 DPI, in proportion at other DPIs.
//
// Only the box in the corner is drawn, into a bitmap of its own that goes
// over the frame: what the frame with the figures drawn on it shows there.
class FpsOverlay
{
public:
	explicit FpsOverlay(double dpi = kDefaultDpi);

	struct Box
	{
		const BBitmap& bitmap;
		// Where it goes on the target: its bottom-left corner on the
		// target's.
		BPoint where;
	};

	// The box of a frame whose picture is at `where` on a target `height`
	// pixels high: the plate with the figures of `meter`, and the picture's
	// pixels (black where it has none) where the box is wider than the plate.
	// The bitmap stays from frame to frame; it is made again only when the
	// figures need a wider one than ever before.
	Box Compose(const BBitmap& picture, BPoint where, int height, const FpsMeter& meter);

private:
	struct Figures
	{
		char fps[32];
		char load[32];
	};

	void _MakeBox(float width);
	// The wider line's width, and the plate's around it.
	float _TextWidth(const Figures& figures) const;
	float _PlateWidth(float textWidth) const;
	void _DrawFigures(const Figures& figures, float textWidth);

	// The plate's margin around the text, in pixels.
	float fMargin;
	BFont fFont;
	font_height fFontHeight;
	// The height of a line of text, in whole pixels.
	float fLine;
	// As high as the plate, and as wide as the widest figures so far.
	std::unique_ptr<BBitmap> fBox;
	// As large as the target, placed so that its coordinates are the
	// target's: what it draws lands in the box where it falls into the box.
	// Declared after the bitmap, so that it is destroyed (and detaches
	// itself) before the bitmap goes.
	std::unique_ptr<BView> fView;
};

} // namespace host

#endif
