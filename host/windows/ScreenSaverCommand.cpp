#include "host/windows/ScreenSaverCommand.h"

#include "host/common/CommandLine.h"

#include <string_view>


namespace host {

namespace {

constexpr const char* kUsage = "use /s, /p HWND or /c[:HWND]";


char
lower(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}


// The option's letter in lower case, and in `rest` what follows it after a
// colon; 0 when the argument is no option of one letter.
char
option_letter(std::string_view argument, std::string_view& rest)
{
	if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-'))
		return 0;
	rest = argument.substr(2);
	if (!rest.empty()) {
		if (rest[0] != ':')
			return 0;
		rest.remove_prefix(1);
	}
	return lower(argument[1]);
}


bool
is_fps_option(std::string_view argument)
{
	if (argument.size() != 4 || (argument[0] != '/' && argument[0] != '-'))
		return false;
	return lower(argument[1]) == 'f' && lower(argument[2]) == 'p' && lower(argument[3]) == 's';
}

} // namespace


bool
parse_screen_saver_command(
	std::span<const std::string> arguments, ScreenSaverCommand& command, std::string& error)
{
	command = ScreenSaverCommand();
	// Windows runs a .scr without arguments for its settings.
	if (arguments.empty())
		return true;

	std::string_view handle;
	const char letter = option_letter(arguments[0], handle);
	size_t used = 1;
	if (letter == 's' && handle.empty()) {
		command.mode = ScreenSaverCommand::kFullScreen;
		if (arguments.size() > 1 && is_fps_option(arguments[1])) {
			command.fps = true;
			used = 2;
		}
	} else if (letter == 'p' || letter == 'c') {
		command.mode = letter == 'p' ? ScreenSaverCommand::kPreview : ScreenSaverCommand::kSettings;
		if (handle.empty() && arguments.size() > 1) {
			handle = arguments[1];
			used = 2;
		}
		// The settings may go without an owner; the preview needs its window.
		if (handle.empty() && letter == 'p') {
			error = std::string("/p needs the handle of the window to draw in (") + kUsage + ")";
			return false;
		}
		if (!handle.empty() && !parse_window_id(handle, command.window)) {
			error = "not a window handle: '" + std::string(handle) + "' (" + kUsage + ")";
			return false;
		}
	} else {
		error = "unknown option '" + arguments[0] + "' (" + kUsage + ")";
		return false;
	}
	if (arguments.size() > used) {
		error = "unexpected argument '" + arguments[used] + "' (" + kUsage + ")";
		return false;
	}
	return true;
}

} // namespace host
