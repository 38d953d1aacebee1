// ZIDoziziZivaz.scr: the ZIDoziziZivaz screen-saver module on Windows, as
// Windows' screen-saver settings run it (/s, /p HWND, /c[:HWND]).
#include "host/windows/ErrorReport.h"
#include "host/windows/RegistrySettings.h"
#include "host/windows/ScreenSaverCommand.h"
#include "host/windows/ScreenSaverRuns.h"

#include <ScreenSaver.h>

#include <WindowsText.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>


namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;


// The arguments after the program's name, as UTF-8.
std::vector<std::string>
arguments()
{
	std::vector<std::string> result;
	int count = 0;
	wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
	if (wide == nullptr)
		return result;
	for (int i = 1; i < count; i++)
		result.push_back(BPrivate::utf8_text(wide[i]));
	LocalFree(wide);
	return result;
}


int
run(const std::vector<std::string>& argumentList)
{
	host::ScreenSaverCommand command;
	std::string error;
	if (!host::parse_screen_saver_command(argumentList, command, error)) {
		host::report_error(error);
		return kExitUsage;
	}
	std::string warning;
	const int status = host::run_screen_saver(
		command, &instantiate_screen_saver, host::RegistrySettings(), warning, error);
	if (!warning.empty())
		host::report_warning(warning);
	if (status != 0)
		host::report_error(error);
	return status;
}

} // namespace


int
main()
{
	// A frame too large for the memory left ends the run with one line, not
	// with an abort.
	try {
		return run(arguments());
	} catch (const std::bad_alloc&) {
		host::report_error("out of memory");
	} catch (const std::exception& exception) {
		host::report_error(exception.what());
	}
	return kExitFailure;
}
