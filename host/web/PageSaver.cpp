#include "host/web/PageSaver.h"

#include "host/common/StatusName.h"

#include <View.h>

#include <ViewPrivate.h>

#include <algorithm>
#include <chrono>


using BPrivate::ViewPrivate;


namespace host {

namespace {

// The id the page hands to the factory, which only passes it on.
constexpr image_id kPageImageId = 1;

} // namespace


PageSaver::PageSaver(PageSaverFactory factory) : fFactory(factory)
{
}


PageSaver::~PageSaver()
{
	_Stop();
}


bool
PageSaver::Resize(int32 width, int32 height, std::string& error)
{
	if (!fCanvas.Resize(width, height)) {
		error = "no memory for a canvas of " + std::to_string(width) + "x" + std::to_string(height);
		return false;
	}
	const BRect bounds(0, 0, float(width - 1), float(height - 1));
	if (fView == nullptr) {
		fView = std::make_unique<BView>(bounds, "zidozizivaz", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		ViewPrivate::SetPresenter(*fView, &fCanvas);
	} else
		fView->ResizeTo(bounds.right, bounds.bottom);
	DueNow();
	return true;
}


bool
PageSaver::Start(std::optional<int8> detail, std::string& error)
{
	_Stop();
	if (fView == nullptr) {
		error = "the page has no canvas size yet";
		return false;
	}
	BMessage settings;
	if (detail)
		settings.AddInt8("detail", *detail);
	std::unique_ptr<BScreenSaver> saver(fFactory(&settings, kPageImageId));
	if (saver == nullptr) {
		error = "the module made no saver";
		return false;
	}
	if (!saver_is_set_up(*saver, error))
		return false;
	if (const status_t status = saver->StartSaver(fView.get(), false); status != B_OK) {
		error = "the saver declined to run (StartSaver returned " + status_name(status) + ")";
		return false;
	}
	fSaver = std::move(saver);
	fTicker.emplace(*fSaver, *fView, Clock::now());
	return true;
}


bool
PageSaver::Tick()
{
	return fTicker && fTicker->Tick();
}


double
PageSaver::MillisecondsToTick() const
{
	if (!fTicker)
		return 0;
	const std::chrono::duration<double, std::milli> wait = fTicker->Deadline() - Clock::now();
	return std::max(0.0, wait.count());
}


void
PageSaver::DueNow()
{
	if (fTicker)
		fTicker->DueNow();
}


void
PageSaver::_Stop()
{
	fTicker.reset();
	if (fSaver != nullptr)
		fSaver->StopSaver();
	fSaver.reset();
}

} // namespace host
