// Whole files as bytes, for tests that check what a run left on disk.
#ifndef TESTS_SUPPORT_TEST_FILES_H
#define TESTS_SUPPORT_TEST_FILES_H

#include <filesystem>
#include <string>


namespace test {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Replaces the file with exactly these bytes.
void write_file(const std::filesystem::path& path, const std::string& bytes);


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
