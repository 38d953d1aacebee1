// An X server of a test's own, for what would disturb the shared one (a
// server that goes away under its clients).
#ifndef TESTS_SUPPORT_X11_PRIVATE_SERVER_H
#define TESTS_SUPPORT_X11_PRIVATE_SERVER_H

#include <string>
#include <vector>

#include <sys/types.h>


class X11PrivateServer
{
public:
	// Starts Xvfb with a small screen and the extra arguments; Name() is
	// empty when it did not start.
	explicit X11PrivateServer(const std::vector<std::string>& extraArguments = {});
	~X11PrivateServer();

	X11PrivateServer(const X11PrivateServer&) = delete;
	X11PrivateServer& operator=(const X11PrivateServer&) = delete;

	// ":N".
	const std::string& Name() const { return fName; }
	// Ends the server at once (SIGKILL), as a crash would.
	void Kill();
	// Stops the server (SIGSTOP): it keeps its clients' connections and
	// answers nothing, as a stalled remote one; Continue lets it go on.
	void Stop();
	void Continue();

private:
	pid_t fPid = -1;
	std::string fName;
};


#endif
