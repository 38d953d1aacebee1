#include "host/x11/X11Output.h"

#include "host/x11/WindowIcon.h"
#include "host/x11/X11Dpi.h"
#include "host/x11/X11SharedBitmaps.h"

#include <Bitmap.h>

#include <BitmapMemory.h>
#include <BitmapPrivate.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>


using BPrivate::BitmapMemory;
using BPrivate::BitmapPrivate;


namespace host {

X11Output::X11Output(std::unique_ptr<X11Window> window) :
	fWindow(std::move(window)),
	fWidth(fWindow->Width()),
	fHeight(fWindow->Height())
{
	fWindow->SetListener(this);
	if (fWindow->CanPutInPlace()) {
		fBitmaps = std::make_shared<X11SharedBitmaps>(fWindow->XDisplay());
		fWindow->ShareBitmaps(fBitmaps.get());
		BitmapMemory::SetProvider(fBitmaps);
	}
}


X11Output::~X11Output()
{
	if (fBitmaps == nullptr)
		return;
	if (BitmapMemory::Provider() == fBitmaps)
		BitmapMemory::SetProvider(nullptr);
	fBitmaps->Disconnect();
}


std::unique_ptr<X11Output>
X11Output::Open(const X11Placement& placement, std::string& error)
{
	std::unique_ptr<X11Window> window;
	switch (placement.kind) {
		case X11Placement::kOwnWindow:
		case X11Placement::kFullscreen: {
			DisplayPointer display = open_display(placement.display.name, error);
			if (display == nullptr)
				return nullptr;
			const int screen = DefaultScreen(display.get());
			const FrameSize size = placement.size.value_or(
				default_window_size(display_dpi(display.get(), placement.display.resources),
					DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)));
			X11WindowOptions options;
			options.title = kX11WindowTitle;
			options.width = size.width;
			options.height = size.height;
			options.fullscreen = placement.kind == X11Placement::kFullscreen;
			options.position = placement.position;
			options.visual = placement.visual;
			options.display = placement.display;
			window = X11Window::Open(std::move(display), options, error);
			break;
		}
		case X11Placement::kRoot:
			window = X11Window::Adopt(std::nullopt, placement.display, error);
			break;
		case X11Placement::kWindowId:
			window = X11Window::Adopt(placement.windowId, placement.display, error);
			break;
	}
	if (window == nullptr)
		return nullptr;
	if (window->Sync() != X11Window::kOpen) {
		error = "window " + window_text(window->XWindow()) + " went away on display "
			+ DisplayString(window->XDisplay());
		return nullptr;
	}
	return std::unique_ptr<X11Output>(new X11Output(std::move(window)));
}


void
X11Output::Present(const BBitmap& bitmap, BPoint where)
{
	_Present(bitmap, where, nullptr);
}


void
X11Output::PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
{
	_Present(bitmap, where, &part);
}


void
X11Output::_Present(const BBitmap& bitmap, BPoint where, const BRect* part)
{
	const bool over = fFramePresented;
	fFramePresented = true;
	bool put;
	if (over)
		put = fWindow->PresentOver(bitmap, where);
	else if (part != nullptr)
		put = fWindow->PresentPart(bitmap, where, *part);
	else
		put = fWindow->Present(bitmap, where);
	if (put) {
		// The first frame becomes the window's icon.
		if (!over && !fHasIcon && fWindow->IsOwn() && where == BPoint(0, 0)) {
			fWindow->SetIcon(window_icon(bitmap, kWindowIconSizes));
			fHasIcon = true;
		}
		return;
	}
	// A frame too large for the memory left has no pixels to show.
	if (!bitmap.IsValid())
		fWindow->Fail(frame_memory_text(bitmap.Bounds()));
	else {
		fWindow->Fail("cannot make an image of " + std::to_string(BitmapPrivate::PixelWidth(bitmap))
			+ "x" + std::to_string(BitmapPrivate::PixelHeight(bitmap)) + " pixels for display "
			+ DisplayString(fWindow->XDisplay()));
	}
}


WaitResult
X11Output::WaitForTick(Clock::time_point deadline, int stopFd, std::string& error)
{
	fFramePresented = false;
	for (;;) {
		const X11Window::State state = fWindow->Wait(deadline, stopFd);
		if (state != X11Window::kOpen)
			return _Ended(state, error);
		if (!fWindow->Shown()) {
			fHidden = true;
			return WaitResult::kHidden;
		}
		const bool resized = fWindow->Width() != fWidth || fWindow->Height() != fHeight;
		// Woken by a change that came to nothing: the deadline still holds.
		if (!fHidden && !resized && Clock::now() < deadline)
			continue;
		// The next frame is drawn into pixels the server may still read.
		if (const X11Window::State read = fWindow->WaitUntilRead(stopFd); read != X11Window::kOpen)
			return _Ended(read, error);
		if (fHidden || resized) {
			fHidden = false;
			fWidth = fWindow->Width();
			fHeight = fWindow->Height();
			return WaitResult::kDrawNow;
		}
		return WaitResult::kTick;
	}
}


WaitResult
X11Output::_Ended(X11Window::State state, std::string& error) const
{
	if (state != X11Window::kFailed)
		return WaitResult::kQuit;
	error = fWindow->Failure();
	return WaitResult::kError;
}


bool
X11Output::FinishRun(std::string& error)
{
	if (fWindow->Sync() != X11Window::kFailed)
		return true;
	error = fWindow->Failure();
	return false;
}


void
X11Output::KeyPressed(XKeyEvent& event)
{
	const KeySym symbol = XLookupKeysym(&event, 0);
	if (symbol == XK_Escape || symbol == XK_q)
		fWindow->Close();
}

} // namespace host
