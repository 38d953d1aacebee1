// The visual of a window of the host's own: the one -visual names where the
// host can draw with it, else the screen's default.
#ifndef HOST_X11_X11_VISUAL_CHOICE_H
#define HOST_X11_X11_VISUAL_CHOICE_H

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>


namespace host {

// `wanted` is empty or "default" (the default visual), "best" (the one with
// the most colours), a class name in any case ("TrueColor", ...: the class's
// visual with the most colours) or a visual id (0x and hex digits, or
// decimal). Where that cannot be honoured (no such visual, one the host
// cannot draw with, an unknown name), `warning` gets one line and the
// default visual is chosen. Where the host cannot draw with the default
// visual either, the visual with the most colours that it can draw with;
// false and one line in `error` when there is none.
bool choose_own_visual(Display* display, int screen, const std::string& wanted, XVisualInfo& chosen,
	std::string& warning, std::string& error);

} // namespace host


#endif
