// How a run ends when it is asked to: SIGTERM and SIGINT stop the saver,
// delete it and unload the image, in that order, with status 0.
#include "host/ModuleImage.h"

#include "tests/support/host_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <dlfcn.h>


namespace {

const std::string kOrderSaver = ZZ_BINARY_DIR "/tests/modules/reliability_order_saver";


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

}	// namespace


TEST(ReliabilityShutdown, StopSignalsStopDeleteAndUnloadInThatOrder)
{
	for (const int signal : {SIGTERM, SIGINT}) {
		SCOPED_TRACE(strsignal(signal));
		test::Process host(
			{test::host_binary(), "--headless", "--size", "16x12", "--module", kOrderSaver});
		ASSERT_TRUE(host.WaitForOutput("draw 3\n")) << host.Wait().err;
		ASSERT_EQ(kill(host.Pid(), signal), 0);
		const test::ProcessResult result = host.Wait();
		EXPECT_FALSE(result.timedOut);
		EXPECT_EQ(result.signal, 0);
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		EXPECT_EQ(result.err, "");
		// Headless frames come without waiting, so the signal meets some frame.
		EXPECT_TRUE(result.out.ends_with("\nstop\ndestroyed\nunloaded savers=0\n"))
			<< result.out.substr(result.out.size() > 200 ? result.out.size() - 200 : 0);
		EXPECT_EQ(result.out.find("stop\n"), result.out.rfind("stop\n"));
	}
}


TEST(ReliabilityShutdown, TheImageIsUnloadedWhenItsOwnerGoes)
{
	std::string error;
	auto image = host::ModuleImage::Load(kOrderSaver, error);
	ASSERT_NE(image, nullptr) << error;
	EXPECT_TRUE(is_loaded(kOrderSaver));
	image.reset();
	EXPECT_FALSE(is_loaded(kOrderSaver));
}
