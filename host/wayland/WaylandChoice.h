// Which display server a run that draws on a screen uses.
#ifndef HOST_WAYLAND_WAYLAND_CHOICE_H
#define HOST_WAYLAND_WAYLAND_CHOICE_H

#include "host/common/CommandLine.h"

#include <vector>


namespace host {

enum class DisplayServer {
	kWayland,
	kX11
};

// The servers to try, in turn, until one can be reached: -root, -window-id
// and --x11 are X11's alone; --wayland and the layer modes Wayland's alone;
// otherwise Wayland when WAYLAND_DISPLAY is set, then X11 when there is an X
// display to try (DISPLAY set, or -display), else X11 alone.
std::vector<DisplayServer> display_servers(
	const Options& options, bool waylandDisplaySet, bool displaySet);

} // namespace host

#endif
