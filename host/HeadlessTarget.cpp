#include "host/HeadlessTarget.h"

#include "host/Folders.h"
#include "host/PngWriter.h"

#include <Bitmap.h>
#include <View.h>

#include <BitmapPrivate.h>

#include <cstdio>
#include <cstring>


using BPrivate::BitmapPrivate;


namespace host {

std::unique_ptr<HeadlessTarget>
HeadlessTarget::Open(FrameSize size, std::optional<std::string> outputFolder, std::string& error)
{
	FolderFailure failure;
	if (outputFolder && !make_folders(*outputFolder, 0777, failure)) {
		error = std::string(failure.unusable ? "cannot use" : "cannot make") + " the output folder "
			+ *outputFolder + ": " + std::strerror(failure.code);
		return nullptr;
	}
	return std::make_unique<HeadlessTarget>(size, std::move(outputFolder));
}


HeadlessTarget::HeadlessTarget(FrameSize size, std::optional<std::string> outputFolder) :
	fSize(size),
	fFolder(std::move(outputFolder))
{
}


HeadlessTarget::~HeadlessTarget() = default;


std::string
HeadlessTarget::FrameFileName(int64 frame)
{
	char name[32];
	std::snprintf(name, sizeof name, "frame-%04lld.png", static_cast<long long>(frame));
	return name;
}


void
HeadlessTarget::Present(const BBitmap& bitmap, BPoint where)
{
	const int64 frame = fFrames++;
	if (!fFolder || !fFailure.empty())
		return;

	const BBitmap* picture = &bitmap;
	if (BitmapPrivate::PixelWidth(bitmap) != fSize.width
		|| BitmapPrivate::PixelHeight(bitmap) != fSize.height || where != BPoint(0, 0)) {
		const BRect bounds(0, 0, float(fSize.width - 1), float(fSize.height - 1));
		if (fFrame == nullptr)
			fFrame = std::make_unique<BBitmap>(bounds, B_RGB32, true);
		BView composer(bounds, "frame", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fFrame->AddChild(&composer);
		fFrame->Lock();
		composer.SetHighColor(0, 0, 0);
		composer.FillRect(bounds);
		composer.DrawBitmap(&bitmap, where);
		fFrame->Unlock();
		fFrame->RemoveChild(&composer);
		picture = fFrame.get();
	}
	std::string error;
	if (!write_png(*fFolder + "/" + FrameFileName(frame), *picture, error))
		fFailure = error;
}


WaitResult
HeadlessTarget::WaitForTick(Clock::time_point, int stopFd, std::string& error)
{
	if (!fFailure.empty()) {
		error = fFailure;
		return WaitResult::kError;
	}
	return fd_readable(stopFd) ? WaitResult::kQuit : WaitResult::kTick;
}


bool
HeadlessTarget::FinishRun(std::string& error)
{
	if (fFailure.empty())
		return true;
	error = fFailure;
	return false;
}

} // namespace host
