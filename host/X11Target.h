// The X11 output as the frame runner sees it, chosen by the command line.
#ifndef HOST_X11_TARGET_H
#define HOST_X11_TARGET_H

#include "host/CommandLine.h"
#include "host/FrameTarget.h"

#include <memory>
#include <string>


namespace host {

// The target the options ask for: -window-id, else -root (the window in
// XSCREENSAVER_WINDOW, else the root window), else --fullscreen, else an own
// window of --size (1024x768). Null and one line in `error` when there is no
// display, no such window or no usable visual.
std::unique_ptr<FrameTarget> open_x11_target(const Options& options, std::string& error);

}	// namespace host

#endif
