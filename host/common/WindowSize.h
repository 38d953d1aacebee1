// The size of a window of the host's own when none is given, on X11 and on
// Wayland alike.
#ifndef HOST_COMMON_WINDOW_SIZE_H
#define HOST_COMMON_WINDOW_SIZE_H

#include "host/common/FrameSize.h"


namespace host {

// An own window's size when none is given: 1024x768 times dpi / 96, made
// smaller in proportion where it would be wider or higher than nine tenths
// of the screen; at least 1x1.
FrameSize default_window_size(double dpi, int screenWidth, int screenHeight);

} // namespace host

#endif
