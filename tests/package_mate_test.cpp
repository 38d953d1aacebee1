// The installed package under MATE's screen saver, as a user of it has it: an ordinary user, on
// an X server and a session bus of its own, with the theme screensavers-zidozizivaz, saves a
// detail with zidozizivaz --config, and mate-screensaver-command --activate then shows the
// face at that detail, the headless frames of that detail pixel for pixel.
// scripts/check-package runs it as root once the package is installed; CTest does not.
#include <gtest/gtest.h>

#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x11_private_server.h"
#include "tests/support/x11_test_display.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <pwd.h>
#include <unistd.h>


namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Picture = std::vector<uint32_t>;

// The private server's screen.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr const char* kProgram = "/usr/bin/zidozizivaz";


// The frames of one rise and fall at the screen's size, drawn headless by the installed program.
std::vector<Picture>
headless_frames(int detail, const fs::path& folder)
{
	const test::ProcessResult result = test::run_process({kProgram, "--output", folder.string(),
		"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--detail",
		std::to_string(detail)});
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	std::vector<Picture> frames;
	for (const std::string& name : test::folder_entries(folder)) {
		test::PngImage image;
		std::string error;
		EXPECT_TRUE(test::read_png(folder / name, image, error)) << error;
		frames.push_back(image.pixels);
	}
	return frames;
}


bool
contains(const std::vector<Picture>& frames, const Picture& picture)
{
	return std::find(frames.begin(), frames.end(), picture) != frames.end();
}


class PackageMate : public testing::Test
{
protected:
	void SetUp() override
	{
		for (const char* path :
			{kProgram, "/usr/bin/mate-screensaver", "/usr/bin/dbus-run-session"}) {
			ASSERT_TRUE(fs::exists(path)) << path << " is not installed";
		}
		ASSERT_FALSE(fServer.Name().empty()) << "Xvfb did not start";
		ASSERT_FALSE(fHome.Path().empty());
		if (geteuid() == 0) {
			// Root runs the user's side as nobody, in a home of its own.
			const passwd* nobody = getpwnam("nobody");
			ASSERT_NE(nobody, nullptr);
			fUser = {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
				"--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
			ASSERT_EQ(chown(fHome.Path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
		}
	}

	// A command as the user runs it: as MATE's session has it, with a home but no
	// XDG_CONFIG_HOME, and GSettings in a key file there rather than in dconf.
	std::vector<std::string> AsUser(const std::vector<std::string>& command) const
	{
		std::vector<std::string> arguments = fUser;
		arguments.insert(arguments.end(),
			{"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "HOME=" + fHome.Path().string(),
				"DISPLAY=" + fServer.Name(), "GSETTINGS_BACKEND=keyfile", "NO_AT_BRIDGE=1"});
		arguments.insert(arguments.end(), command.begin(), command.end());
		return arguments;
	}

	X11PrivateServer fServer;
	test::ScratchFolder fHome{"zidozizivaz-mate"};
	std::vector<std::string> fUser;
};

} // namespace


TEST_F(PackageMate, ShowsTheDetailThatTheUserSaved)
{
	X11TestDisplay display(fServer.Name());
	ASSERT_TRUE(display.IsOpen());
	const fs::path home = fHome.Path();

	// The panel, from 5 down to 2, closed with Escape: saved.
	test::Process config(AsUser({kProgram, "--config"}));
	const Window panel = display.FindWindow("ZIDoziziZivaz settings");
	ASSERT_NE(panel, None) << config.Wait().err;
	for (const unsigned long key : {XK_Tab, XK_Left, XK_Left, XK_Left, XK_Escape})
		display.SendKey(panel, key);
	const test::ProcessResult configured = config.Wait();
	EXPECT_EQ(configured.exitStatus, 0) << configured.err;
	EXPECT_EQ(test::read_file(home / ".config/zidozizivaz/settings"), "int8 detail 2\n");

	// Only the frames that set the details apart count: the first ones are flat.
	std::vector<Picture> saved = headless_frames(2, home / "frames-2");
	const std::vector<Picture> otherwise = headless_frames(5, home / "frames-5");
	ASSERT_EQ(saved.size(), 40u);
	std::erase_if(saved, [&](const Picture& frame) { return contains(otherwise, frame); });
	ASSERT_FALSE(saved.empty());

	// The daemon with its one theme, activated; it ends with the test's stop file.
	const std::string settings = R"([org/mate/screensaver]
mode='single'
themes=['screensavers-zidozizivaz']
lock-enabled=false
)";
	const std::string session = R"(
mkdir -p "$HOME/.config/glib-2.0/settings"
printf '%s' "$1" >"$HOME/.config/glib-2.0/settings/keyfile"
mate-screensaver --no-daemon &
daemon=$!
until mate-screensaver-command --query >/dev/null 2>&1; do
	kill -0 $daemon || exit 1
	sleep 0.1
done
mate-screensaver-command --activate && echo activated
until [ -e "$HOME/stop" ]; do sleep 0.1; done
mate-screensaver-command --exit
wait $daemon
)";
	test::ProcessOptions options;
	options.timeout = 60s;
	test::Process mate(
		AsUser({"/usr/bin/dbus-run-session", "--", "/bin/sh", "-c", session, "sh", settings}),
		options);
	EXPECT_TRUE(mate.WaitForOutput("activated\n"));

	const Window root = DefaultRootWindow(display.Get());
	Picture screen;
	const auto guard = Clock::now() + 30s;
	while (!contains(saved, screen) && Clock::now() < guard) {
		usleep(20000);
		screen = display.Pixels(root, kWidth, kHeight);
	}
	EXPECT_TRUE(contains(saved, screen)) << "the screen shows none of the frames of detail 2"
										 << (contains(otherwise, screen) ? ", one of 5" : "");

	test::write_file(home / "stop", "");
	const test::ProcessResult ended = mate.Wait();
	EXPECT_EQ(ended.exitStatus, 0) << ended.out << ended.err;
}
