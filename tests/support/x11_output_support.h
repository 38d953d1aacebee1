// The X11 output on a window a test made, as the output tests open it.
#ifndef TESTS_SUPPORT_X11_OUTPUT_SUPPORT_H
#define TESTS_SUPPORT_X11_OUTPUT_SUPPORT_H

#include <gtest/gtest.h>

#include "host/x11/X11Output.h"

#include <memory>
#include <string>


namespace test {

// The output on `window` of `display` (empty: DISPLAY's), with shared memory
// where the server offers it or without; a failure to open it fails the test
// that asked, with its line.
inline std::unique_ptr<host::X11Output>
open_window_id(Window window, bool sharedMemory = true, const std::string& display = "")
{
	host::X11Placement placement;
	placement.kind = host::X11Placement::kWindowId;
	placement.windowId = window;
	placement.display.sharedMemory = sharedMemory;
	placement.display.name = display;
	std::string error;
	auto target = host::X11Output::Open(placement, error);
	EXPECT_NE(target, nullptr) << error;
	EXPECT_EQ(error, "");
	return target;
}

} // namespace test

#endif
