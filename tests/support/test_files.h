// Whole files as bytes, for tests that check what a run left on disk.
#ifndef TESTS_SUPPORT_TEST_FILES_H
#define TESTS_SUPPORT_TEST_FILES_H

#include <filesystem>
#include <string>
#include <vector>


namespace test {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void write_file(const std::filesystem::path& path, const std::string& bytes);

// The names of a folder's entries, sorted.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

// HOME/relative, its folders made; every test has a HOME of its own.
std::filesystem::path home_path(const std::string& relative);


// A fresh folder under the temporary directory, removed with all it holds
// when this goes; Path() is empty when it could not be made.
class ScratchFolder
{
public:
	explicit ScratchFolder(const std::string& prefix);
	~ScratchFolder();

	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	const std::filesystem::path& Path() const { return fPath; }

private:
	std::filesystem::path fPath;
};

} // namespace test

#endif
