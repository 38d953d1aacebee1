// The command line that Windows' screen-saver settings give a .scr: /s full
// screen, /p HWND the preview inside the window HWND, /c or /c:HWND the
// settings owned by HWND, nothing at all the settings. Plain C++, so that it
// reads alike wherever it is tested.
#ifndef HOST_WINDOWS_SCREEN_SAVER_COMMAND_H
#define HOST_WINDOWS_SCREEN_SAVER_COMMAND_H

#include <SupportDefs.h>

#include <span>
#include <string>


namespace host {

struct ScreenSaverCommand
{
	enum Mode {
		kFullScreen,
		kPreview,
		kSettings
	};

	Mode mode = kSettings;
	// The window that the preview draws in (/p), or that owns the settings
	// (/c:HWND); 0 for none.
	uint32 window = 0;
	// /s /fps: the frame rate and load in the bottom-left corner.
	bool fps = false;
};


// Reads the arguments after the program name: a letter of s, p, c after /
// or - in either case, the window's handle (decimal, or hex with 0x) after
// a colon or as the next argument; /s may be followed by /fps. False with
// one line in `error` for anything else (a missing or bad handle, another
// option, more arguments); the program then exits with status 2.
bool parse_screen_saver_command(
	std::span<const std::string> arguments, ScreenSaverCommand& command, std::string& error);

} // namespace host

#endif
