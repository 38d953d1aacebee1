/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until a whole line has come, the pipe has closed or the wait has run out. The other
 * methods then act on the pid it stored, where a value above zero means a child that is still to
 * be reaped.
 */
#include "tests/support/x11_private_server.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;


X11PrivateServer::X11PrivateServer(const std::vector<std::string>& extraArguments)
{
	int pipeFds[2];
	// O_CLOEXEC keeps the read end out of the server; the copy that dup2 makes at descriptor 3
	// lacks the flag and survives the exec.
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return;
	// Xvfb writes the display number it took to this descriptor.
	const std::string writeEnd = "3";
	std::vector<std::string> arguments = {"/usr/bin/Xvfb", "-displayfd", writeEnd, "-screen", "0",
		"320x240x24", "-nolisten", "tcp", "-noreset"};
	arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	// The test process may block signals that the server needs.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
	const int status = posix_spawn(&fPid, argv[0], &actions, &attributes, argv.data(), environ);
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	// The server must hold the last write end, or a server that exits without an answer would give
	// no end of file.
	close(pipeFds[1]);
	if (status != 0) {
		fPid = -1;
		close(pipeFds[0]);
		return;
	}

	std::string number;
	for (;;) {
		pollfd entry = {pipeFds[0], POLLIN, 0};
		// A guard against a server that never answers.
		if (poll(&entry, 1, 30000) <= 0)
			break;
		char c;
		const ssize_t got = read(pipeFds[0], &c, 1);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0 || c == '\n')
			break;
		// The bytes "9", "9" and a newline give the number "99" and the name ":99".
		number += c;
	}
	close(pipeFds[0]);
	// Without a number the name stays empty, but fPid is still set, so the destructor ends the
	// child all the same.
	if (!number.empty())
		fName = ":" + number;
}


X11PrivateServer::~X11PrivateServer()
{
	if (fPid > 0) {
		// A stopped server would not see the SIGTERM.
		kill(fPid, SIGCONT);
		kill(fPid, SIGTERM);
		waitpid(fPid, nullptr, 0);
	}
}


void
X11PrivateServer::Kill()
{
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
		// The pid is reaped and may be reused; clearing it keeps later calls and the destructor
		// from signalling a stranger.
		fPid = -1;
	}
}


void
X11PrivateServer::Stop()
{
	if (fPid > 0)
		kill(fPid, SIGSTOP);
}


void
X11PrivateServer::Continue()
{
	if (fPid > 0)
		kill(fPid, SIGCONT);
}
