// Stands in for the mail program that mailto: URIs open: writes its
// arguments, one a line, into the file ZZ_MAIL_FILE names.
#include <cstdio>
#include <cstdlib>


int
main(int argc, char** argv)
{
	const char* path = std::getenv("ZZ_MAIL_FILE");
	std::FILE* file = path != nullptr ? std::fopen(path, "w") : nullptr;
	if (file == nullptr)
		return 1;
	for (int i = 1; i < argc; i++)
		std::fprintf(file, "%s\n", argv[i]);
	return std::fclose(file) == 0 ? 0 : 1;
}
