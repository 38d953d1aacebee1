// Which display server a run uses, and the command line's rules for the
// Wayland options: tables, without a compositor.
#include <gtest/gtest.h>

#include "host/common/CommandLine.h"
#include "host/wayland/WaylandChoice.h"

#include <string>
#include <vector>


namespace {

using host::DisplayServer;


host::Options
parsed(const std::vector<const char*>& arguments)
{
	host::Options options;
	std::string error;
	EXPECT_TRUE(host::parse_command_line(arguments, options, error)) << error;
	return options;
}


TEST(HostWaylandChoice, ServersToTry)
{
	using enum DisplayServer;
	struct Case
	{
		std::vector<const char*> arguments;
		bool waylandDisplaySet;
		bool displaySet;
		std::vector<DisplayServer> servers;
	};
	const std::vector<Case> cases = {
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
		{{"--x11"}, true, true, {kX11}},
		{{"-root"}, true, true, {kX11}},
		{{"-window-id", "0x400001"}, true, false, {kX11}},
		{{"-root", "-window-id", "7"}, true, true, {kX11}},
	};
	for (const Case& c : cases) {
		std::string shown;
		for (const char* argument : c.arguments)
			shown += std::string(argument) + " ";
		EXPECT_EQ(host::display_servers(parsed(c.arguments), c.waylandDisplaySet, c.displaySet),
			c.servers)
			<< shown << "WAYLAND_DISPLAY " << c.waylandDisplaySet << " DISPLAY " << c.displaySet;
	}
}


TEST(HostWaylandChoice, OptionsThatCannotBeCombined)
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
		{{"--wl-output", "DP-1"}, "--wl-output needs --background or --overlay"},
		{{"--wl-output", "DP-1", "--fullscreen"}, "--wl-output needs --background or --overlay"},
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


TEST(HostWaylandChoice, LayerModesAndTheirOutput)
{
	const host::Options background = parsed({"--background", "--wl-output", "HEADLESS-1"});
	EXPECT_TRUE(background.background);
	EXPECT_EQ(background.wlOutput, "HEADLESS-1");
	EXPECT_TRUE(parsed({"--overlay", "--wayland", "-fps"}).LayerMode());
	EXPECT_FALSE(parsed({"--wayland", "--fullscreen"}).LayerMode());
}

} // namespace
