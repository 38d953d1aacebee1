// The tests' headless sway (the sway fixture): its sockets, swaymsg, the
// screen read back with grim, and input until a host ends.
#ifndef TESTS_SUPPORT_SWAY_SESSION_H
#define TESTS_SUPPORT_SWAY_SESSION_H

#include "tests/support/host_png.h"
#include "tests/support/host_process.h"

#include <string>
#include <vector>


namespace test {

class SwaySession
{
public:
	// Reads the fixture's socket from `socketFile` and points
	// WAYLAND_DISPLAY at it; false when there is none.
	bool Open(const char* socketFile);

	const std::string& Socket() const { return fSocket; }
	// WAYLAND_DISPLAY at the socket, no DISPLAY.
	ProcessOptions Environment() const;
	ProcessResult Sway(const std::vector<std::string>& command) const;
	// The screen as grim reads it, the whole layout or one output; false
	// when it cannot.
	bool Screen(PngImage& image, const std::string& output = "") const;

private:
	std::string fSocket;
	std::string fSwaySocket;
};


// Whether the process has ended (left to Wait to collect).
bool has_ended(const Process& process);

// Keys through a virtual keyboard until the host ends: a key sent before the
// host has its wl_keyboard is lost, so it is sent again.
ProcessResult type_until_it_ends(
	Process& host, const std::vector<std::string>& keys, const ProcessOptions& environment);

} // namespace test

#endif
