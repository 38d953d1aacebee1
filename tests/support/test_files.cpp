#include "tests/support/test_files.h"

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
