// The host's command line: what each option sets, and one line for every bad
// option or value.
#include <gtest/gtest.h>

#include "host/CommandLine.h"
#include "host/IntegerText.h"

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
		{{"--config", "--headless"}, "--config"},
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
