// Loading the saver module: a file that cannot be used gives one line naming
// it and the reason (and the program status 1), a usable one gives its
// factory, and the image is unloaded when its owner goes. The default module
// is the one beside the program.
#include <gtest/gtest.h>

#include "host/posix/ModuleImage.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <dlfcn.h>

namespace fs = std::filesystem;


namespace {

const std::string kFakeSaver = ZZ_BINARY_DIR "/tests/modules/host_fake_saver";
const std::string kOrderSaver = ZZ_BINARY_DIR "/tests/modules/host_order_saver";
const std::string kPlatformLibrary = ZZ_BINARY_DIR "/lib/zidozizivaz/libzidozizivaz-platform.so";


// A copy of the first `size` bytes of a file.
fs::path
truncated_copy(const std::string& from, size_t size, const std::string& name)
{
	std::ifstream in(from, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const fs::path path = test::home_path("modules/" + name);
	std::ofstream(path, std::ios::binary) << bytes.substr(0, size);
	return path;
}


// Whether the image at `path` is loaded in this process.
bool
is_loaded(const std::string& path)
{
	void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
	if (handle == nullptr)
		return false;
	// RTLD_NOLOAD still counts a reference.
	dlclose(handle);
	return true;
}

} // namespace


TEST(HostModuleImage, UnusableFilesGiveOneLineNamingFileAndReason)
{
	const fs::path text = test::home_path("modules/text-module");
	std::ofstream(text) << "not a module\n";
	const fs::path empty = test::home_path("modules/empty-module");
	std::ofstream(empty).flush();
	const fs::path folder = test::home_path("modules/folder-module");
	fs::create_directories(folder);

	const struct
	{
		std::string path;
		const char* reason;
	} cases[] = {
		{test::home_path("modules/missing").string(), "No such file"},
		{text.string(), "not a shared object"},
		{empty.string(), "not a shared object"},
		{folder.string(), "directory"},
		{truncated_copy(kPlatformLibrary, 64, "header-only").string(), "truncated"},
		{truncated_copy(kPlatformLibrary, 5000, "short").string(), "truncated"},
		{truncated_copy(kPlatformLibrary, 40000, "cut").string(), "truncated"},
		{kPlatformLibrary, "instantiate_screen_saver"},
	};
	for (const auto& c : cases) {
		std::string error;
		EXPECT_EQ(host::ModuleImage::Load(c.path, error), nullptr) << c.path;
		EXPECT_NE(error.find(c.path), std::string::npos) << error;
		EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " in " << error;
		EXPECT_EQ(error.find('\n'), std::string::npos);

		// The program says the same in one line, with status 1.
		const test::ProcessResult result
			= test::run_host({"--headless", "--size", "32x24", "--module", c.path});
		EXPECT_EQ(result.exitStatus, 1) << c.path;
		ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
		EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
	}
}


TEST(HostModuleImage, LoadsAModuleAndFindsItsFactory)
{
	std::string error;
	const auto image = host::ModuleImage::Load(kFakeSaver, error);
	ASSERT_NE(image, nullptr) << error;
	EXPECT_NE(image->Factory(), nullptr);
	EXPECT_EQ(image->Path(), kFakeSaver);
}


TEST(HostModuleImage, DefaultModuleIsBesideTheProgramNotInTheWorkingFolder)
{
	std::string error;
	const std::string path = host::default_module_path(error);
	// The test program lives in build/tests, so "beside" it is build/lib/...
	EXPECT_EQ(path, fs::path(ZZ_BINARY_DIR "/lib/zidozizivaz/ZIDoziziZivaz").lexically_normal())
		<< error;

	// A module in the working folder's ../lib is not taken.
	const fs::path work = test::home_path("modules/work");
	fs::create_directories(work / "bin");
	fs::create_directories(work / "lib/zidozizivaz");
	fs::copy_file(
		kFakeSaver, work / "lib/zidozizivaz/ZIDoziziZivaz", fs::copy_options::overwrite_existing);
	const fs::path saved = fs::current_path();
	fs::current_path(work / "bin");
	EXPECT_EQ(host::default_module_path(error), path);
	fs::current_path(saved);
}


TEST(HostModuleImage, TheImageIsUnloadedWhenItsOwnerGoes)
{
	std::string error;
	auto image = host::ModuleImage::Load(kOrderSaver, error);
	ASSERT_NE(image, nullptr) << error;
	EXPECT_TRUE(is_loaded(kOrderSaver));
	image.reset();
	EXPECT_FALSE(is_loaded(kOrderSaver));
}
