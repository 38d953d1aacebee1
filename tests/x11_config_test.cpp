// The host's settings window end to end: the real window under Xvfb, driven
// with xdotool, and the --config --screenshot picture; and the window's own
// loop with a saver of the test's.
#include <gtest/gtest.h>

#include "host/common/ConfigPanel.h"
#include "host/posix/SettingsStore.h"
#include "host/x11/ConfigWindow.h"
#include "tests/support/host_png.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x11_private_server.h"

#include <Message.h>
#include <ScreenSaver.h>
#include <Slider.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

namespace fs = std::filesystem;

using test::read_file;


std::string
display_name()
{
	const char* file = std::getenv("ZZ_DISPLAY_FILE");
	std::string name;
	if (file != nullptr)
		std::getline(std::ifstream(file), name);
	return name;
}


std::string
program(const std::string& name)
{
	std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
	std::string folder;
	while (std::getline(path, folder, ':')) {
		if (access((fs::path(folder) / name).c_str(), X_OK) == 0)
			return (fs::path(folder) / name).string();
	}
	return "/usr/bin/" + name;
}


// The centre of the panel's slider thumb at a value, in window pixels: the
// same slider as the panel's, asked where its parts lie.
BPoint
thumb_at(int32 value)
{
	BSlider slider(BRect(20, 50, 200, 100), "detail", "detail", nullptr, 1, 10);
	slider.SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider.SetHashMarkCount(11);
	slider.SetLimitLabels("low", "high");
	slider.SetValue(value);
	const BRect thumb = slider.ThumbFrame();
	return host::kPanelFrame.LeftTop() + slider.Frame().LeftTop()
		+ BPoint((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
}


// A saver whose preview has no tick and loops over three frames and two
// idle ticks; after its seventh frame it closes the descriptor it was given.
class HangingUpSaver : public BScreenSaver
{
public:
	explicit HangingUpSaver(int writer) : BScreenSaver(nullptr, 0), fWriter(writer)
	{
		SetTickSize(0);
		SetLoop(3, 2);
	}

	void StartConfig(BView*) override { log.push_back("StartConfig"); }
	void StopConfig() override { log.push_back("StopConfig"); }

	status_t StartSaver(BView*, bool preview) override
	{
		log.push_back(preview ? "StartSaver preview" : "StartSaver");
		return B_OK;
	}

	void StopSaver() override { log.push_back("StopSaver"); }

	status_t SaveState(BMessage* into) const override
	{
		log.push_back("SaveState");
		into->AddInt8("detail", 9);
		return B_OK;
	}

	void Draw(BView*, int32 frame) override
	{
		frames.push_back(frame);
		if (frames.size() == 7)
			close(fWriter);
	}

	mutable std::vector<std::string> log;
	std::vector<int32> frames;

private:
	int fWriter;
};


class X11Config : public testing::Test
{
protected:
	void SetUp() override
	{
		fDisplay = display_name();
		ASSERT_FALSE(fDisplay.empty()) << "no Xvfb display (ZZ_DISPLAY_FILE)";
		fFolder = fs::temp_directory_path() / ("zidozizivaz-config-" + std::to_string(getpid()));
		fs::create_directories(fFolder);
		fSettings = fFolder / "settings";
	}

	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(fFolder, ignored);
	}

	test::ProcessOptions Options() const
	{
		test::ProcessOptions options;
		options.environment = {{"DISPLAY", fDisplay}};
		options.timeout = std::chrono::seconds(30);
		return options;
	}

	std::unique_ptr<test::Process> StartHost()
	{
		return std::make_unique<test::Process>(std::vector<std::string>{test::host_binary(),
												   "--config", "--settings", fSettings.string()},
			Options());
	}

	// The host's settings window, once it is mapped (a window of an earlier
	// host, or of another test, may be there too, so the process id picks
	// it: --all, since xdotool takes any one of the conditions otherwise).
	std::string FindWindow(const test::Process& host)
	{
		const test::ProcessResult found
			= test::run_process({program("xdotool"), "search", "--sync", "--all", "--onlyvisible",
									"--pid", std::to_string(host.Pid()), "--name",
									std::string("^") + host::kConfigWindowTitle + "$"},
				Options());
		std::string id = found.out.substr(0, found.out.find('\n'));
		EXPECT_FALSE(id.empty()) << found.err;
		EXPECT_EQ(found.out, id + "\n") << "more than the host's window";
		return id;
	}

	test::ProcessResult Xdotool(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), program("xdotool"));
		test::ProcessResult result = test::run_process(arguments, Options());
		EXPECT_EQ(result.exitStatus, 0) << result.err;
		return result;
	}

	// Sends WM_DELETE_WINDOW, as a window manager does for the close box.
	void SendDeleteWindow(const std::string& id)
	{
		Display* display = XOpenDisplay(fDisplay.c_str());
		ASSERT_NE(display, nullptr);
		XEvent event = {};
		event.xclient.type = ClientMessage;
		event.xclient.window = Window(std::stoul(id));
		event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
		event.xclient.format = 32;
		event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
		event.xclient.data.l[1] = CurrentTime;
		XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
		XSync(display, False);
		XCloseDisplay(display);
	}

	static std::string Point(float value) { return std::to_string(int(value)); }

	std::string fDisplay;
	fs::path fFolder;
	fs::path fSettings;
};

} // namespace


TEST_F(X11Config, DraggingTheSliderToEightAndEscapeSavesDetailEight)
{
	std::ofstream(fSettings) << "int8 detail 5\n";
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty());

	const BPoint from = thumb_at(5);
	const BPoint to = thumb_at(8);
	Xdotool({"mousemove", "--sync", "--window", window, Point(from.x), Point(from.y), "mousedown",
		"1", "mousemove", "--window", window, Point((from.x + to.x) / 2), Point(to.y), "mousemove",
		"--window", window, Point(to.x), Point(to.y), "mouseup", "1"});
	// Only the press: the window is gone before a release could reach it.
	Xdotool({"keydown", "--window", window, "Escape"});

	const test::ProcessResult result = host->Wait();
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_NE(read_file(fSettings).find("int8 detail 8"), std::string::npos)
		<< read_file(fSettings);
}


TEST_F(X11Config, ArrowKeysAndTheCloseBoxSaveTheKeyedValue)
{
	// No settings yet: the slider starts at the default 5.
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty());
	// Tab gives the slider the focus; three steps right, one left.
	Xdotool({"key", "--window", window, "Tab", "Right", "Right", "Right", "Left"});
	// xdotool has delivered the keys when it ends, so the close box message
	// reaches the window's queue after them.
	SendDeleteWindow(window);

	const test::ProcessResult result = host->Wait();
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_NE(read_file(fSettings).find("int8 detail 7"), std::string::npos)
		<< read_file(fSettings);
}


TEST_F(X11Config, ClosingWithoutAChangeLeavesAnyFileAsItWas)
{
	const struct
	{
		const char* what;
		std::string text;
	} cases[] = {
		{"damaged", "# mine\nint8 detail seven\nstring theme \"dark\"\n"},
		{"a field of another name", "string theme \"dark\"\nint8 detail 5\n"},
		{"comments only", "# only notes\n\n# more"},
		{"commented, spaced, CRLF, BOM", "\xef\xbb\xbf# notes\r\nint8  detail   7 \r\n"},
		{"a detail the saver clamps", "int8 detail 99\n"},
		{"larger than 64 KiB", "int8 detail 3\n" + std::string(host::kMaxSettingsSize, '#')},
	};
	for (const auto& c : cases) {
		test::write_file(fSettings, c.text);
		auto host = StartHost();
		const std::string window = FindWindow(*host);
		ASSERT_FALSE(window.empty()) << c.what;
		// Only the press: the window is gone before a release could reach it.
		Xdotool({"keydown", "--window", window, "Escape"});
		const test::ProcessResult result = host->Wait();
		EXPECT_FALSE(result.timedOut) << c.what;
		EXPECT_EQ(result.exitStatus, 0) << c.what << ": " << result.err;
		EXPECT_EQ(read_file(fSettings), c.text) << c.what;
		EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"}) << c.what;
	}

	// A path that cannot be opened at all (ELOOP) stays too.
	fs::remove(fSettings);
	fs::create_symlink("settings", fSettings);
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty());
	Xdotool({"keydown", "--window", window, "Escape"});
	EXPECT_EQ(host->Wait().exitStatus, 0);
	EXPECT_TRUE(fs::is_symlink(fSettings));
	EXPECT_EQ(fs::read_symlink(fSettings), "settings");
}


TEST_F(X11Config, AChangeKeepsEveryOtherLineOfTheFile)
{
	test::write_file(fSettings,
		"\xef\xbb\xbf# my notes\r\n\nstring theme \"dark\"\r\nint8 detail 5\r\n# end\r\n");
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty());
	Xdotool({"key", "--window", window, "Tab", "Right"});
	Xdotool({"keydown", "--window", window, "Escape"});
	const test::ProcessResult result = host->Wait();
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_EQ(read_file(fSettings),
		"\xef\xbb\xbf# my notes\r\n\nstring theme \"dark\"\r\nint8 detail 6\r\n# end\r\n");
}


TEST_F(X11Config, ARefusedFileIsNamedInTheWindowAndKeptAsBakOnAChange)
{
	const std::string old = "# mine\nint8 detail seven\nstring theme \"dark\"\n";
	test::write_file(fSettings, old);
	test::write_file(fFolder / "settings.bak", "an older one");
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty());
	// The window is higher by the note's line.
	const std::string geometry = Xdotool({"getwindowgeometry", "--shell", window}).out;
	EXPECT_NE(geometry.find("HEIGHT=" + std::to_string(host::config_window_height(true)) + "\n"),
		std::string::npos)
		<< geometry;
	Xdotool({"key", "--window", window, "Tab", "Right"});
	Xdotool({"keydown", "--window", window, "Escape"});
	const test::ProcessResult result = host->Wait();
	EXPECT_EQ(result.exitStatus, 0) << result.err;

	// The refused line is left out; the readable ones stay. The backup that
	// was there stays too: this one is kept under the next name.
	EXPECT_EQ(read_file(fSettings), "# mine\nstring theme \"dark\"\nint8 detail 6\n");
	EXPECT_EQ(read_file(fFolder / "settings.bak"), "an older one");
	EXPECT_EQ(read_file(fFolder / "settings.bak.1"), old);
	// The warning when it was read, and the line about the kept file.
	const std::vector<std::string> lines = result.ErrorLines();
	ASSERT_EQ(lines.size(), 2u) << result.err;
	EXPECT_NE(lines[0].find("line 2"), std::string::npos) << lines[0];
	EXPECT_TRUE(lines[1].ends_with(fSettings.string() + ".bak.1")) << lines[1];
}


TEST_F(X11Config, ASaveThatCannotBeMadeIsOneLineAndStatusOne)
{
	const std::string oversized = std::string(host::kMaxSettingsSize - 14, '#') + "\n";
	const struct
	{
		const char* what;
		std::function<void()> make;
		const char* said;
	} cases[] = {
		{"a FIFO", [&] { ASSERT_EQ(mkfifo(fSettings.c_str(), 0600), 0); },
			"not a regular file; changes are not saved"},
		{"a link to /dev/null", [&] { fs::create_symlink("/dev/null", fSettings); },
			"not a regular file; changes are not saved"},
		{"a save over 64 KiB", [&] { test::write_file(fSettings, oversized); },
			"larger than 64 KiB"},
	};
	for (const auto& c : cases) {
		std::error_code ignored;
		fs::remove(fSettings, ignored);
		c.make();
		const fs::file_status before = fs::symlink_status(fSettings);
		auto host = StartHost();
		const std::string window = FindWindow(*host);
		ASSERT_FALSE(window.empty()) << c.what;
		Xdotool({"key", "--window", window, "Tab", "Right"});
		Xdotool({"keydown", "--window", window, "Escape"});
		const test::ProcessResult result = host->Wait();
		EXPECT_EQ(result.exitStatus, 1) << c.what << ": " << result.err;
		const std::vector<std::string> lines = result.ErrorLines();
		ASSERT_FALSE(lines.empty()) << c.what;
		EXPECT_NE(lines.back().find(c.said), std::string::npos) << c.what << ": " << result.err;
		EXPECT_EQ(fs::symlink_status(fSettings).type(), before.type()) << c.what;
		EXPECT_EQ(test::folder_entries(fFolder), std::vector<std::string>{"settings"}) << c.what;
	}
	EXPECT_EQ(read_file(fSettings), oversized);
}


TEST_F(X11Config, TheHostsWindowIsFoundAmongOthersOfItsTitle)
{
	// A window of the same title from another process, as another test's
	// panel would be.
	Display* display = XOpenDisplay(fDisplay.c_str());
	ASSERT_NE(display, nullptr);
	const Window other
		= XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
	XStoreName(display, other, host::kConfigWindowTitle);
	XMapWindow(display, other);
	XSync(display, False);

	auto host = StartHost();
	const std::string window = FindWindow(*host);
	EXPECT_NE(window, std::to_string(other));
	ASSERT_FALSE(window.empty());
	Xdotool({"keydown", "--window", window, "Escape"});
	EXPECT_EQ(host->Wait().exitStatus, 0);
	XCloseDisplay(display);
}


TEST_F(X11Config, OpensWhereTheDefaultVisualIsSixteenBitLikeTheSaversWindow)
{
	// A 16-bit screen: the settings window, like the saver's own window,
	// draws with its default visual.
	X11PrivateServer server({"-screen", "0", "640x480x16"});
	ASSERT_NE(server.Name(), "") << "Xvfb did not start";
	fDisplay = server.Name();
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty()) << host->Wait().err;
	Xdotool({"key", "--window", window, "Tab", "Right"});
	SendDeleteWindow(window);

	const test::ProcessResult result = host->Wait();
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(result.err, "");
	EXPECT_EQ(read_file(fSettings), "int8 detail 6\n");
}


TEST_F(X11Config, ADestroyedWindowSavesNothing)
{
	std::ofstream(fSettings) << "int8 detail 3\n";
	auto host = StartHost();
	const std::string window = FindWindow(*host);
	ASSERT_FALSE(window.empty());
	Xdotool({"key", "--window", window, "Tab", "Right"});
	Xdotool({"windowclose", window});
	const test::ProcessResult result = host->Wait();
	EXPECT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(read_file(fSettings), "int8 detail 3\n");
}


TEST_F(X11Config, ThePreviewRunsByTheRunnersRulesUntilTheStopDescriptorHangsUp)
{
	setenv("DISPLAY", fDisplay.c_str(), 1);
	int stop[2];
	ASSERT_EQ(pipe(stop), 0);
	HangingUpSaver saver(stop[1]);
	std::string error;
	// A hung-up descriptor is a stop as much as a readable one.
	EXPECT_TRUE(
		host::run_config_window(saver, host::SettingsStore(fSettings.string()), stop[0], error))
		<< error;
	close(stop[0]);
	EXPECT_EQ(saver.frames, (std::vector<int32>{0, 1, 2, 0, 1, 2, 0}));
	// A stop saves nothing; the one SaveState is the state the panel opened
	// with.
	EXPECT_EQ(saver.log,
		(std::vector<std::string>{
			"StartConfig", "StartSaver preview", "SaveState", "StopConfig", "StopSaver"}));
	EXPECT_FALSE(fs::exists(fSettings));
}


TEST_F(X11Config, NoDisplayIsOneLineAndStatusOne)
{
	test::ProcessOptions options;
	options.environment = {{"DISPLAY", ":4093"}};
	const test::ProcessResult result
		= test::run_host({"--config", "--settings", fSettings.string()}, options);
	EXPECT_EQ(result.exitStatus, 1);
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_NE(result.err.find(":4093"), std::string::npos);
	EXPECT_FALSE(fs::exists(fSettings));
}


TEST_F(X11Config, TheScreenshotShowsThePanelWithoutADisplay)
{
	std::ofstream(fSettings) << "int8 detail 3\n";
	const fs::path picture = fFolder / "config.png";
	test::ProcessOptions options;
	options.unset = {"DISPLAY"};
	const test::ProcessResult result = test::run_host(
		{"--config", "--screenshot", picture.string(), "--settings", fSettings.string()}, options);
	ASSERT_EQ(result.exitStatus, 0) << result.err;
	EXPECT_EQ(read_file(fSettings), "int8 detail 3\n");

	test::PngImage image;
	std::string error;
	ASSERT_TRUE(test::read_png(picture.string(), image, error)) << error;
	ASSERT_EQ(image.width, host::kConfigWindowWidth);
	ASSERT_EQ(image.height, host::kConfigWindowHeight);

	const BPoint panel = host::kPanelFrame.LeftTop();
	auto count = [&](BRect frame, auto&& wanted) {
		int32 found = 0;
		for (int32 y = int32(panel.y + frame.top); y <= int32(panel.y + frame.bottom); y++) {
			for (int32 x = int32(panel.x + frame.left); x <= int32(panel.x + frame.right); x++)
				found += wanted(image.At(x, y));
		}
		return found;
	};
	auto dark = [](uint32_t word) { return (word & 0xff) < 0x40 && ((word >> 16) & 0xff) < 0x40; };
	auto blue = [](uint32_t word) {
		return (word & 0xff) > 0xc0 && ((word >> 16) & 0xff) < 0xa0 && ((word >> 8) & 0xff) < 0xa0;
	};
	// The bold title at 15 pixels inks far more than the plain version label.
	const int32 title = count(BRect(10, 10, 150, 35), dark);
	const int32 version = count(BRect(150, 15, 300, 30), dark);
	EXPECT_GT(title, 2 * version);
	EXPECT_GT(version, 20);
	// The contact label is blue, and nothing else is.
	EXPECT_GT(count(BRect(20, 120, 200, 160), blue), 50);
	EXPECT_EQ(count(BRect(0, 0, 399, 119), blue), 0);

	// The slider at 3, with 11 hash marks below the bar.
	BSlider slider(BRect(20, 50, 200, 100), "detail", "detail", nullptr, 1, 10);
	slider.SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider.SetHashMarkCount(11);
	slider.SetLimitLabels("low", "high");
	slider.SetValue(3);
	const BRect thumb = slider.ThumbFrame();
	const int32 markRow = int32(panel.y + 50 + thumb.bottom + 3);
	int32 marks = 0;
	for (int32 x = int32(panel.x + 20); x <= int32(panel.x + 200); x++)
		marks += image.At(x, markRow) == 0x606060;
	EXPECT_EQ(marks, 11);
	EXPECT_EQ(image.At(int32(panel.x + 20 + thumb.left + 2), int32(panel.y + 50 + thumb.top + 3)),
		0xe8e8e8u);

	// "No preview available" in grey on the black preview screen.
	int32 note = 0;
	const BRect screen = host::kPreviewFrame;
	for (int32 y = int32(screen.top); y <= int32(screen.bottom); y++) {
		for (int32 x = int32(screen.left); x <= int32(screen.right); x++)
			note += image.At(x, y) != 0;
	}
	EXPECT_GT(note, 100);
}
