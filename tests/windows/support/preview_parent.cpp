#include "tests/windows/support/preview_parent.h"


namespace test {

namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;

} // namespace


PreviewParent::PreviewParent(int width, int height)
{
	WNDCLASSEXW windowClass = {};
	windowClass.cbSize = sizeof(windowClass);
	windowClass.lpfnWndProc = DefWindowProcW;
	windowClass.hInstance = GetModuleHandleW(nullptr);
	windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
	windowClass.lpszClassName = L"preview parent";
	RegisterClassExW(&windowClass);
	fWindow = CreateWindowExW(0, windowClass.lpszClassName, L"preview parent", kStyle, 40, 40, 100,
		100, nullptr, nullptr, windowClass.hInstance, nullptr);
	Resize(width, height);
}


void
PreviewParent::Resize(int width, int height)
{
	RECT frame = {0, 0, width, height};
	AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
	SetWindowPos(fWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
		SWP_NOMOVE | SWP_NOZORDER);
}


POINT
PreviewParent::Origin() const
{
	POINT origin = {0, 0};
	ClientToScreen(fWindow, &origin);
	return origin;
}


void
PreviewParent::Destroy()
{
	if (fWindow != nullptr)
		DestroyWindow(fWindow);
	fWindow = nullptr;
}

} // namespace test
