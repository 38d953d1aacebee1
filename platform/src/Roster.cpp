// Launching the mail program. The one handler this system knows is xdg-email,
// which opens the user's mail client on a new message.
#include <Roster.h>

#include "platform/src/MailArguments.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;


namespace {

constexpr const char* kMailHandler = "xdg-email";


// Children whose waiter thread could not be started; reaped without waiting
// on the next launch.
std::mutex sUnreapedLock;
std::vector<pid_t> sUnreaped;


void
reap_finished()
{
	std::lock_guard<std::mutex> lock(sUnreapedLock);
	std::erase_if(sUnreaped, [](pid_t child) {
		int status;
		const pid_t result = waitpid(child, &status, WNOHANG);
		return result == child || (result == -1 && errno != EINTR);
	});
}


// The launch must not hold up the caller (xdg-email may run as long as the
// mail client does), and the child must not stay a zombie. A detached thread
// waits for exactly this child, so nothing else in the process is touched: no
// SIGCHLD handler, no fork of a threaded process.
void
reap_when_done(pid_t child)
{
	try {
		std::thread([child] {
			int status;
			while (waitpid(child, &status, 0) == -1 && errno == EINTR) {
			}
		}).detach();
	} catch (const std::system_error&) {
		std::lock_guard<std::mutex> lock(sUnreapedLock);
		sUnreaped.push_back(child);
	}
}


struct SpawnSettings
{
	SpawnSettings()
	{
		ready = posix_spawnattr_init(&attributes) == 0;
		if (!ready)
			return;
		if (posix_spawn_file_actions_init(&actions) != 0) {
			posix_spawnattr_destroy(&attributes);
			ready = false;
			return;
		}
		// The caller may block signals (a host that reads them from a
		// signalfd) or ignore some: the handler starts with the defaults, in
		// a process group of its own, reading nothing from our terminal.
		sigset_t none;
		sigemptyset(&none);
		sigset_t defaults;
		sigfillset(&defaults);
		sigdelset(&defaults, SIGKILL);
		sigdelset(&defaults, SIGSTOP);
		posix_spawnattr_setsigmask(&attributes, &none);
		posix_spawnattr_setsigdefault(&attributes, &defaults);
		posix_spawnattr_setpgroup(&attributes, 0);
		posix_spawnattr_setflags(
			&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
		posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
		posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
	}

	~SpawnSettings()
	{
		if (ready) {
			posix_spawn_file_actions_destroy(&actions);
			posix_spawnattr_destroy(&attributes);
		}
	}

	SpawnSettings(const SpawnSettings&) = delete;
	SpawnSettings& operator=(const SpawnSettings&) = delete;

	bool ready = false;
	posix_spawnattr_t attributes;
	posix_spawn_file_actions_t actions;
};

} // namespace


BRoster::BRoster()
{
}


BRoster::~BRoster()
{
}


status_t
BRoster::Launch(const char* mimeType, int argc, const char* const* argv, team_id* team) const
{
	BPrivate::MailArguments mail;
	if (const status_t status = BPrivate::read_mail_arguments(mimeType, argc, argv, mail);
		status != B_OK) {
		return status;
	}
	std::vector<std::string> arguments = {kMailHandler};
	for (const std::string& subject : mail.subjects) {
		arguments.push_back("--subject");
		arguments.push_back(subject);
	}
	if (!mail.uri.empty())
		arguments.push_back(mail.uri);

	std::vector<char*> vector;
	for (std::string& argument : arguments)
		vector.push_back(argument.data());
	vector.push_back(nullptr);

	reap_finished();
	SpawnSettings settings;
	if (!settings.ready)
		return B_LAUNCH_FAILED;
	pid_t child;
	if (posix_spawnp(
			&child, kMailHandler, &settings.actions, &settings.attributes, vector.data(), environ)
		!= 0) {
		return B_LAUNCH_FAILED;
	}
	reap_when_done(child);
	if (team != nullptr)
		*team = team_id(child);
	return B_OK;
}
