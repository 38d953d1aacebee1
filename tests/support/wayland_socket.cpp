/*
 * Returns a file's first line, or an empty string when it cannot be opened.
 */
#include "tests/support/wayland_socket.h"

#include <fstream>


namespace test {

std::string
wayland_socket(const char* file)
{
	std::ifstream in(file);
	std::string path;
	std::getline(in, path);
	return path;
}

} // namespace test
