#include "host/FpsMeter.h"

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


FpsOverlay::FpsOverlay(double dpi) :
	fFontSize(at_dpi(kFpsFontSize, dpi)),
	fMargin(at_dpi(kFpsMargin, dpi))
{
}


const BBitmap&
FpsOverlay::Compose(
	const BBitmap& picture, BPoint where, int width, int height, const FpsMeter& meter)
{
	_Prepare(width, height);
	fFrame->Lock();
	fView->SetHighColor(0, 0, 0);
	fView->FillRect(fView->Bounds());
	fView->DrawBitmap(&picture, where);
	_DrawFigures(meter);
	fFrame->Unlock();
	return *fFrame;
}


void
FpsOverlay::_Prepare(int width, int height)
{
	const BRect bounds(0, 0, float(width - 1), float(height - 1));
	if (fFrame != nullptr && fFrame->Bounds() == bounds)
		return;
	fView.reset();
	fFrame = std::make_unique<BBitmap>(bounds, B_RGB32, true);
	fView = std::make_unique<BView>(bounds, "fps", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fFrame->AddChild(fView.get());
	BFont font;
	font.SetFamilyAndStyle(kFpsFontFamily, kFpsFontStyle);
	font.SetSize(fFontSize);
	fView->SetFont(&font);
}


void
FpsOverlay::_DrawFigures(const FpsMeter& meter)
{
	char fps[32];
	char load[32];
	std::snprintf(fps, sizeof fps, "FPS: %.1f", meter.Fps());
	std::snprintf(load, sizeof load, "Load: %.1f%%", meter.Load());

	font_height height;
	fView->GetFontHeight(&height);
	const float line = std::ceil(height.ascent + height.descent + height.leading);
	const float margin = fMargin;
	const float width = std::max(fView->StringWidth(fps), fView->StringWidth(load));
	const float bottom = fView->Bounds().bottom;
	fView->SetHighColor(0, 0, 0);
	fView->FillRect(
		BRect(0, bottom - 2 * line - 2 * margin + 1, std::ceil(width) + 2 * margin - 1, bottom));
	fView->SetHighColor(255, 255, 255);
	const float firstBase = bottom - margin - line - height.descent + 1;
	fView->DrawString(fps, BPoint(margin, firstBase));
	fView->DrawString(load, BPoint(margin, firstBase + line));
}

} // namespace host
