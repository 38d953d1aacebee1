// Test entry point: every test process gets a HOME and XDG_CONFIG_HOME of its
// own, so that no test reads or writes the user's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>


int
main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);

	std::string home
		= (std::filesystem::temp_directory_path() / "zidozizivaz-test-XXXXXX").string();
	if (mkdtemp(home.data()) == nullptr)
		return 1;
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);

	const int result = RUN_ALL_TESTS();
	std::error_code ignored;
	std::filesystem::remove_all(home, ignored);
	return result;
}
