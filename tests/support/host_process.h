// Runs a program for a test and collects what it printed and how it ended.
#ifndef TESTS_SUPPORT_HOST_PROCESS_H
#define TESTS_SUPPORT_HOST_PROCESS_H

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>


namespace test {

struct ProcessResult
{
	// The exit status, or -1 when the process was killed by a signal.
	int exitStatus = -1;
	// The signal that killed it, or 0.
	int signal = 0;
	bool timedOut = false;
	std::string out;
	std::string err;

	// The lines of standard error, without their newlines.
	std::vector<std::string> ErrorLines() const;
};


struct ProcessOptions
{
	// Added to (or replacing in) the test's own environment.
	std::vector<std::pair<std::string, std::string>> environment;
	// Variables taken out of the environment.
	std::vector<std::string> unset;
	// A guard against a hang: the process is killed after this long.
	std::chrono::milliseconds timeout{60000};
};


// A process that runs while the test goes on; Wait collects it.
class Process
{
public:
	Process(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
	~Process();

	Process(const Process&) = delete;
	Process& operator=(const Process&) = delete;

	pid_t Pid() const { return fPid; }
	// Reads its output until it ends (or the timeout, from construction).
	ProcessResult Wait();
	// Waits until the text appears on standard output (or the process
	// ends, or the timeout passes); true when it appeared.
	bool WaitForOutput(const std::string& text);

private:
	bool _Pump(int timeoutMs);

	pid_t fPid = -1;
	int fOut = -1;
	int fErr = -1;
	std::chrono::steady_clock::time_point fDeadline;
	ProcessResult fResult;
	bool fDone = false;
};


// Runs the program to its end.
ProcessResult run_process(
	const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// The host as built: ZZ_BINARY_DIR/bin/zidozizivaz.
std::string host_binary();

// Runs the host with the arguments.
ProcessResult run_host(
	const std::vector<std::string>& arguments, const ProcessOptions& options = {});

// Runs the program where no allocation of 1 GiB succeeds: with 600 MB of
// address space (RLIMIT_AS, set before exec), or under AddressSanitizer,
// whose shadow memory needs more than that, with its limit of 512 MiB for one
// allocation.
ProcessResult run_with_little_memory(
	const std::vector<std::string>& arguments, ProcessOptions options = {});

} // namespace test

#endif
