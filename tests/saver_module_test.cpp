// The module image as the host sees it: a file that exports exactly the
// factory and the version variable (and Haiku's version markers where the
// compiler put them in), and that imports none of the platform's per-frame
// drawing calls.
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


// The dynamic symbols of a file that it defines, or with `which`
// "--undefined-only", that it imports.
std::set<std::string>
dynamic_symbols(const std::string& file, const char* which = "--defined-only")
{
	std::set<std::string> symbols;
	const std::string command = std::string("nm -D ") + which + " --format=posix '" + file + "'";
	std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
	if (!pipe)
		return symbols;
	char line[1024];
	while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
		std::string name(line);
		symbols.insert(name.substr(0, name.find(' ')));
	}
	return symbols;
}

} // namespace


TEST(SaverModule, ExportsOnlyTheFactoryAndTheVersion)
{
	EXPECT_EQ(dynamic_symbols(kModule),
		(std::set<std::string>{"instantiate_screen_saver", "saverVersionID"}));
}


TEST(SaverModule, TheExportMapKeepsHaikusVersionMarkers)
{
	// Haiku's runtime loader reads them to tell the ABI of the image.
	EXPECT_EQ(dynamic_symbols(ZZ_BINARY_DIR "/tests/modules/abi_marker_module"),
		(std::set<std::string>{"instantiate_screen_saver", "saverVersionID",
			"_gSharedObjectHaikuVersion", "_gSharedObjectHaikuABI"}));
}


TEST(SaverModule, ImportsNoneOfThePlatformsDrawingCallsForItsFrame)
{
	// The frame's triangles are filled by the module itself: the platform's
	// views may fill differently, later, and at a message each.
	const std::set<std::string> imports = dynamic_symbols(kModule, "--undefined-only");
	ASSERT_TRUE(imports.count("_ZN5BView10DrawBitmapEPK7BBitmap5BRectS3_")) << "nm failed?";
	// (The buffer's table of virtual calls names the bitmap's AddChild and
	// RemoveChild, which nothing calls.)
	for (const char* call : {
			 "_ZN5BViewC1E5BRectPKcjj",
			 "_ZN5BView12FillTriangleE6BPointS0_S0_7pattern",
			 "_ZN5BView23ConstrainClippingRegionEP7BRegion",
			 "_ZNK5BView4SyncEv",
			 "_ZNK5BView5FlushEv",
			 "_ZN7BBitmap4LockEv",
		 })
		EXPECT_EQ(imports.count(call), 0u) << call;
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
