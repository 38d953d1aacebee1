// The .scr's command line as Windows' screen-saver settings and its users
// write it.
#include <gtest/gtest.h>

#include "host/windows/ScreenSaverCommand.h"

#include <string>
#include <vector>


using host::ScreenSaverCommand;


namespace {

struct Accepted
{
	std::vector<std::string> arguments;
	ScreenSaverCommand::Mode mode;
	uint32 window;
	bool fps;
};

} // namespace


TEST(WindowsScreenSaverCommand, EveryFormWindowsWrites)
{
	const Accepted cases[] = {
		// No argument is the settings, as Windows runs a .scr for them.
		{{}, ScreenSaverCommand::kSettings, 0, false},
		{{"/s"}, ScreenSaverCommand::kFullScreen, 0, false},
		{{"/S"}, ScreenSaverCommand::kFullScreen, 0, false},
		{{"-s"}, ScreenSaverCommand::kFullScreen, 0, false},
		{{"/s", "/fps"}, ScreenSaverCommand::kFullScreen, 0, true},
		{{"-S", "-FPS"}, ScreenSaverCommand::kFullScreen, 0, true},
		{{"/p", "1234"}, ScreenSaverCommand::kPreview, 1234, false},
		{{"/P:1234"}, ScreenSaverCommand::kPreview, 1234, false},
		{{"-p", "0x1a2b"}, ScreenSaverCommand::kPreview, 0x1a2b, false},
		// Handles are 32 bits, written unsigned.
		{{"/p", "4294967295"}, ScreenSaverCommand::kPreview, 4294967295u, false},
		{{"/c"}, ScreenSaverCommand::kSettings, 0, false},
		{{"/c:65598"}, ScreenSaverCommand::kSettings, 65598, false},
		{{"/C", "65598"}, ScreenSaverCommand::kSettings, 65598, false},
		{{"-c:"}, ScreenSaverCommand::kSettings, 0, false},
	};
	for (const Accepted& c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.arguments));
		ScreenSaverCommand command;
		std::string error = "unchanged";
		ASSERT_TRUE(host::parse_screen_saver_command(c.arguments, command, error)) << error;
		EXPECT_EQ(command.mode, c.mode);
		EXPECT_EQ(command.window, c.window);
		EXPECT_EQ(command.fps, c.fps);
	}
}


TEST(WindowsScreenSaverCommand, AnythingElseIsRefusedNamingIt)
{
	const std::pair<std::vector<std::string>, std::string> cases[] = {
		{{"/x"}, "unknown option '/x'"},
		{{"s"}, "unknown option 's'"},
		{{"/save"}, "unknown option '/save'"},
		{{"/s:1"}, "unknown option '/s:1'"},
		{{"/a", "1234"}, "unknown option '/a'"},
		{{"/p"}, "/p needs the handle"},
		{{"/p:"}, "/p needs the handle"},
		{{"/p", "0"}, "not a window handle: '0'"},
		{{"/p", "-5"}, "not a window handle: '-5'"},
		{{"/p", "12ab"}, "not a window handle: '12ab'"},
		{{"/p", "4294967296"}, "not a window handle: '4294967296'"},
		{{"/c:window"}, "not a window handle: 'window'"},
		{{"/s", "/c"}, "unexpected argument '/c'"},
		{{"/p", "1", "2"}, "unexpected argument '2'"},
		{{"/c:1", "/fps"}, "unexpected argument '/fps'"},
	};
	for (const auto& [arguments, start] : cases) {
		SCOPED_TRACE(testing::PrintToString(arguments));
		ScreenSaverCommand command;
		std::string error;
		EXPECT_FALSE(host::parse_screen_saver_command(arguments, command, error));
		EXPECT_EQ(error.rfind(start, 0), 0u) << error;
		// One line, which says what is accepted.
		EXPECT_EQ(error.find('\n'), std::string::npos);
		EXPECT_NE(error.find("/s, /p HWND or /c[:HWND]"), std::string::npos) << error;
	}
}
