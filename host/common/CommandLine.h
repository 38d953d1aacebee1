// The host's command line: XScreenSaver's option names, each with one dash
// or two.
#ifndef HOST_COMMON_COMMAND_LINE_H
#define HOST_COMMON_COMMAND_LINE_H

#include "host/common/FrameSize.h"

#include <SupportDefs.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace host {

// An X geometry, WxH+X+Y, each part optional as XParseGeometry reads it.
struct Geometry
{
	std::optional<FrameSize> size;
	// From the screen's left or top edge; negative: from its right or bottom
	// edge (-0 is kept apart from +0 by the flags).
	std::optional<int> x;
	std::optional<int> y;
	bool xFromRight = false;
	bool yFromBottom = false;

	bool operator==(const Geometry&) const = default;
};

// Frames of one full rise and fall of the relief.
inline constexpr int64 kDefaultOutputFrames = 40;


// Everything the command line can ask for; unset optionals keep the defaults
// named beside them.
struct Options
{
	// Where to draw. Without any of these: an own window (-geometry's size,
	// else --size, else the display's default). -window-id wins over -root;
	// both win over --fullscreen. -root and -window clear each other, as in
	// XScreenSaver's hacks.
	bool root = false; // the virtual root (XSCREENSAVER_WINDOW)
	std::optional<uint32> windowId; // -window-id: an X window id, not 0
	bool fullscreen = false;
	// Wayland's layer shell: a wallpaper or a screen locker's background
	// (--background), or above everything for idle daemons (--overlay), on
	// the outputs named by --wl-output (every output without it). Each rules
	// out the X11 places above and --fullscreen, which takes one --wl-output.
	bool background = false;
	bool overlay = false;
	std::vector<std::string> wlOutputs;
	// The display server: at most one of these; without them Wayland when
	// WAYLAND_DISPLAY is set, else X11 (see WaylandChoice.h).
	bool wayland = false;
	bool x11 = false;
	// Headless: exactly one of these, and none of the window choices above.
	std::optional<std::string> outputDir; // --output: frame-NNNN.png files
	bool headless = false; // --headless: frames are discarded
	std::optional<FrameSize> size; // --size (1..16384 each); 1024x768

	// The run.
	std::optional<int64> delay; // -delay USEC; the saver's TickSize()
	bool fps = false;
	std::optional<int64> frames; // --frames N; unlimited (40 for --output)
	std::optional<int> detail; // -detail 1..10, this run only

	// Files.
	std::optional<std::string> module; // --module; beside the executable
	std::optional<std::string> settings; // --settings; $XDG_CONFIG_HOME/...
	// --user-settings: the settings file even under a screen-saver daemon.
	bool userSettings = false;
	std::optional<std::string> pidFile; // --pid-file: the process id, while it runs

	// The settings panel.
	bool config = false;
	std::optional<std::string> screenshot; // --screenshot FILE.png, with --config

	// XScreenSaver's options for every hack. What cannot apply to a window
	// the host did not create is ignored there, as hacks do.
	bool window = false; // -window: the own window (the default)
	bool mono = false;
	bool install = false; // -install; -noinstall clears it
	std::optional<std::string> visual; // -visual for the own window
	bool pair = false;
	std::optional<std::string> display; // -display DPY; DISPLAY
	std::optional<Geometry> geometry; // -geometry WxH+X+Y, the own window
	std::vector<std::string> xrm; // -xrm RESOURCE, each in turn

	bool help = false;
	bool version = false;

	// The size of a headless run or of the own window.
	FrameSize FrameSizeOrDefault() const { return size.value_or(kDefaultFrameSize); }
	bool Headless() const { return outputDir.has_value() || headless; }
	// --background or --overlay.
	bool LayerMode() const { return background || overlay; }
};


// Reads the arguments after the program name. On a bad option or value it
// returns false with one line in `error` (without the program name and
// without a newline) that names the option; the caller exits with status 2.
bool parse_command_line(
	std::span<const char* const> arguments, Options& options, std::string& error);

// Whether the run takes its settings from the settings file. A run for
// XScreenSaver (-root, -window-id, or XSCREENSAVER_WINDOW set for a window of
// its own, where XScreenSaver's own hacks draw too) has XScreenSaver's
// command line as its only source: XScreenSaver leaves out an option that
// equals its default, so a saved value would show one detail in its dialog
// and draw another. There only --settings names a file to read, or
// --user-settings asks for it: daemons that run hacks from desktop entries
// (MATE's) have no dialog of their own, so the panel's file is the one source.
// The settings panel, --fullscreen and the headless runs always read the file.
bool reads_settings_file(const Options& options, bool xscreensaverWindowSet);

// The text for --help, ending in a newline.
std::string usage_text();

// The text for --version, ending in a newline.
std::string version_text();

// A window id as the options and XSCREENSAVER_WINDOW give it: hex with 0x or
// 0X, or decimal, the whole text, no plus sign, no spaces, no overflow, and
// never 0.
bool parse_window_id(std::string_view text, uint32& id);

} // namespace host

#endif
