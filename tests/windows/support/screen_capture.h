// What the screen shows, read back through GDI as pixel words.
#ifndef TESTS_WINDOWS_SUPPORT_SCREEN_CAPTURE_H
#define TESTS_WINDOWS_SUPPORT_SCREEN_CAPTURE_H

#include "tests/windows/support/png_frames.h"

#include <chrono>
#include <functional>
#include <vector>


namespace test {

// The screen's pixels in the rectangle (screen coordinates).
Frame capture_screen(int left, int top, int width, int height);

// Captures the rectangle until it equals one of `frames` (true), or the
// time-out passes (false): a guard against a hang, long enough for the
// frames to cycle.
bool screen_shows_one_of(const std::vector<Frame>& frames, int left, int top,
	std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Waits until `condition` holds (true), or the time-out passes (false),
// handling the thread's window messages meanwhile.
bool wait_until(const std::function<bool()>& condition,
	std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace test

#endif
