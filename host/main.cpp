// zidozizivaz: runs the ZIDoziziZivaz screen-saver module on Linux.
#include "host/CommandLine.h"

#include <cstdio>
#include <span>
#include <string>


int
main(int argc, char** argv)
{
	host::Options options;
	std::string error;
	if (!host::parse_command_line(std::span<const char* const>(argv + 1, argc - 1), options,
			error)) {
		std::fprintf(stderr, "zidozizivaz: %s\n", error.c_str());
		return 2;
	}
	if (options.help) {
		std::fputs(host::usage_text().c_str(), stdout);
		return 0;
	}
	if (options.version) {
		std::fputs(host::version_text().c_str(), stdout);
		return 0;
	}
	std::fprintf(stderr, "zidozizivaz: running a saver is not built yet\n");
	return 1;
}
