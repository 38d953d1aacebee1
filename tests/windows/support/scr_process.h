// The .scr run as a process for a test, with what it writes on standard
// error and how it ends.
#ifndef TESTS_WINDOWS_SUPPORT_SCR_PROCESS_H
#define TESTS_WINDOWS_SUPPORT_SCR_PROCESS_H

#include "host/windows/WindowsHandles.h"

#include <chrono>
#include <string>
#include <vector>

#include <windows.h>


namespace test {

class ScrProcess
{
public:
	// Starts ZZ_SCR_PATH with the arguments, its standard output and error
	// a pipe that this reads once it has ended: the few lines it writes fit
	// in the pipe. (A program that the child starts, such as wine's desktop,
	// may keep the pipe open after the child ended.)
	explicit ScrProcess(const std::vector<std::string>& arguments);
	// Ends it when it still runs.
	~ScrProcess();

	ScrProcess(const ScrProcess&) = delete;
	ScrProcess& operator=(const ScrProcess&) = delete;

	bool Started() const { return fProcess != nullptr; }
	bool Running() const;
	DWORD Id() const { return fId; }
	// Its exit code, once it ended within the time-out (a guard against a
	// hang); -1 when it did not, and then it is ended.
	int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
	// What it wrote, once Wait returned.
	const std::string& Output() const { return fOutput; }

private:
	host::KernelHandle fProcess;
	DWORD fId = 0;
	host::KernelHandle fReadEnd;
	std::string fOutput;
};

// The top-level window of the process with this class, or null.
HWND window_of_process(DWORD process, const wchar_t* windowClass);

} // namespace test

#endif
