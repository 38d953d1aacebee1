// Which output a run uses, and opening the ones that need no display; the
// command line's rules for the Wayland options: tables, without a compositor
// or an X server.
#include <gtest/gtest.h>

#include "host/OutputChoice.h"
#include "host/common/CommandLine.h"
#include "tests/support/test_files.h"

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>


namespace {

using host::Output;


host::Options
parsed(const std::vector<const char*>& arguments)
{
	host::Options options;
	std::string error;
	EXPECT_TRUE(host::parse_command_line(arguments, options, error)) << error;
	return options;
}


TEST(HostOutputChoice, OutputsToTry)
{
	using enum Output;
	struct Case
	{
		std::vector<const char*> arguments;
		bool waylandDisplaySet;
		bool displaySet;
		std::vector<Output> outputs;
	};
	const std::vector<Case> cases = {
		{{"--headless"}, true, true, {kHeadless}},
		{{"--output", "frames"}, true, false, {kHeadless}},
		{{"--output", "frames", "--size", "8x8"}, false, false, {kHeadless}},
		{{}, false, false, {kX11}},
		{{}, false, true, {kX11}},
		{{}, true, false, {kWayland}},
		{{}, true, true, {kWayland, kX11}},
		{{"-display", ":3"}, true, false, {kWayland, kX11}},
		{{"--fullscreen"}, true, true, {kWayland, kX11}},
		{{"--wayland"}, false, true, {kWayland}},
		{{"--wayland"}, true, true, {kWayland}},
		{{"--background"}, false, true, {kWayland}},
		{{"--overlay"}, true, true, {kWayland}},
		{{"--fullscreen", "--wl-output", "DP-1"}, true, true, {kWayland}},
		{{"--x11"}, true, true, {kX11}},
		{{"-root"}, true, true, {kX11}},
		{{"-window-id", "0x400001"}, true, false, {kX11}},
		{{"-root", "-window-id", "7"}, true, true, {kX11}},
	};
	for (const Case& c : cases) {
		std::string shown;
		for (const char* argument : c.arguments)
			shown += std::string(argument) + " ";
		EXPECT_EQ(
			host::outputs_to_try(parsed(c.arguments), c.waylandDisplaySet, c.displaySet), c.outputs)
			<< shown << "WAYLAND_DISPLAY " << c.waylandDisplaySet << " DISPLAY " << c.displaySet;
	}
}


TEST(HostOutputChoice, OptionsThatCannotBeCombined)
{
	struct Case
	{
		std::vector<const char*> arguments;
		std::string error;
	};
	const std::vector<Case> cases = {
		{{"--wayland", "--x11"}, "--wayland and --x11 cannot be combined"},
		{{"--background", "--overlay"}, "--background and --overlay cannot be combined"},
		{{"--background", "--fullscreen"},
			"--background cannot be combined with another place to draw"},
		{{"--overlay", "-root"}, "--overlay cannot be combined with another place to draw"},
		{{"--overlay", "-window"}, "--overlay cannot be combined with another place to draw"},
		{{"--background", "--config"},
			"--background cannot be combined with another place to draw"},
		{{"--background", "--x11"}, "--background needs Wayland and cannot be combined with --x11"},
		{{"--wl-output", "DP-1"}, "--wl-output needs --background, --overlay or --fullscreen"},
		{{"--wl-output", "DP-1", "-window"},
			"--wl-output needs --background, --overlay or --fullscreen"},
		{{"--fullscreen", "--wl-output", "DP-1", "--wl-output", "DP-2"},
			"--fullscreen takes one --wl-output"},
		{{"--fullscreen", "--wl-output", "DP-1", "--x11"},
			"--wl-output needs Wayland and cannot be combined with --x11"},
		{{"-root", "--wayland"}, "-root is X11's and cannot be combined with --wayland"},
		{{"-window-id", "5", "--wayland"},
			"-window-id is X11's and cannot be combined with --wayland"},
		{{"--config", "--wayland"},
			"--config cannot be combined with --wayland: the settings window needs X11"},
		{{"--wl-output="}, "--wl-output: the value is empty"},
	};
	for (const Case& c : cases) {
		host::Options options;
		std::string error;
		EXPECT_FALSE(host::parse_command_line(c.arguments, options, error)) << c.error;
		EXPECT_EQ(error, c.error);
	}
}


TEST(HostOutputChoice, OpensTheOutputOrNamesEveryDisplayThatCouldNotBeReached)
{
	// No display is needed for any of these: a headless run opens none, and
	// the others name a display that is not there.
	const test::ScratchFolder scratch("output-choice");
	const std::string folder = (scratch.Path() / "frames").string();
	const std::string missing = (scratch.Path() / "no-such-socket").string();
	struct Case
	{
		std::vector<const char*> arguments;
		const char* waylandDisplay;
		const char* display;
		bool opens;
		std::string error;
	};
	const std::vector<Case> cases = {
		{{"--headless", "--size", "4x3"}, missing.c_str(), nullptr, true, ""},
		{{"--output", folder.c_str(), "--size", "4x3"}, nullptr, nullptr, true, ""},
		{{}, missing.c_str(), nullptr, false,
			"cannot connect to the Wayland display " + missing
				+ ", and DISPLAY is not set for X11"},
		{{"--background"}, missing.c_str(), nullptr, false,
			"cannot connect to the Wayland display " + missing},
		{{}, nullptr, nullptr, false,
			"cannot open a display: neither WAYLAND_DISPLAY nor DISPLAY is set"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.error);
		if (c.waylandDisplay != nullptr)
			setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
		else
			unsetenv("WAYLAND_DISPLAY");
		if (c.display != nullptr)
			setenv("DISPLAY", c.display, 1);
		else
			unsetenv("DISPLAY");
		std::string error;
		const std::unique_ptr<host::FrameTarget> target
			= host::open_frame_target(parsed(c.arguments), -1, error);
		EXPECT_EQ(target != nullptr, c.opens);
		EXPECT_EQ(error, c.error);
		if (target != nullptr) {
			EXPECT_EQ(target->Width(), 4);
			EXPECT_EQ(target->Height(), 3);
		}
	}
	EXPECT_TRUE(std::filesystem::is_directory(folder));
}


TEST(HostOutputChoice, TheSettingsWindowNeedsAnX11DisplayToTry)
{
	struct Case
	{
		bool waylandDisplaySet;
		bool displaySet;
		bool shown;
	};
	for (const Case& c :
		{Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
		if (c.waylandDisplaySet)
			setenv("WAYLAND_DISPLAY", "wayland-9", 1);
		else
			unsetenv("WAYLAND_DISPLAY");
		if (c.displaySet)
			setenv("DISPLAY", ":9", 1);
		else
			unsetenv("DISPLAY");
		std::string error;
		EXPECT_EQ(host::can_show_settings(parsed({"--config"}), error), c.shown)
			<< c.waylandDisplaySet << c.displaySet;
		EXPECT_EQ(error.empty(), c.shown) << error;
	}
}


TEST(HostOutputChoice, LayerModesAndTheirOutput)
{
	const host::Options background = parsed({"--background", "--wl-output", "HEADLESS-1"});
	EXPECT_TRUE(background.background);
	EXPECT_EQ(background.wlOutputs, std::vector<std::string>{"HEADLESS-1"});
	EXPECT_EQ(parsed({"--overlay", "--wl-output", "A", "--wl-output=B"}).wlOutputs,
		(std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(
		parsed({"--fullscreen", "--wl-output", "A"}).wlOutputs, std::vector<std::string>{"A"});
	EXPECT_TRUE(parsed({"--overlay", "--wayland", "-fps"}).LayerMode());
	EXPECT_FALSE(parsed({"--wayland", "--fullscreen"}).LayerMode());
}

} // namespace
