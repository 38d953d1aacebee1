// The X11 output of the host: the window the frames are shown in (its own,
// full screen, the root, or one handed over by id) as the frame runner sees
// it.
#ifndef HOST_X11_X11_OUTPUT_H
#define HOST_X11_X11_OUTPUT_H

#include "host/common/FrameSize.h"
#include "host/common/FrameTarget.h"
#include "host/x11/X11Window.h"

#include <memory>
#include <optional>
#include <string>

#include <X11/Xlib.h>


namespace host {

// Where the frames go.
struct X11Placement
{
	enum Kind {
		// A window of the host's own, resizable.
		kOwnWindow,
		// A window of the host's own that covers the screen.
		kFullscreen,
		// The virtual root: the window in XSCREENSAVER_WINDOW, else the root.
		kRoot,
		// The window `windowId`.
		kWindowId
	};

	Kind kind = kOwnWindow;
	unsigned long windowId = 0;
	// The size of an own window that is not full screen; none: 1024x768 at
	// 96 DPI, in proportion to the display's DPI.
	std::optional<FrameSize> size;
	// -geometry's position of an own window; none: the window manager's.
	std::optional<X11Position> position;
	// -visual for an own window; empty: the default visual.
	std::string visual;
	X11DisplayOptions display;
};


// The host's own title of its window.
inline constexpr const char* kX11WindowTitle = "ZIDoziziZivaz";


// Escape and q end the run in a window of the host's own, as its close box
// does; everything else is the window's (X11Window).
//
// Where the window's image can be put from the frame's own pixels
// (X11Window::CanPutInPlace), the output is the process's provider of large
// bitmaps' memory while it lives (BPrivate::BitmapMemory): each such bitmap's
// pixels are a segment the server has attached, and a frame is put from
// there without a copy.
class X11Output : public FrameTarget, private X11WindowListener
{
public:
	// Connects to the display and sets up the target; null and one line in
	// `error` when there is no display, no such window or no usable visual.
	static std::unique_ptr<X11Output> Open(const X11Placement& placement, std::string& error);
	// Bitmaps that outlive the output keep their memory; the server lets
	// go of it here.
	~X11Output() override;

	// The window's current size; a ConfigureNotify changes it, and the
	// runner starts over at frame 0 when it sees that.
	int Width() const override { return fWindow->Width(); }
	int Height() const override { return fWindow->Height(); }
	// The display's (display_dpi, with the placement's -xrm lines).
	double Dpi() const override { return fWindow->Dpi(); }
	// Filled where no frame was put (X11Window::SetViewColor).
	void SetViewColor(rgb_color color) override { fWindow->SetViewColor(color); }

	// Puts the bitmap at `where`, from its own pixels or copied into the
	// window's image (X11Window::Present); the window clips it. The first
	// Present of a tick is the frame; what follows it in the same tick (the
	// -fps figures) goes over it (X11Window::PresentOver). Nothing is drawn
	// once the run is over; a failure shows in the next WaitForTick.
	void Present(const BBitmap& bitmap, BPoint where) override;
	// The same for a frame of which only `part` changed: the window puts
	// only that where it knows that it shows the rest (X11Window::PresentPart).
	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override;
	// Handles the events until the deadline, or until one of them (or the
	// stop descriptor) ends the run. Returns at once with kHidden when the
	// window cannot be seen (X11Window::Shown), and with kDrawNow for a new
	// size or when it is seen again after kHidden; a window unmapped and
	// mapped again within one wait only shows its last picture again.
	// Neither kTick nor kDrawNow comes before the server has read the last
	// frame (X11Window::WaitUntilRead): the saver then draws into its pixels.
	WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) override;
	// Waits until the server has handled the last frame's requests, so that
	// an error in them is not lost with the run's end.
	bool FinishRun(std::string& error) override;

	Display* XDisplay() const { return fWindow->XDisplay(); }
	Window TargetWindow() const { return fWindow->XWindow(); }
	bool IsOwnWindow() const { return fWindow->IsOwn(); }
	bool UsesSharedMemory() const { return fWindow->UsesSharedMemory(); }
	// Whether the last frame was put from its bitmap's own segment, and how
	// many frames were copied into the window's image.
	bool LastPutInPlace() const { return fWindow->LastPutInPlace(); }
	int64 Copies() const { return fWindow->Copies(); }

private:
	explicit X11Output(std::unique_ptr<X11Window> window);

	// The frame of the tick, whole or its part (null: whole), or what
	// follows it.
	void _Present(const BBitmap& bitmap, BPoint where, const BRect* part);
	void KeyPressed(XKeyEvent& event) override;
	// What a state that ends the run means for the runner.
	WaitResult _Ended(X11Window::State state, std::string& error) const;

	// Shared with the bitmaps made in its memory; it outlives the window,
	// which looks segments up in it.
	std::shared_ptr<X11SharedBitmaps> fBitmaps;
	std::unique_ptr<X11Window> fWindow;
	bool fHasIcon = false;
	// What the last wait left the runner with: the size it draws, and
	// whether it was told that the window is hidden.
	int fWidth;
	int fHeight;
	bool fHidden = false;
	// Whether the tick's frame came already.
	bool fFramePresented = false;
};

} // namespace host

#endif
