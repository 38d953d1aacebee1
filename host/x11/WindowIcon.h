// The icon of a window of the host's own, made from a frame of the face.
#ifndef HOST_X11_WINDOW_ICON_H
#define HOST_X11_WINDOW_ICON_H

#include <initializer_list>
#include <vector>

class BBitmap;


namespace host {

// The icon sizes a window offers, so that a panel, a task switcher and a
// title bar each find one near its own.
inline constexpr std::initializer_list<int> kWindowIconSizes = {16, 32, 48, 64, 128};


// The frame's centred square, each icon pixel the mean of the frame pixels
// it covers, as _NET_WM_ICON holds it: for each size, width, height, then
// opaque 0xAARRGGBB pixels row by row, one per element. Empty for a bitmap
// without pixels.
std::vector<unsigned long> window_icon(const BBitmap& frame, std::initializer_list<int> sizes);

} // namespace host

#endif
