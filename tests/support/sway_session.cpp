#include "tests/support/sway_session.h"

#include "tests/support/test_files.h"
#include "tests/support/wayland_socket.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>


namespace test {

using namespace std::chrono_literals;


bool
SwaySession::Open(const char* socketFile)
{
	fSocket = wayland_socket(socketFile);
	if (fSocket.empty())
		return false;
	fSwaySocket = std::filesystem::path(fSocket).parent_path() / "sway-ipc.sock";
	setenv("WAYLAND_DISPLAY", fSocket.c_str(), 1);
	return true;
}


ProcessOptions
SwaySession::Environment() const
{
	ProcessOptions options;
	options.environment = {{"WAYLAND_DISPLAY", fSocket}};
	options.unset = {"DISPLAY"};
	return options;
}


ProcessResult
SwaySession::Sway(const std::vector<std::string>& command) const
{
	std::vector<std::string> arguments = {"/usr/bin/swaymsg", "-s", fSwaySocket};
	arguments.insert(arguments.end(), command.begin(), command.end());
	return run_process(arguments, Environment());
}


bool
SwaySession::Screen(PngImage& image, const std::string& output) const
{
	const std::string path = home_path("screen.png").string();
	std::vector<std::string> arguments = {"/usr/bin/grim", "-t", "png"};
	if (!output.empty())
		arguments.insert(arguments.end(), {"-o", output});
	arguments.push_back(path);
	std::string error;
	return run_process(arguments, Environment()).exitStatus == 0 && read_png(path, image, error);
}


bool
has_ended(const Process& process)
{
	siginfo_t info = {};
	return waitid(P_PID, id_t(process.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0
		|| info.si_pid != 0;
}


ProcessResult
type_until_it_ends(
	Process& host, const std::vector<std::string>& keys, const ProcessOptions& environment)
{
	for (const auto guard = std::chrono::steady_clock::now() + 20s;
		 std::chrono::steady_clock::now() < guard && !has_ended(host);) {
		std::vector<std::string> arguments = {"/usr/bin/wtype"};
		arguments.insert(arguments.end(), keys.begin(), keys.end());
		run_process(arguments, environment);
		if (!has_ended(host))
			std::this_thread::sleep_for(100ms);
	}
	return host.Wait();
}

} // namespace test
