#include "host/windows/ScreenSaverWindow.h"

#include "host/windows/BitmapPut.h"

#include <Bitmap.h>

#include <algorithm>
#include <cstdlib>

#include <windowsx.h>


namespace host {

namespace {

constexpr const wchar_t* kWindowClass = L"ZIDoziziZivaz";
constexpr const wchar_t* kWindowTitle = L"ZIDoziziZivaz";


// The class of the saver's windows, registered once per process.
bool
register_window_class(WNDPROC procedure)
{
	static const bool registered = [procedure] {
		WNDCLASSEXW windowClass = {};
		windowClass.cbSize = sizeof(windowClass);
		// A DC of its own, kept from frame to frame.
		windowClass.style = CS_OWNDC;
		windowClass.lpfnWndProc = procedure;
		windowClass.hInstance = GetModuleHandleW(nullptr);
		// Full screen hides it (WM_SETCURSOR).
		windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
		windowClass.lpszClassName = kWindowClass;
		return RegisterClassExW(&windowClass) != 0;
	}();
	return registered;
}


// A window's handle as the command line gives it.
std::string
handle_text(HWND window)
{
	return std::to_string(reinterpret_cast<uintptr_t>(window) & 0xffffffff);
}

} // namespace


ScreenSaverWindow::ScreenSaverWindow(const WindowPlacement& placement) : fPlacement(placement)
{
}


std::unique_ptr<ScreenSaverWindow>
ScreenSaverWindow::Open(const WindowPlacement& placement, std::string& error)
{
	const bool preview = placement.kind == WindowPlacement::kPreview;
	if (preview && !IsWindow(placement.parent)) {
		error = "no such window: " + handle_text(placement.parent);
		return nullptr;
	}
	if (!register_window_class(_Procedure)) {
		error = "cannot register the saver's window class";
		return nullptr;
	}
	std::unique_ptr<ScreenSaverWindow> output(new ScreenSaverWindow(placement));
	GetCursorPos(&output->fPointerStart);
	const DWORD style = preview ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
	// Full screen: above the task bar, and no button of its own there.
	const DWORD extendedStyle = preview ? 0 : WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
	// _Place sizes it, once the window is there to be sized.
	const HWND window = CreateWindowExW(extendedStyle, kWindowClass, kWindowTitle, style, 0, 0, 1,
		1, preview ? placement.parent : nullptr, nullptr, GetModuleHandleW(nullptr), output.get());
	if (window == nullptr) {
		error = preview
			? "cannot make the preview inside the window " + handle_text(placement.parent)
			: "cannot make the saver's window";
		return nullptr;
	}
	output->fWindow.reset(window);
	output->fDc = GetDC(window);
	output->_Place();
	if (!preview) {
		SetForegroundWindow(window);
		SetFocus(window);
	}
	UpdateWindow(window);
	return output;
}


ScreenSaverWindow::~ScreenSaverWindow()
{
	// The window's own DC goes with it.
	if (fWindow != nullptr)
		SetWindowLongPtrW(fWindow.get(), GWLP_USERDATA, 0);
}


double
ScreenSaverWindow::Dpi() const
{
	const UINT dpi = fWindow != nullptr ? GetDpiForWindow(fWindow.get()) : 0;
	return dpi != 0 ? double(dpi) : kDefaultDpi;
}


void
ScreenSaverWindow::SetViewColor(rgb_color color)
{
	const rgb_color backdrop = backdrop_color(color);
	if (backdrop == fBackdrop)
		return;
	fBackdrop = backdrop;
	if (fWindow != nullptr)
		InvalidateRect(fWindow.get(), nullptr, FALSE);
}


void
ScreenSaverWindow::Present(const BBitmap& bitmap, BPoint where)
{
	PresentPart(bitmap, where, pixel_area(bitmap));
}


void
ScreenSaverWindow::PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
{
	if (fDc == nullptr)
		return;
	// After an exposure the window shows the view colour: the frame goes
	// whole, which the bitmap still holds.
	if (fExposed) {
		part = pixel_area(bitmap);
		fExposed = false;
	}
	// Within the frame's area: on the primary monitor only.
	const BRect area(float(-where.x), float(-where.y), float(Width() - 1 - where.x),
		float(Height() - 1 - where.y));
	put_bitmap(fDc, bitmap, BPoint(where.x + float(fFrame.left), where.y + float(fFrame.top)),
		part & area);
}


WaitResult
ScreenSaverWindow::WaitForTick(Clock::time_point deadline, int, std::string&)
{
	for (;;) {
		if (fPlacement.kind == WindowPlacement::kPreview && !fClosed) {
			// The parent may go away or change its size at any time; its
			// messages are not this thread's.
			if (!IsWindow(fPlacement.parent))
				fClosed = true;
			else
				_Place();
		}
		if (fClosed)
			return WaitResult::kQuit;
		if (fResized || fExposed) {
			fResized = false;
			return WaitResult::kDrawNow;
		}
		if (fWait.Wait(deadline) == MessageWait::kDeadline)
			return WaitResult::kTick;
	}
}


bool
ScreenSaverWindow::FinishRun(std::string&)
{
	return true;
}


void
ScreenSaverWindow::_Place()
{
	RECT window;
	RECT frame;
	if (fPlacement.kind == WindowPlacement::kPreview) {
		if (!GetClientRect(fPlacement.parent, &window))
			return;
		frame = window;
	} else {
		// Per-monitor DPI aware: device pixels. The primary monitor is at
		// the virtual screen's origin (0, 0).
		const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
		const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
		window = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
			top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
		frame = {-left, -top, -left + GetSystemMetrics(SM_CXSCREEN),
			-top + GetSystemMetrics(SM_CYSCREEN)};
	}
	// At least one pixel, as the runner's view needs.
	frame.right = std::max(frame.right, frame.left + 1);
	frame.bottom = std::max(frame.bottom, frame.top + 1);
	if (!EqualRect(&frame, &fFrame)) {
		fFrame = frame;
		fResized = true;
	}
	RECT now;
	GetWindowRect(fWindow.get(), &now);
	if (fPlacement.kind == WindowPlacement::kPreview)
		MapWindowPoints(HWND_DESKTOP, fPlacement.parent, reinterpret_cast<POINT*>(&now), 2);
	if (!EqualRect(&now, &window)) {
		SetWindowPos(fWindow.get(), nullptr, window.left, window.top, window.right - window.left,
			window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);
	}
}


void
ScreenSaverWindow::_Paint()
{
	PAINTSTRUCT paint;
	if (BeginPaint(fWindow.get(), &paint) == nullptr)
		return;
	fill_rect(paint.hdc, paint.rcPaint, fBackdrop);
	EndPaint(fWindow.get(), &paint);
	fExposed = true;
}


bool
ScreenSaverWindow::_EndsOnMotion(LPARAM lParam) const
{
	POINT where = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
	ClientToScreen(fWindow.get(), &where);
	return std::abs(where.x - fPointerStart.x) > kPointerSlack
		|| std::abs(where.y - fPointerStart.y) > kPointerSlack;
}


LRESULT CALLBACK
ScreenSaverWindow::_Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message == WM_NCCREATE) {
		const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
		SetWindowLongPtrW(
			window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
	}
	auto* output = reinterpret_cast<ScreenSaverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
	if (output == nullptr || output->fWindow.get() != window)
		return DefWindowProcW(window, message, wParam, lParam);
	return output->_Message(message, wParam, lParam);
}


LRESULT
ScreenSaverWindow::_Message(UINT message, WPARAM wParam, LPARAM lParam)
{
	const HWND window = fWindow.get();
	const bool fullScreen = fPlacement.kind == WindowPlacement::kFullScreen;
	switch (message) {
		case WM_PAINT:
			_Paint();
			return 0;
		case WM_ERASEBKGND:
			// WM_PAINT fills it.
			return 1;
		case WM_SETCURSOR:
			if (fullScreen) {
				SetCursor(nullptr);
				return TRUE;
			}
			break;
		case WM_DISPLAYCHANGE:
			if (fullScreen)
				_Place();
			break;
		case WM_KEYDOWN:
		case WM_SYSKEYDOWN:
		case WM_LBUTTONDOWN:
		case WM_RBUTTONDOWN:
		case WM_MBUTTONDOWN:
		case WM_XBUTTONDOWN:
			if (fullScreen) {
				fClosed = true;
				return 0;
			}
			break;
		case WM_MOUSEMOVE:
			if (fullScreen && _EndsOnMotion(lParam))
				fClosed = true;
			break;
		case WM_ACTIVATEAPP:
			if (fullScreen && !wParam)
				fClosed = true;
			break;
		case WM_SYSCOMMAND:
			// No second saver while this one runs; the monitor may still
			// power off (SC_MONITORPOWER goes on to the default).
			if ((wParam & 0xfff0) == SC_SCREENSAVE)
				return 0;
			break;
		case WM_ENDSESSION:
			if (wParam)
				fClosed = true;
			return 0;
		case WM_CLOSE:
			fClosed = true;
			return 0;
		case WM_NCDESTROY:
			// Destroyed with its parent, or by someone else: the handle is
			// not this object's to destroy any more.
			fClosed = true;
			fDc = nullptr;
			SetWindowLongPtrW(window, GWLP_USERDATA, 0);
			fWindow.release();
			return DefWindowProcW(window, message, wParam, lParam);
		default:
			break;
	}
	return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace host
