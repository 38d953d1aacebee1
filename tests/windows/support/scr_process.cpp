#include "tests/windows/support/scr_process.h"

#include <gtest/gtest.h>


namespace test {

namespace {

std::wstring
wide(const std::string& text)
{
	return std::wstring(text.begin(), text.end());
}


struct WindowSearch
{
	DWORD process;
	const wchar_t* windowClass;
	HWND found;
};


BOOL CALLBACK
match_window(HWND window, LPARAM parameter)
{
	auto* search = reinterpret_cast<WindowSearch*>(parameter);
	DWORD process = 0;
	GetWindowThreadProcessId(window, &process);
	wchar_t name[128];
	if (process == search->process && GetClassNameW(window, name, 128) > 0
		&& std::wstring(name) == search->windowClass) {
		search->found = window;
		return FALSE;
	}
	return TRUE;
}

} // namespace


ScrProcess::ScrProcess(const std::vector<std::string>& arguments)
{
	std::wstring commandLine = L"\"" + wide(ZZ_SCR_PATH) + L"\"";
	for (const std::string& argument : arguments)
		commandLine += L" " + wide(argument);

	SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
	HANDLE readEnd = nullptr;
	HANDLE writeEnd = nullptr;
	if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
		ADD_FAILURE() << "no pipe";
		return;
	}
	fReadEnd.reset(readEnd);
	// The child's end alone is inherited; this process's copy goes at the
	// end of the constructor.
	const host::KernelHandle childEnd(writeEnd);
	SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
	STARTUPINFOW startup = {};
	startup.cb = sizeof(startup);
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = nullptr;
	startup.hStdOutput = writeEnd;
	startup.hStdError = writeEnd;
	PROCESS_INFORMATION information = {};
	if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
			&startup, &information)) {
		ADD_FAILURE() << "cannot start " << ZZ_SCR_PATH;
		return;
	}
	fProcess.reset(information.hProcess);
	fId = information.dwProcessId;
	CloseHandle(information.hThread);
}


ScrProcess::~ScrProcess()
{
	if (Running())
		TerminateProcess(fProcess.get(), 9);
	Wait();
}


bool
ScrProcess::Running() const
{
	return fProcess != nullptr && WaitForSingleObject(fProcess.get(), 0) == WAIT_TIMEOUT;
}


int
ScrProcess::Wait(std::chrono::milliseconds timeout)
{
	if (fProcess == nullptr)
		return -1;
	const bool ended = WaitForSingleObject(fProcess.get(), DWORD(timeout.count())) == WAIT_OBJECT_0;
	if (!ended) {
		TerminateProcess(fProcess.get(), 9);
		WaitForSingleObject(fProcess.get(), INFINITE);
	}
	char buffer[4096];
	DWORD waiting = 0;
	DWORD got = 0;
	while (PeekNamedPipe(fReadEnd.get(), nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0
		&& ReadFile(fReadEnd.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
		fOutput.append(buffer, got);
	}
	DWORD code = 0;
	GetExitCodeProcess(fProcess.get(), &code);
	return ended ? int(code) : -1;
}


HWND
window_of_process(DWORD process, const wchar_t* windowClass)
{
	WindowSearch search = {process, windowClass, nullptr};
	EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
	return search.found;
}

} // namespace test
