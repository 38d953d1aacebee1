// A scratch file for fuzz targets that read from a file: each input is
// written over it, in a private folder removed when the program ends.
#ifndef TESTS_FUZZ_FUZZ_FILE_H
#define TESTS_FUZZ_FUZZ_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>


class FuzzFile
{
public:
	FuzzFile()
	{
		std::string pattern
			= (std::filesystem::temp_directory_path() / "zidozizivaz-fuzz-XXXXXX").string();
		if (mkdtemp(pattern.data()) == nullptr) {
			std::perror("mkdtemp");
			std::abort();
		}
		fDirectory = pattern;
		fPath = (fDirectory / "input").string();
	}

	~FuzzFile()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fDirectory, ignored);
	}

	FuzzFile(const FuzzFile&) = delete;
	FuzzFile& operator=(const FuzzFile&) = delete;

	// Returns the file's name, holding exactly the given bytes.
	const char* Write(const uint8_t* data, size_t size)
	{
		std::FILE* file = std::fopen(fPath.c_str(), "wb");
		if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
			std::perror(fPath.c_str());
			std::abort();
		}
		return fPath.c_str();
	}

private:
	std::filesystem::path fDirectory;
	std::string fPath;
};

#endif
