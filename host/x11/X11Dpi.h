// The display's DPI, as the desktop's toolkits take it: the Xft.dpi resource
// when it is set, else the screen's size in millimetres; and the own window's
// size that follows from it.
#ifndef HOST_X11_X11_DPI_H
#define HOST_X11_X11_DPI_H

#include "host/common/FrameSize.h"
#include "host/common/FrameTarget.h"
#include "host/common/WindowSize.h"

#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>


namespace host {

// Xft.dpi (class Xft.Dpi) from the server's resources (RESOURCE_MANAGER's
// text; null or empty for none) with the -xrm lines merged over them in
// order, as Xrm merges them (a later line wins over an earlier one of the
// same name). None when it is unset or not a positive finite number.
std::optional<double> xft_dpi(const char* serverResources, const std::vector<std::string>& lines);

// The display's DPI: xft_dpi of its resources and `lines`, else the mean of
// the default screen's horizontal and vertical pixels per inch (the one that
// is a positive finite number, when only one is) rounded to a whole number,
// else kDefaultDpi.
double display_dpi(Display* display, const std::vector<std::string>& lines);


} // namespace host

#endif
