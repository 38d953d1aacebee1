#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <stdlib.h>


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
