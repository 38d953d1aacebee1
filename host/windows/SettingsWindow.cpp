#include "host/windows/SettingsWindow.h"

#include "host/common/ConfigPanel.h"
#include "host/common/SettingsFormat.h"
#include "host/windows/BitmapPut.h"
#include "host/windows/MessageWait.h"
#include "host/windows/RegistrySettings.h"
#include "host/windows/WindowsHandles.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <ScreenSaver.h>

#include <WindowsText.h>

#include <utility>

#include <windowsx.h>


namespace host {

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;


// The byte that KeyDown receives for a key that gives no character; 0 for
// the other keys, whose characters come as WM_CHAR.
char
key_byte(WPARAM key)
{
	switch (key) {
		case VK_LEFT:
			return B_LEFT_ARROW;
		case VK_RIGHT:
			return B_RIGHT_ARROW;
		case VK_UP:
			return B_UP_ARROW;
		case VK_DOWN:
			return B_DOWN_ARROW;
		case VK_HOME:
			return B_HOME;
		case VK_END:
			return B_END;
		case VK_TAB:
			return '\t';
		case VK_RETURN:
			return B_RETURN;
		default:
			return 0;
	}
}


// The window and what happened to it, between its procedure and the loop:
// Escape closes it as its close box does; the other keys and the first
// button go to the panel, which is drawn again before the window waits on.
class PanelWindow
{
public:
	enum State {
		kOpen,
		// By the user: the state is saved.
		kClosed,
		// By the end of the session or someone else: nothing is saved.
		kEnded
	};

	explicit PanelWindow(ConfigPanel& panel) : fPanel(panel) {}

	static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
	{
		if (message == WM_NCCREATE) {
			const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
			SetWindowLongPtrW(
				window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
		}
		auto* panelWindow
			= reinterpret_cast<PanelWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
		if (panelWindow == nullptr)
			return DefWindowProcW(window, message, wParam, lParam);
		return panelWindow->_Message(window, message, wParam, lParam);
	}

	State CurrentState() const { return fState; }
	// Whether the panel has changed since the last call.
	bool TakeChanged() { return std::exchange(fChanged, false); }

private:
	LRESULT _Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
	{
		const BPoint where(float(GET_X_LPARAM(lParam)), float(GET_Y_LPARAM(lParam)));
		switch (message) {
			case WM_PAINT: {
				PAINTSTRUCT paint;
				if (BeginPaint(window, &paint) != nullptr) {
					put_bitmap(paint.hdc, fPanel.Bitmap(), BPoint(0, 0), fPanel.Bitmap().Bounds());
					EndPaint(window, &paint);
				}
				return 0;
			}
			case WM_ERASEBKGND:
				return 1;
			case WM_KEYDOWN:
				if (wParam == VK_ESCAPE)
					_End(kClosed);
				else if (const char byte = key_byte(wParam); byte != 0)
					_Key(&byte, 1);
				return 0;
			case WM_CHAR:
				// Tab, Return and Escape came as keys.
				if (wParam != '\t' && wParam != '\r' && wParam != 0x1b && wParam != '\n'
					&& (wParam < 0xd800 || wParam > 0xdfff)) {
					const wchar_t character = wchar_t(wParam);
					const std::string bytes = BPrivate::utf8_text(std::wstring_view(&character, 1));
					_Key(bytes.data(), int32(bytes.size()));
				}
				return 0;
			case WM_LBUTTONDOWN:
				SetCapture(window);
				fPanel.MouseDown(where);
				_Changed();
				return 0;
			case WM_MOUSEMOVE:
				fPanel.MouseMoved(where);
				_Changed();
				return 0;
			case WM_LBUTTONUP:
				ReleaseCapture();
				fPanel.MouseUp(where);
				_Changed();
				return 0;
			case WM_CLOSE:
				_End(kClosed);
				return 0;
			case WM_ENDSESSION:
				if (wParam)
					_End(kEnded);
				return 0;
			case WM_NCDESTROY:
				// Destroyed with its owner, or by someone else.
				_End(kEnded);
				SetWindowLongPtrW(window, GWLP_USERDATA, 0);
				break;
			default:
				break;
		}
		return DefWindowProcW(window, message, wParam, lParam);
	}

	void _Key(const char* bytes, int32 count)
	{
		fPanel.KeyDown(bytes, count);
		fChanged = true;
	}

	void _Changed() { fChanged = true; }

	void _End(State state)
	{
		if (fState == kOpen)
			fState = state;
	}

	ConfigPanel& fPanel;
	State fState = kOpen;
	bool fChanged = false;
};


bool
register_window_class()
{
	static const bool registered = [] {
		WNDCLASSEXW windowClass = {};
		windowClass.cbSize = sizeof(windowClass);
		windowClass.lpfnWndProc = PanelWindow::Procedure;
		windowClass.hInstance = GetModuleHandleW(nullptr);
		windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
		windowClass.lpszClassName = kSettingsWindowClass;
		return RegisterClassExW(&windowClass) != 0;
	}();
	return registered;
}


// While it lives, the owner takes no input, as under a dialog.
class DisabledOwner
{
public:
	explicit DisabledOwner(HWND owner) : fOwner(owner)
	{
		if (fOwner != nullptr)
			EnableWindow(fOwner, FALSE);
	}
	~DisabledOwner()
	{
		if (fOwner != nullptr)
			EnableWindow(fOwner, TRUE);
	}

	DisabledOwner(const DisabledOwner&) = delete;
	DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
	HWND fOwner;
};

} // namespace


bool
run_settings_window(BScreenSaver& saver, const RegistrySettings& store, HWND owner,
	const std::string& note, std::string& error)
{
	if (!register_window_class()) {
		error = "cannot register the settings window's class";
		return false;
	}
	// Twice the size on a display of twice the usual DPI, drawn at that size
	// rather than enlarged.
	const UINT dpi = owner != nullptr ? GetDpiForWindow(owner) : GetDpiForSystem();
	const int32 scale = config_window_scale(dpi != 0 ? double(dpi) : kDefaultDpi);
	ConfigPanel panel(saver, scale, note);
	// What the panel shows before the user changes it; a close with the same
	// state writes nothing.
	BMessage opening;
	const bool opened = saver.SaveState(&opening) == B_OK;

	PanelWindow panelWindow(panel);
	RECT frame = {0, 0, kConfigWindowWidth * scale, config_window_height(!note.empty()) * scale};
	AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi != 0 ? dpi : 96);
	// Declared after the panel, so that the window goes first.
	const WindowHandle window(CreateWindowExW(0, kSettingsWindowClass, kSettingsWindowTitle,
		kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
		frame.bottom - frame.top, owner, nullptr, GetModuleHandleW(nullptr), &panelWindow));
	if (window == nullptr) {
		error = "cannot make the settings window";
		return false;
	}
	// After the window, so that the owner takes input again before the
	// window goes, and the activation returns to it.
	const DisabledOwner disabled(owner);
	ShowWindow(window.get(), SW_SHOW);
	SetForegroundWindow(window.get());

	MessageWait wait;
	while (panelWindow.CurrentState() == PanelWindow::kOpen) {
		bool changed = false;
		if (panel.PreviewRuns() && Clock::now() >= panel.PreviewDeadline()) {
			panel.TickPreview();
			changed = true;
		}
		if (panelWindow.TakeChanged()) {
			panel.Draw();
			changed = true;
		}
		if (changed)
			InvalidateRect(window.get(), nullptr, FALSE);
		wait.Wait(panel.PreviewRuns() ? panel.PreviewDeadline() : Clock::time_point::max());
	}

	BMessage message;
	if (panelWindow.CurrentState() != PanelWindow::kClosed || !panel.SaveAndClose(message)) {
		panel.Close();
		return true;
	}
	if (opened && same_settings(message, opening))
		return true;
	return store.Save(message, error);
}

} // namespace host
