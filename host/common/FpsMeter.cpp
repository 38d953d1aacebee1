#include "host/common/FpsMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace host {

namespace {

constexpr std::chrono::seconds kFpsPeriod{1};
// At 96 DPI.
constexpr double kFpsFontSize = 12;
constexpr double kFpsMargin = 4;
// XScreenSaver's figures keep their own face whatever the panel's is.
constexpr const char* kFpsFontFamily = "DejaVu Sans";
constexpr const char* kFpsFontStyle = "Book";
// The font engine draws nothing larger, and no screen needs a larger margin.
constexpr double kLargestLength = 1024;


// `length` at 96 DPI in whole pixels at `dpi`, 1 to kLargestLength.
float
at_dpi(double length, double dpi)
{
	const double scaled = std::round(length * dpi / kDefaultDpi);
	return float(scaled >= 1 ? std::min(scaled, kLargestLength) : 1);
}

} // namespace


void
FpsMeter::FrameDrawn(Clock::time_point now, Clock::duration busy, Clock::duration tick)
{
	fFrames++;
	fBusy += busy;
	// The tick itself, not the time between frames: a run that never waits
	// (headless) would otherwise always be fully loaded.
	fTicks += std::max(tick, busy);
	if (fTicks > Clock::duration::zero())
		fLoad = 100 * std::chrono::duration<double>(fBusy) / fTicks;
	const Clock::duration elapsed = now - fStart;
	if (elapsed <= Clock::duration::zero())
		return;
	fFps = fFrames / std::chrono::duration<double>(elapsed).count();
	if (elapsed >= kFpsPeriod) {
		fStart = now;
		fFrames = 0;
		fBusy = Clock::duration::zero();
		fTicks = Clock::duration::zero();
	}
}


FpsOverlay::FpsOverlay(double dpi) : fMargin(at_dpi(kFpsMargin, dpi))
{
	fFont.SetFamilyAndStyle(kFpsFontFamily, kFpsFontStyle);
	fFont.SetSize(at_dpi(kFpsFontSize, dpi));
	fFont.GetHeight(&fFontHeight);
	fLine = std::ceil(fFontHeight.ascent + fFontHeight.descent + fFontHeight.leading);
	// Room for the figures of any run but the fastest, so that the box is
	// rarely made again.
	_MakeBox(_PlateWidth(_TextWidth({"FPS: 9999.9", "Load: 100.0%"})));
}


FpsOverlay::Box
FpsOverlay::Compose(const BBitmap& picture, BPoint where, int height, const FpsMeter& meter)
{
	Figures figures;
	std::snprintf(figures.fps, sizeof figures.fps, "FPS: %.1f", meter.Fps());
	std::snprintf(figures.load, sizeof figures.load, "Load: %.1f%%", meter.Load());
	const float textWidth = _TextWidth(figures);
	if (_PlateWidth(textWidth) > fBox->Bounds().Width() + 1)
		_MakeBox(_PlateWidth(textWidth));
	const float rows = fBox->Bounds().Height() + 1;
	const BPoint origin(0, rows - float(height));
	if (fView->Frame().LeftTop() != origin || fView->Bounds().bottom != float(height - 1)) {
		fView->MoveTo(origin);
		fView->ResizeTo(fView->Bounds().Width(), float(height - 1));
	}

	// What the whole frame was given when it was drawn with the figures:
	// black, the picture, the plate and the text; the view keeps it to the
	// box.
	fBox->Lock();
	fView->SetHighColor(0, 0, 0);
	fView->FillRect(fView->Bounds());
	fView->DrawBitmap(&picture, where);
	_DrawFigures(figures, textWidth);
	fBox->Unlock();
	return {*fBox, BPoint(0, -origin.y)};
}


void
FpsOverlay::_MakeBox(float width)
{
	fView.reset();
	fBox = std::make_unique<BBitmap>(
		BRect(0, 0, width - 1, 2 * fLine + 2 * fMargin - 1), B_RGB32, true);
	// Its height follows the target's in Compose.
	fView = std::make_unique<BView>(BRect(0, 0, width - 1, 0), "fps", B_FOLLOW_NONE, B_WILL_DRAW);
	fBox->AddChild(fView.get());
	fView->SetFont(&fFont);
}


float
FpsOverlay::_TextWidth(const Figures& figures) const
{
	return std::max(fFont.StringWidth(figures.fps), fFont.StringWidth(figures.load));
}


float
FpsOverlay::_PlateWidth(float textWidth) const
{
	return std::ceil(textWidth) + 2 * fMargin;
}


void
FpsOverlay::_DrawFigures(const Figures& figures, float textWidth)
{
	const float line = fLine;
	const float margin = fMargin;
	const float bottom = fView->Bounds().bottom;
	fView->SetHighColor(0, 0, 0);
	fView->FillRect(
		BRect(0, bottom - 2 * line - 2 * margin + 1, _PlateWidth(textWidth) - 1, bottom));
	fView->SetHighColor(255, 255, 255);
	const float firstBase = bottom - margin - line - fFontHeight.descent + 1;
	fView->DrawString(figures.fps, BPoint(margin, firstBase));
	fView->DrawString(figures.load, BPoint(margin, firstBase + line));
}

} // namespace host
