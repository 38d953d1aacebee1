#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


namespace test {

std::string
read_file(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}


void
write_file(const std::filesystem::path& path, const std::string& bytes)
{
	std::ofstream(path, std::ios::binary) << bytes;
}


std::vector<std::string>
folder_entries(const std::filesystem::path& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}


std::filesystem::path
home_path(const std::string& relative)
{
	const std::filesystem::path path = std::filesystem::path(std::getenv("HOME")) / relative;
	std::filesystem::create_directories(path.parent_path());
	return path;
}


int
run_as_user(const std::filesystem::path& folder, const std::function<int()>& body)
{
	const pid_t child = fork();
	if (child < 0)
		return -1;
	if (child == 0) {
		if (geteuid() == 0) {
			// nobody and nogroup, as on every Debian system.
			constexpr uid_t kNobody = 65534;
			constexpr gid_t kNoGroup = 65534;
			for (std::filesystem::path above = folder.parent_path();
				 above != above.root_path() && !above.empty(); above = above.parent_path()) {
				struct stat info;
				if (stat(above.c_str(), &info) == 0)
					chmod(above.c_str(), (info.st_mode & 07777) | S_IXOTH);
			}
			if (chown(folder.c_str(), kNobody, kNoGroup) != 0 || setgroups(0, nullptr) != 0
				|| setgid(kNoGroup) != 0 || setuid(kNobody) != 0)
				_exit(125);
		}
		_exit(body());
	}
	int status = 0;
	if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}


ScratchFolder::ScratchFolder(const std::string& prefix)
{
	std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
	if (mkdtemp(pattern.data()) != nullptr)
		fPath = pattern;
}


ScratchFolder::~ScratchFolder()
{
	std::error_code ignored;
	if (!fPath.empty())
		std::filesystem::remove_all(fPath, ignored);
}

} // namespace test
