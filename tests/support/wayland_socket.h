// The sockets of the headless compositors that the Wayland tests share.
#ifndef TESTS_SUPPORT_WAYLAND_SOCKET_H
#define TESTS_SUPPORT_WAYLAND_SOCKET_H

#include <string>


namespace test {

// The absolute path (for WAYLAND_DISPLAY) that the wayland fixture wrote to
// `file` (ZZ_WESTON_SOCKET_FILE, ZZ_SWAY_SOCKET_FILE); empty when the
// compositor is not running.
std::string wayland_socket(const char* file);

} // namespace test

#endif
