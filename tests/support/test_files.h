// Whole files as bytes, for tests that check what a run left on disk.
#ifndef TESTS_SUPPORT_TEST_FILES_H
#define TESTS_SUPPORT_TEST_FILES_H

#include <filesystem>
#include <functional>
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

// Runs `body` in a child process as an ordinary user, for whom file modes
// count: as the user nobody when the test runs as root (as CI does), after
// giving it `folder` and letting it pass through the folders above. The
// child's exit status (what `body` returned), or -1 when it did not exit.
int run_as_user(const std::filesystem::path& folder, const std::function<int()>& body);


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
