#include "tests/support/host_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;


namespace test {

std::vector<std::string>
ProcessResult::ErrorLines() const
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < err.size()) {
		size_t end = err.find('\n', start);
		if (end == std::string::npos)
			end = err.size();
		lines.push_back(err.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}


Process::Process(const std::vector<std::string>& arguments, const ProcessOptions& options) :
	fDeadline(std::chrono::steady_clock::now() + options.timeout)
{
	std::vector<std::string> environment;
	for (char** variable = environ; *variable != nullptr; variable++) {
		const std::string entry = *variable;
		const std::string name = entry.substr(0, entry.find('='));
		bool replaced = false;
		for (const auto& [key, value] : options.environment)
			replaced |= key == name;
		for (const std::string& key : options.unset)
			replaced |= key == name;
		if (!replaced)
			environment.push_back(entry);
	}
	for (const auto& [key, value] : options.environment)
		environment.push_back(key + "=" + value);

	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (const std::string& entry : environment)
		envp.push_back(const_cast<char*>(entry.c_str()));
	envp.push_back(nullptr);

	int out[2];
	int err[2];
	if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
		throw std::runtime_error("pipe failed");
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	// The child starts with the default signal state, whatever the test
	// runner left blocked or ignored.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	sigset_t all;
	sigfillset(&all);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setsigdefault(&attributes, &all);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
	const int status = posix_spawn(&fPid, argv[0], &actions, &attributes, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	close(out[1]);
	close(err[1]);
	fOut = out[0];
	fErr = err[0];
	if (status != 0) {
		fPid = -1;
		fDone = true;
		fResult.err = std::string("spawn failed: ") + std::strerror(status);
	}
}


Process::~Process()
{
	if (!fDone && fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
	if (fOut >= 0)
		close(fOut);
	if (fErr >= 0)
		close(fErr);
}


// Reads what is there (waiting up to timeoutMs); false once both pipes are
// closed.
bool
Process::_Pump(int timeoutMs)
{
	pollfd entries[2] = {{fOut, POLLIN, 0}, {fErr, POLLIN, 0}};
	if (fOut < 0 && fErr < 0)
		return false;
	const int ready = poll(entries, 2, timeoutMs);
	if (ready < 0 && errno != EINTR)
		return false;
	int* fds[2] = {&fOut, &fErr};
	std::string* texts[2] = {&fResult.out, &fResult.err};
	for (int i = 0; i < 2; i++) {
		if (*fds[i] < 0 || entries[i].revents == 0)
			continue;
		char buffer[4096];
		const ssize_t got = read(*fds[i], buffer, sizeof buffer);
		if (got > 0)
			texts[i]->append(buffer, size_t(got));
		else if (got == 0 || errno != EINTR) {
			close(*fds[i]);
			*fds[i] = -1;
		}
	}
	return fOut >= 0 || fErr >= 0;
}


bool
Process::WaitForOutput(const std::string& text)
{
	while (fResult.out.find(text) == std::string::npos) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			fDeadline - std::chrono::steady_clock::now());
		if (left.count() <= 0 || !_Pump(int(left.count())))
			return fResult.out.find(text) != std::string::npos;
	}
	return true;
}


ProcessResult
Process::Wait()
{
	if (fDone)
		return fResult;
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			fDeadline - std::chrono::steady_clock::now());
		if (left.count() <= 0) {
			fResult.timedOut = true;
			kill(fPid, SIGKILL);
			break;
		}
		if (!_Pump(int(left.count())))
			break;
	}
	int status = 0;
	while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
	}
	fDone = true;
	if (WIFEXITED(status))
		fResult.exitStatus = WEXITSTATUS(status);
	else if (WIFSIGNALED(status))
		fResult.signal = WTERMSIG(status);
	return fResult;
}


ProcessResult
run_process(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
	Process process(arguments, options);
	return process.Wait();
}


std::string
host_binary()
{
	return ZZ_BINARY_DIR "/bin/zidozizivaz";
}


ProcessResult
run_host(const std::vector<std::string>& arguments, const ProcessOptions& options)
{
	std::vector<std::string> command = {host_binary()};
	command.insert(command.end(), arguments.begin(), arguments.end());
	return run_process(command, options);
}


ProcessResult
run_with_little_memory(const std::vector<std::string>& arguments, ProcessOptions options)
{
#if defined(__SANITIZE_ADDRESS__)
	const char* given = std::getenv("ASAN_OPTIONS");
	options.environment.emplace_back("ASAN_OPTIONS",
		std::string(given != nullptr ? given : "")
			+ ":allocator_may_return_null=1:max_allocation_size_mb=512");
	ProcessResult result = run_process(arguments, options);
	// Its note on each refused allocation is not the program's.
	std::string err;
	for (size_t start = 0; start < result.err.size();) {
		const size_t end = std::min(result.err.find('\n', start), result.err.size() - 1) + 1;
		const std::string_view line(result.err.data() + start, end - start);
		if (!(line.starts_with("==")
				&& line.find("WARNING: AddressSanitizer failed to allocate") != line.npos))
			err += line;
		start = end;
	}
	result.err = err;
	return result;
#else
	std::vector<std::string> limited = {"/bin/sh", "-c", "ulimit -v 600000 && exec \"$0\" \"$@\""};
	limited.insert(limited.end(), arguments.begin(), arguments.end());
	return run_process(limited, options);
#endif
}

} // namespace test
