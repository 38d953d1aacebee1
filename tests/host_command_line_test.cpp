// The host's command line: what each option sets, and one line for every bad
// option or value.
#include <gtest/gtest.h>

#include "host/common/CommandLine.h"
#include "host/common/IntegerText.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>


namespace {

bool
parse(std::vector<const char*> arguments, host::Options& options, std::string& error)
{
	return host::parse_command_line(arguments, options, error);
}

} // namespace


TEST(HostCommandLine, EveryOptionWithOneDashOrTwo)
{
	for (const char* dashes : {"-", "--"}) {
		const std::string d = dashes;
		const std::vector<std::string> text
			= {d + "root", d + "window-id", "0x1a00003", d + "mono", d + "install", d + "visual",
				"TrueColor", d + "delay", "20000", d + "fps", d + "frames", "12", d + "detail", "7",
				d + "size", "640x480", d + "module", "/m", d + "settings", "/s"};
		std::vector<const char*> arguments;
		for (const std::string& argument : text)
			arguments.push_back(argument.c_str());
		host::Options options;
		std::string error;
		ASSERT_TRUE(parse(arguments, options, error)) << dashes << ": " << error;
		EXPECT_TRUE(options.root);
		EXPECT_EQ(options.windowId, 0x1a00003u);
		EXPECT_TRUE(options.mono && options.install);
		EXPECT_EQ(options.visual, "TrueColor");
		EXPECT_EQ(options.delay, 20000);
		EXPECT_TRUE(options.fps);
		EXPECT_EQ(options.frames, 12);
		EXPECT_EQ(options.detail, 7);
		EXPECT_EQ(options.size, (host::FrameSize{640, 480}));
		EXPECT_EQ(options.module, "/m");
		EXPECT_EQ(options.settings, "/s");
		EXPECT_FALSE(options.Headless());
	}
}


TEST(HostCommandLine, EveryOptionAHackTakesInBothFormsAndWhatItSets)
{
	using host::Options;
	struct Argument
	{
		const char* name; // without dashes
		const char* value = nullptr;
	};
	const struct
	{
		std::vector<Argument> arguments;
		std::function<bool(const Options&)> sets;
	} cases[] = {
		{{{"root"}}, [](const Options& o) { return o.root && !o.window; }},
		{{{"window"}}, [](const Options& o) { return o.window && !o.root; }},
		// The later of -root and -window wins; -window-id wins over both.
		{{{"root"}, {"window"}}, [](const Options& o) { return o.window && !o.root; }},
		{{{"window"}, {"root"}}, [](const Options& o) { return o.root && !o.window; }},
		{{{"window-id", "0x5"}, {"window"}},
			[](const Options& o) { return o.windowId == 5u && o.window; }},
		{{{"mono"}}, [](const Options& o) { return o.mono; }},
		{{{"install"}}, [](const Options& o) { return o.install; }},
		{{{"install"}, {"noinstall"}}, [](const Options& o) { return !o.install; }},
		{{{"noinstall"}, {"install"}}, [](const Options& o) { return o.install; }},
		{{{"visual", "best"}}, [](const Options& o) { return o.visual == "best"; }},
		{{{"fps"}}, [](const Options& o) { return o.fps; }},
		{{{"fps"}, {"no-fps"}}, [](const Options& o) { return !o.fps; }},
		{{{"no-fps"}, {"fps"}}, [](const Options& o) { return o.fps; }},
		{{{"delay", "10"}}, [](const Options& o) { return o.delay == 10; }},
		{{{"pair"}}, [](const Options& o) { return o.pair; }},
		{{{"display", "remote:3.1"}}, [](const Options& o) { return o.display == "remote:3.1"; }},
		{{{"geometry", "640x480-10+20"}},
			[](const Options& o) {
				return o.geometry
					== host::Geometry{host::FrameSize{640, 480}, -10, 20, true, false};
			}},
		{{{"xrm", "Xft.dpi: 192"}, {"xrm", "*fpsSolid: true"}},
			[](const Options& o) {
				return o.xrm == std::vector<std::string>{"Xft.dpi: 192", "*fpsSolid: true"};
			}},
	};
	for (const char* dashes : {"-", "--"}) {
		for (const auto& c : cases) {
			std::vector<std::string> text;
			for (const Argument& argument : c.arguments) {
				text.push_back(dashes + std::string(argument.name));
				if (argument.value != nullptr)
					text.push_back(argument.value);
			}
			std::vector<const char*> arguments;
			for (const std::string& argument : text)
				arguments.push_back(argument.c_str());
			host::Options options;
			std::string error;
			ASSERT_TRUE(parse(arguments, options, error)) << text[0] << ": " << error;
			EXPECT_TRUE(c.sets(options)) << text[0] << " " << text.size();
		}
	}
}


TEST(HostCommandLine, GeometryIsReadAsXParseGeometryReadsIt)
{
	using host::FrameSize;
	using host::Geometry;
	const struct
	{
		const char* text;
		std::optional<Geometry> read; // none: refused
	} cases[] = {
		{"640x480", Geometry{FrameSize{640, 480}, {}, {}}},
		{"640X480", Geometry{FrameSize{640, 480}, {}, {}}},
		{"1x16384", Geometry{FrameSize{1, 16384}, {}, {}}},
		{"=640x480+10+20", Geometry{FrameSize{640, 480}, 10, 20}},
		{"+10+20", Geometry{{}, 10, 20}},
		{"+7", Geometry{{}, 7, {}}},
		{"-10+5", Geometry{{}, -10, 5, true, false}},
		// -0 is the right or bottom edge, not the left or top one.
		{"-0-0", Geometry{{}, 0, 0, true, true}},
		{"64x48-0", Geometry{FrameSize{64, 48}, 0, {}, true, false}},
		{"+32767-32767", Geometry{{}, 32767, -32767, false, true}},
		// What XParseGeometry refuses.
		{"", {}},
		{"=", {}},
		{"640x", {}},
		{"X480", {}},
		{"+", {}},
		{"+10+", {}},
		{"640x480+10+20+30", {}},
		{"640x480 ", {}},
		{"abc", {}},
		// What it takes but the host does not: half a size, an empty one, a
		// signed offset, an offset beyond X's coordinates.
		{"640", {}},
		{"x480", {}},
		{"0x480", {}},
		{"16385x1", {}},
		{"+-10", {}},
		{"+32768+0", {}},
	};
	for (const auto& c : cases) {
		host::Options options;
		std::string error;
		const bool read = parse({"-geometry", c.text}, options, error);
		ASSERT_EQ(read, c.read.has_value()) << "'" << c.text << "': " << error;
		if (read)
			EXPECT_EQ(options.geometry, c.read) << c.text;
		else {
			EXPECT_EQ(error.rfind("-geometry: '", 0), 0u) << error;
			EXPECT_EQ(error.find('\n'), std::string::npos) << error;
		}
	}
}


TEST(HostCommandLine, UnderXScreenSaverTheSettingsFileIsReadOnlyWhenNamed)
{
	const struct
	{
		std::vector<const char*> arguments;
		bool xscreensaverWindow;
		bool reads;
	} cases[] = {
		{{}, false, true},
		{{"-window"}, false, true},
		{{"--fullscreen"}, false, true},
		{{"--headless"}, false, true},
		{{"--output", "o"}, false, true},
		{{"--config"}, false, true},
		{{"-root"}, false, false},
		{{"-root"}, true, false},
		{{"-window-id", "5"}, false, false},
		{{"-window-id", "5", "-root"}, true, false},
		{{"-window-id", "5", "--fullscreen"}, false, false},
		// Started by XScreenSaver without -root: its own hacks draw in a
		// window of their own then, and its settings are still the ones.
		{{}, true, false},
		{{"-window"}, true, false},
		{{"-root", "-window"}, true, false},
		// What XScreenSaver does not start keeps the file.
		{{"--fullscreen"}, true, true},
		{{"--headless"}, true, true},
		{{"--output", "o"}, true, true},
		{{"--config"}, true, true},
		// A file named on the command line is read everywhere.
		{{"-root", "--settings", "s"}, false, true},
		{{"-window-id", "5", "--settings", "s"}, true, true},
		{{"--settings", "s"}, true, true},
		// A daemon without a dialog of its own (MATE's) asks for the file.
		{{"-root", "--user-settings"}, true, true},
		{{"-window-id", "5", "--user-settings"}, true, true},
		{{"--user-settings"}, true, true},
	};
	for (const auto& c : cases) {
		host::Options options;
		std::string error;
		ASSERT_TRUE(parse(c.arguments, options, error)) << error;
		std::string shown;
		for (const char* argument : c.arguments)
			shown += std::string(argument) + " ";
		EXPECT_EQ(host::reads_settings_file(options, c.xscreensaverWindow), c.reads)
			<< shown << "XSCREENSAVER_WINDOW " << (c.xscreensaverWindow ? "set" : "unset");
	}
}


TEST(HostCommandLine, DefaultsAndModes)
{
	host::Options options;
	std::string error;
	ASSERT_TRUE(parse({}, options, error));
	EXPECT_FALSE(options.root || options.windowId || options.fullscreen || options.Headless());
	EXPECT_EQ(options.FrameSizeOrDefault(), (host::FrameSize{1024, 768}));
	EXPECT_FALSE(options.delay || options.frames || options.detail);

	host::Options output;
	ASSERT_TRUE(parse({"--output", "out/frames", "--size=16384x1"}, output, error)) << error;
	EXPECT_EQ(output.outputDir, "out/frames");
	EXPECT_TRUE(output.Headless());
	EXPECT_EQ(output.FrameSizeOrDefault(), (host::FrameSize{16384, 1}));
	host::Options tall;
	ASSERT_TRUE(parse({"--headless", "--size=1x16384", "-delay", "0"}, tall, error)) << error;
	EXPECT_EQ(tall.FrameSizeOrDefault(), (host::FrameSize{1, 16384}));
	EXPECT_EQ(tall.delay, 0);

	host::Options config;
	ASSERT_TRUE(parse({"--config", "--screenshot", "panel.png"}, config, error)) << error;
	EXPECT_TRUE(config.config);
	EXPECT_EQ(config.screenshot, "panel.png");

	host::Options decimal;
	ASSERT_TRUE(parse({"-window-id", "4194307", "-fullscreen"}, decimal, error)) << error;
	EXPECT_EQ(decimal.windowId, 4194307u);

	host::Options help;
	ASSERT_TRUE(parse({"-h"}, help, error));
	EXPECT_TRUE(help.help);
}


TEST(HostCommandLine, BadOptionsAndValuesNameTheOption)
{
	const struct
	{
		std::vector<const char*> arguments;
		const char* named;
	} cases[] = {
		{{"-detail", "0"}, "-detail"},
		{{"-detail", "11"}, "-detail"},
		{{"-detail", "x"}, "-detail"},
		{{"-detail", "5x"}, "-detail"},
		{{"-detail", ""}, "-detail"},
		{{"-detail", " 5"}, "-detail"},
		{{"-detail", "+5"}, "-detail"},
		{{"-detail", "99999999999999999999999"}, "-detail"},
		{{"-detail"}, "-detail"},
		{{"--size", "0x0"}, "--size"},
		{{"--size", "16385x10"}, "--size"},
		{{"--size", "640"}, "--size"},
		{{"--size", "640x"}, "--size"},
		{{"--size", "x480"}, "--size"},
		{{"--size", "640x480x2"}, "--size"},
		{{"-delay", "-1"}, "-delay"},
		{{"-delay", "1.5"}, "-delay"},
		{{"-delay", "2147483648"}, "-delay"},
		{{"--frames", "-3"}, "--frames"},
		{{"--frames", "1000000001"}, "--frames"},
		{{"-window-id", "0"}, "-window-id"},
		{{"-window-id", "0x"}, "-window-id"},
		{{"-window-id", "0xg1"}, "-window-id"},
		{{"-window-id", "0x100000000"}, "-window-id"},
		{{"-window-id", "-5"}, "-window-id"},
		{{"--output", ""}, "--output"},
		{{"--fps=yes"}, "--fps"},
		{{"--frobnicate"}, "--frobnicate"},
		{{"-"}, "'-'"},
		{{"stray"}, "'stray'"},
		{{"--output", "o", "--headless"}, "--headless"},
		{{"--headless", "-root"}, "--headless"},
		{{"--output", "o", "-window-id", "5"}, "--output"},
		{{"--headless", "-window"}, "--headless"},
		{{"--config", "--headless"}, "--config"},
		{{"--config", "-window"}, "--config"},
		{{"-display", ""}, "-display"},
		{{"-xrm", ""}, "-xrm"},
		{{"-geometry"}, "-geometry"},
		{{"-visual"}, "-visual"},
		{{"-pair=1"}, "-pair"},
		{{"--config", "-detail", "3"}, "-detail"},
		{{"--screenshot", "x.png"}, "--screenshot"},
	};
	for (const auto& c : cases) {
		host::Options options;
		std::string error;
		EXPECT_FALSE(parse(c.arguments, options, error)) << c.named;
		EXPECT_NE(error.find(c.named), std::string::npos) << c.named << " -> " << error;
		EXPECT_EQ(error.find('\n'), std::string::npos) << error;
	}
}


TEST(HostCommandLine, ANumberOutOfRangeNamesAPlainRange)
{
	const struct
	{
		std::vector<const char*> arguments;
		const char* error;
	} cases[] = {
		{{"--frames", "1000000001"}, "--frames: 1000000001 is not in 0..1000000000"},
		// Whole numbers too large for any integer type are out of range all the same.
		{{"--frames", "99999999999999999999"},
			"--frames: 99999999999999999999 is not in 0..1000000000"},
		{{"-detail", "99999999999999999999"}, "-detail: 99999999999999999999 is not in 1..10"},
		{{"-detail", "-99999999999999999999"}, "-detail: -99999999999999999999 is not in 1..10"},
		{{"-detail", "9x"}, "-detail: '9x' is not a whole number"},
	};
	host::Options options;
	std::string error;
	for (const auto& c : cases) {
		EXPECT_FALSE(parse(c.arguments, options, error)) << c.error;
		EXPECT_EQ(error, c.error);
	}
	ASSERT_TRUE(parse({"--frames", "1000000000"}, options, error)) << error;
	EXPECT_EQ(options.frames, 1000000000);
}


TEST(HostCommandLine, WindowIdsAndNumbers)
{
	uint32 id = 0;
	EXPECT_TRUE(host::parse_window_id("0x1A00003", id));
	EXPECT_EQ(id, 0x1a00003u);
	EXPECT_TRUE(host::parse_window_id("0XFFFFFFFF", id));
	EXPECT_EQ(id, 0xffffffffu);
	EXPECT_TRUE(host::parse_window_id("12", id));
	EXPECT_EQ(id, 12u);
	for (const char* bad : {"", "0", "0x0", "x12", "12 ", "0x-1", "+12", "4294967296"})
		EXPECT_FALSE(host::parse_window_id(bad, id)) << bad;

	int64 value = 0;
	EXPECT_TRUE(host::parse_integer("-42", value));
	EXPECT_EQ(value, -42);
	for (const char* bad : {"", "-", "--1", "1-", "0x10", "9223372036854775808"})
		EXPECT_FALSE(host::parse_integer(bad, value)) << bad;
}
