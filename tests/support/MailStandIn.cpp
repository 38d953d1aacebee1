#include "tests/support/MailStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>


namespace {

// Writes the arguments NUL-separated into a file of its own, renamed into
// place complete. It never evaluates them.
constexpr const char* kScript = R"(#!/bin/sh
records="$(dirname "$0")/records"
mkdir -p "$records"
: > "$records/.$$"
for argument in "$@"; do printf '%s\0' "$argument" >> "$records/.$$"; done
mv "$records/.$$" "$records/$$"
)";

} // namespace


bool
has_child_processes()
{
	const std::string self = std::to_string(getpid());
	for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
		const std::string name = entry.path().filename().string();
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::ifstream stat(entry.path() / "stat");
		std::string line;
		if (!std::getline(stat, line))
			continue;
		// pid (comm) state ppid ...; comm may hold spaces and parentheses.
		const size_t end = line.rfind(')');
		if (end == std::string::npos)
			continue;
		std::istringstream rest(line.substr(end + 1));
		std::string state;
		std::string parent;
		rest >> state >> parent;
		if (parent == self)
			return true;
	}
	return false;
}


MailStandIn::MailStandIn(bool installed)
{
	std::string folder
		= (std::filesystem::temp_directory_path() / "zidozizivaz-mail-XXXXXX").string();
	if (mkdtemp(folder.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	fFolder = folder;
	if (installed) {
		const auto script = fFolder / "xdg-email";
		std::ofstream(script) << kScript;
		std::filesystem::permissions(script, std::filesystem::perms::owner_all);
	}
	const char* path = getenv("PATH");
	fHadPath = path != nullptr;
	fOldPath = path != nullptr ? path : "";
	const std::string newPath
		= installed && fHadPath ? fFolder.string() + ":" + fOldPath : fFolder.string();
	setenv("PATH", newPath.c_str(), 1);
}


MailStandIn::~MailStandIn()
{
	if (fHadPath)
		setenv("PATH", fOldPath.c_str(), 1);
	else
		unsetenv("PATH");
	std::error_code ignored;
	std::filesystem::remove_all(fFolder, ignored);
}


std::vector<std::vector<std::string>>
MailStandIn::Launches() const
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (has_child_processes()) {
		if (std::chrono::steady_clock::now() > deadline) {
			ADD_FAILURE() << "a launched child did not end";
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	std::vector<std::vector<std::string>> launches;
	const auto records = fFolder / "records";
	if (!std::filesystem::exists(records))
		return launches;
	for (const auto& entry : std::filesystem::directory_iterator(records)) {
		if (entry.path().filename().string().starts_with("."))
			continue;
		std::ifstream file(entry.path(), std::ios::binary);
		std::vector<std::string> arguments;
		std::string argument;
		while (std::getline(file, argument, '\0'))
			arguments.push_back(argument);
		launches.push_back(arguments);
	}
	return launches;
}
