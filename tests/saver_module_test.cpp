// The module image as the host sees it: a file that exports exactly the
// factory and the version variable.
#include <gtest/gtest.h>

#include <ScreenSaver.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <dlfcn.h>


namespace {

// Examines the built module as a binary instead of linking its code. One test lists the symbols it
// exports through nm; the other loads it, looks up the factory and the version by name, and makes
// a saver. Both use this path, so the module has to be built before they run.
const std::string kModule = ZZ_BINARY_DIR "/lib/zidozizivaz/ZIDoziziZivaz";


std::set<std::string>
defined_dynamic_symbols(const std::string& file)
{
	std::set<std::string> symbols;
	const std::string command = "nm -D --defined-only --format=posix '" + file + "'";
	std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
	if (!pipe)
		return symbols;
	char line[1024];
	while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
		std::string name(line);
		// The name is the first field, so "saverVersionID B 0 4" gives "saverVersionID".
		symbols.insert(name.substr(0, name.find(' ')));
	}
	return symbols;
}

} // namespace


TEST(SaverModule, ExportsOnlyTheFactoryAndTheVersion)
{
	EXPECT_EQ(defined_dynamic_symbols(kModule),
		(std::set<std::string>{"instantiate_screen_saver", "saverVersionID"}));
}


TEST(SaverModule, LoadsAndMakesASaver)
{
	void* image = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(image, nullptr) << dlerror();
	auto factory = reinterpret_cast<decltype(&instantiate_screen_saver)>(
		dlsym(image, "instantiate_screen_saver"));
	ASSERT_NE(factory, nullptr);
	const auto* version = static_cast<const int32*>(dlsym(image, "saverVersionID"));
	ASSERT_NE(version, nullptr);
	EXPECT_EQ(*version, 0);

	BScreenSaver* saver = factory(nullptr, 1);
	ASSERT_NE(saver, nullptr);
	EXPECT_EQ(saver->InitCheck(), B_OK);
	EXPECT_EQ(saver->StartSaver(nullptr, true), B_ERROR);
	// The saver's code, its destructor included, lives in the image, so it must go before dlclose.
	delete saver;
	dlclose(image);
}
