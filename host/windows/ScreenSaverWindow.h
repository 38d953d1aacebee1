// The Windows output of the host: the saver's window, full screen (/s) or
// inside the screen-saver settings' preview window (/p HWND), as the frame
// runner sees it.
#ifndef HOST_WINDOWS_SCREEN_SAVER_WINDOW_H
#define HOST_WINDOWS_SCREEN_SAVER_WINDOW_H

#include "host/common/FrameTarget.h"
#include "host/windows/MessageWait.h"
#include "host/windows/WindowsHandles.h"

#include <memory>
#include <string>

#include <windows.h>


namespace host {

struct WindowPlacement
{
	enum Kind {
		// Above everything, on every monitor.
		kFullScreen,
		// A child filling the client area of `parent`.
		kPreview
	};

	Kind kind = kFullScreen;
	HWND parent = nullptr;
};


// The pointer may move this many pixels from where it was when the window
// opened before the full-screen saver ends.
inline constexpr int kPointerSlack = 4;


// Full screen, the window covers the virtual screen (every monitor) above
// the task bar, hides the pointer and ends the run on a key, a button, a
// move of the pointer beyond kPointerSlack, or when another program becomes
// active; the face is drawn on the primary monitor at its size, the others
// show the view colour. In the preview, the window follows its parent's size
// and ends with it, and takes no input. Both end on WM_CLOSE and at the end
// of the session, cleanly.
//
// Frames are put from the bitmap's own memory (put_bitmap), only the part
// that changed; after an exposure, the next frame is put whole, at once.
class ScreenSaverWindow : public FrameTarget
{
public:
	// Null with one line in `error` when the window cannot be made, or the
	// preview's parent is no window.
	static std::unique_ptr<ScreenSaverWindow> Open(
		const WindowPlacement& placement, std::string& error);
	~ScreenSaverWindow() override;

	ScreenSaverWindow(const ScreenSaverWindow&) = delete;
	ScreenSaverWindow& operator=(const ScreenSaverWindow&) = delete;

	HWND Window() const { return fWindow.get(); }

	int Width() const override { return fFrame.right - fFrame.left; }
	int Height() const override { return fFrame.bottom - fFrame.top; }
	// The monitor's, as the window is per-monitor DPI aware.
	double Dpi() const override;
	void SetViewColor(rgb_color color) override;
	void Present(const BBitmap& bitmap, BPoint where) override;
	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override;
	// kQuit when the window was closed or destroyed, or the preview's parent
	// is gone; kDrawNow after an exposure or a change of size.
	WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) override;
	bool FinishRun(std::string& error) override;

private:
	explicit ScreenSaverWindow(const WindowPlacement& placement);

	static LRESULT CALLBACK _Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
	LRESULT _Message(UINT message, WPARAM wParam, LPARAM lParam);
	// Full screen: the window over the virtual screen, the frame on the
	// primary monitor. The preview: the parent's client area.
	void _Place();
	void _Paint();
	bool _EndsOnMotion(LPARAM lParam) const;

	WindowPlacement fPlacement;
	WindowHandle fWindow;
	// CS_OWNDC: the window's own device context, for as long as it lives.
	HDC fDc = nullptr;
	// Where the frames go, in the window's client coordinates.
	RECT fFrame = {};
	rgb_color fBackdrop = {0, 0, 0, 255};
	POINT fPointerStart = {};
	bool fClosed = false;
	bool fExposed = false;
	bool fResized = false;
	MessageWait fWait;
};

} // namespace host

#endif
