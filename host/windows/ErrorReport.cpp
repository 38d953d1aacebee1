#include "host/windows/ErrorReport.h"

#include "host/common/MessageLine.h"
#include "host/windows/WindowsHandles.h"

#include <WindowsText.h>

#include <string>

#include <windows.h>


namespace host {

namespace {

constexpr const char* kProgramName = "ZIDoziziZivaz";


// Writes the line to the handle: as characters to a console, as UTF-8 to a
// file or a pipe. False when the handle takes nothing.
bool
write_line(HANDLE handle, const std::string& line)
{
	if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
		return false;
	DWORD mode;
	DWORD written = 0;
	if (GetConsoleMode(handle, &mode)) {
		const std::wstring wide = BPrivate::wide_text(line);
		return WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr)
			&& written == wide.size();
	}
	return WriteFile(handle, line.data(), DWORD(line.size()), &written, nullptr)
		&& written == line.size();
}


// True when the line reached a console, a file or a pipe.
bool
print_to_console(const std::string& line)
{
	if (write_line(GetStdHandle(STD_ERROR_HANDLE), line))
		return true;
	if (!AttachConsole(ATTACH_PARENT_PROCESS))
		return false;
	const HANDLE opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
		FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
	if (opened == INVALID_HANDLE_VALUE)
		return false;
	const KernelHandle console(opened);
	return write_line(console.get(), line);
}

} // namespace


void
report_error(std::string_view text)
{
	const std::string message = escape_control_bytes(text);
	if (print_to_console(std::string(kProgramName) + ": " + message + "\n"))
		return;
	MessageBoxW(nullptr, BPrivate::wide_text(message).c_str(),
		BPrivate::wide_text(kProgramName).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}


void
report_warning(std::string_view text)
{
	print_to_console(std::string(kProgramName) + ": " + escape_control_bytes(text) + "\n");
}

} // namespace host
