#include "host/headless/HeadlessTarget.h"

#include "host/common/IntegerText.h"
#include "host/headless/PngWriter.h"
#include "host/posix/FileDescriptor.h"
#include "host/posix/Folders.h"

#include <Bitmap.h>
#include <View.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// The shell's frame-*.png: what a person lists or removes as the frames.
bool
is_frame_name(std::string_view name)
{
	return name.starts_with("frame-") && name.ends_with(".png");
}


// The frame number that FrameFileName gives this name, or -1.
int64
frame_number(const std::string& name)
{
	const std::string_view digits
		= std::string_view(name).substr(6, std::max<size_t>(name.size(), 10) - 10);
	int64 frame = -1;
	if (!parse_integer(digits, frame) || frame < 0 || HeadlessTarget::FrameFileName(frame) != name)
		return -1;
	return frame;
}

} // namespace


std::unique_ptr<HeadlessTarget>
HeadlessTarget::Open(FrameSize size, std::optional<std::string> outputFolder, std::string& error)
{
	FolderFailure failure;
	if (outputFolder && !make_folders(*outputFolder, 0777, failure)) {
		error = std::string(failure.unusable ? "cannot use" : "cannot make") + " the output folder "
			+ *outputFolder + ": " + std::strerror(failure.code);
		return nullptr;
	}
	auto target = std::make_unique<HeadlessTarget>(size, std::move(outputFolder));
	if (target->fFolder) {
		// The half-written frames of a killed run, under names no one looks
		// at as frames.
		remove_stale_png_files(*target->fFolder, is_frame_name);
		// A folder that cannot be listed has nothing to warn about; its
		// writes say what is wrong.
		std::error_code failed;
		for (std::filesystem::directory_iterator entry(*target->fFolder, failed), end;
			 !failed && entry != end; entry.increment(failed)) {
			std::string name = entry->path().filename().string();
			if (is_frame_name(name))
				target->fFoundFrames.push_back(std::move(name));
		}
	}
	return target;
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
	const bool whole = BitmapPrivate::PixelWidth(bitmap) == fSize.width
		&& BitmapPrivate::PixelHeight(bitmap) == fSize.height && where == BPoint(0, 0);
	// A whole frame, or the first Present of a tick, starts a frame; a part
	// that follows it in the same tick (the -fps figures) goes over it.
	if (whole || !fInFrame) {
		_WriteFrame();
		fFrames++;
		fInFrame = true;
	}
	if (!fFolder || !fFailure.empty())
		return;
	if (bitmap.Bits() == nullptr || bitmap.ColorSpace() != B_RGB32) {
		// Nothing to compose: write_png refuses it and says why.
		fUnwritten = false;
		write_png(*fFolder + "/" + FrameFileName(fFrames - 1), bitmap, fFailure);
		return;
	}

	const BRect bounds(0, 0, float(fSize.width - 1), float(fSize.height - 1));
	if (fFrame == nullptr)
		fFrame = std::make_unique<BBitmap>(bounds, B_RGB32, true);
	if (!fFrame->IsValid()) {
		fFailure = frame_memory_text(bounds);
		return;
	}
	BView composer(bounds, "frame", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fFrame->AddChild(&composer);
	fFrame->Lock();
	if (!whole && !fUnwritten) {
		composer.SetHighColor(fBackdrop);
		composer.FillRect(bounds);
	}
	composer.DrawBitmap(&bitmap, where);
	fFrame->Unlock();
	fFrame->RemoveChild(&composer);
	fUnwritten = true;
}


void
HeadlessTarget::_WriteFrame()
{
	if (!fUnwritten)
		return;
	fUnwritten = false;
	std::string error;
	if (!write_png(*fFolder + "/" + FrameFileName(fFrames - 1), *fFrame, error))
		fFailure = error;
}


FrameTarget::EndText
HeadlessTarget::EndOfRunText() const
{
	if (!fFolder)
		return {};
	return {LeftOverText(), WrittenText()};
}


std::string
HeadlessTarget::WrittenText() const
{
	const std::string folder = fFolder.value_or("");
	if (fFrames == 0)
		return "wrote no frames to " + folder;
	if (fFrames == 1)
		return "wrote 1 frame to " + folder + " (" + FrameFileName(0) + ")";
	return "wrote " + std::to_string(fFrames) + " frames to " + folder + " (" + FrameFileName(0)
		+ " to " + FrameFileName(fFrames - 1) + ")";
}


std::string
HeadlessTarget::LeftOverText() const
{
	const auto left
		= std::count_if(fFoundFrames.begin(), fFoundFrames.end(), [this](const std::string& name) {
			  const int64 frame = frame_number(name);
			  return frame < 0 || frame >= fFrames;
		  });
	if (left == 0)
		return "";
	return "warning: " + fFolder.value_or("") + " still holds " + std::to_string(left)
		+ " older frame-*.png " + (left == 1 ? "file" : "files")
		+ " that this run did not overwrite";
}


WaitResult
HeadlessTarget::WaitForTick(Clock::time_point, int stopFd, std::string& error)
{
	_WriteFrame();
	fInFrame = false;
	if (!fFailure.empty()) {
		error = fFailure;
		return WaitResult::kError;
	}
	return fd_readable(stopFd) ? WaitResult::kQuit : WaitResult::kTick;
}


bool
HeadlessTarget::FinishRun(std::string& error)
{
	_WriteFrame();
	if (fFailure.empty())
		return true;
	error = fFailure;
	return false;
}

} // namespace host
