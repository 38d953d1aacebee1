#include "tests/windows/support/screen_capture.h"

#include "host/windows/WindowsHandles.h"

#include <algorithm>
#include <thread>

#include <windows.h>


namespace test {

Frame
capture_screen(int left, int top, int width, int height)
{
	Frame frame;
	const HDC screen = GetDC(nullptr);
	const host::MemoryDcHandle memory(CreateCompatibleDC(screen));
	BITMAPINFO info = {};
	info.bmiHeader.biSize = sizeof(info.bmiHeader);
	info.bmiHeader.biWidth = width;
	info.bmiHeader.biHeight = -height;
	info.bmiHeader.biPlanes = 1;
	info.bmiHeader.biBitCount = 32;
	info.bmiHeader.biCompression = BI_RGB;
	void* bits = nullptr;
	const host::BitmapHandle bitmap(
		CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
	if (memory != nullptr && bitmap != nullptr) {
		const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
		if (BitBlt(memory.get(), 0, 0, width, height, screen, left, top, SRCCOPY)) {
			GdiFlush();
			const auto* words = static_cast<const uint32_t*>(bits);
			frame.width = width;
			frame.height = height;
			frame.words.assign(words, words + size_t(width) * height);
			// The unused byte is not the frame's.
			for (uint32_t& word : frame.words)
				word &= 0xffffff;
		}
		SelectObject(memory.get(), old);
	}
	ReleaseDC(nullptr, screen);
	return frame;
}


bool
wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
	const auto end = std::chrono::steady_clock::now() + timeout;
	for (;;) {
		MSG message;
		while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
			TranslateMessage(&message);
			DispatchMessageW(&message);
		}
		if (condition())
			return true;
		if (std::chrono::steady_clock::now() >= end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
}


bool
screen_shows_one_of(
	const std::vector<Frame>& frames, int left, int top, std::chrono::milliseconds timeout)
{
	if (frames.empty())
		return false;
	return wait_until(
		[&] {
			const Frame shown = capture_screen(left, top, frames[0].width, frames[0].height);
			return std::find(frames.begin(), frames.end(), shown) != frames.end();
		},
		timeout);
}

} // namespace test
