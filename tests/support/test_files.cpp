#include "tests/support/test_files.h"

#include <fstream>
#include <sstream>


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

}	// namespace test
