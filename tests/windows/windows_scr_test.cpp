// ZIDoziziZivaz.scr as Windows' screen-saver settings run it: its command
// line, full screen (frames equal to the headless host's, pixel for pixel,
// and the input that ends it), the settings panel saving into the registry,
// and the preview inside a window of another process.
#include <gtest/gtest.h>

#include "host/windows/RegistrySettings.h"
#include "host/windows/SettingsWindow.h"
#include "tests/windows/support/png_frames.h"
#include "tests/windows/support/preview_parent.h"
#include "tests/windows/support/scr_process.h"
#include "tests/windows/support/screen_capture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>


using namespace std::chrono_literals;
using test::ScrProcess;


namespace {

constexpr int kScreenWidth = ZZ_SCREEN_WIDTH;
constexpr int kScreenHeight = ZZ_SCREEN_HEIGHT;
constexpr int kFullScreenFrames = 80;


void
press_key(WORD key)
{
	INPUT inputs[2] = {};
	inputs[0].type = INPUT_KEYBOARD;
	inputs[0].ki.wVk = key;
	inputs[1] = inputs[0];
	inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
	ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
}


void
move_pointer(int dx, int dy)
{
	INPUT input = {};
	input.type = INPUT_MOUSE;
	input.mi.dx = dx;
	input.mi.dy = dy;
	input.mi.dwFlags = MOUSEEVENTF_MOVE;
	ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
}


std::vector<test::Frame>
full_screen_frames(int detail)
{
	return test::read_headless_frames(
		test::headless_run(kScreenWidth, kScreenHeight, detail, kFullScreenFrames),
		kFullScreenFrames);
}


// Whether the process is still running after a while in which it would
// have ended.
bool
still_running_after_a_while(const ScrProcess& process)
{
	std::this_thread::sleep_for(1s);
	return process.Running();
}


// The settings window of the process once it is shown; null when it was not
// shown in time.
HWND
shown_settings_window(const ScrProcess& process)
{
	HWND window = nullptr;
	const bool shown = test::wait_until([&] {
		window = test::window_of_process(process.Id(), host::kSettingsWindowClass);
		return window != nullptr && IsWindowVisible(window);
	});
	return shown ? window : nullptr;
}


DWORD
stored_detail()
{
	DWORD value = 0;
	DWORD size = sizeof(value);
	if (RegGetValueW(HKEY_CURRENT_USER, host::kSettingsKey, L"detail", RRF_RT_REG_DWORD, nullptr,
			&value, &size)
		!= ERROR_SUCCESS) {
		return 0;
	}
	return value;
}


// Every full-screen test starts from the module's default: no stored
// detail.
class WindowsScr : public testing::Test
{
protected:
	void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, host::kSettingsKey); }
	void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, host::kSettingsKey); }
};

} // namespace


TEST_F(WindowsScr, ABadCommandLineIsOneLineOnStandardErrorAndStatusTwo)
{
	const std::pair<std::vector<std::string>, std::string> cases[] = {
		{{"/x"}, "ZIDoziziZivaz: unknown option '/x' (use /s, /p HWND or /c[:HWND])\n"},
		{{"/p"},
			"ZIDoziziZivaz: /p needs the handle of the window to draw in (use /s, /p HWND "
			"or /c[:HWND])\n"},
		{{"/s", "extra"},
			"ZIDoziziZivaz: unexpected argument 'extra' (use /s, /p HWND or "
			"/c[:HWND])\n"},
	};
	for (const auto& [arguments, line] : cases) {
		SCOPED_TRACE(testing::PrintToString(arguments));
		ScrProcess process(arguments);
		EXPECT_EQ(process.Wait(), 2);
		EXPECT_EQ(process.Output(), line);
	}
}


TEST_F(WindowsScr, APreviewOfNoWindowIsOneLineAndStatusOne)
{
	ScrProcess process({"/p", "12345"});
	EXPECT_EQ(process.Wait(), 1);
	EXPECT_EQ(process.Output().rfind("ZIDoziziZivaz: no such window: 12345", 0), 0u)
		<< process.Output();
}


TEST_F(WindowsScr, FullScreenShowsTheHeadlessFramesAndEndsOnMotionBeyondAFewPixels)
{
	const std::vector<test::Frame> frames = full_screen_frames(5);
	ASSERT_EQ(frames.size(), size_t(kFullScreenFrames));
	ScrProcess process({"/s"});
	ASSERT_TRUE(test::screen_shows_one_of(frames, 0, 0)) << "no headless frame on the screen";
	// Again later, as the face moves on.
	ASSERT_TRUE(test::screen_shows_one_of(frames, 0, 0));

	// A nudge of the pointer is not a user coming back.
	move_pointer(2, 2);
	EXPECT_TRUE(still_running_after_a_while(process));
	move_pointer(30, 30);
	EXPECT_EQ(process.Wait(10s), 0);
}


TEST_F(WindowsScr, FullScreenEndsOnAKeyAndASecondRunEndsAtOnce)
{
	ScrProcess process({"/s"});
	ASSERT_TRUE(test::screen_shows_one_of(full_screen_frames(5), 0, 0));

	ScrProcess second({"/s"});
	EXPECT_EQ(second.Wait(10s), 0);
	EXPECT_TRUE(process.Running());

	press_key(VK_SPACE);
	EXPECT_EQ(process.Wait(10s), 0);
}


TEST_F(WindowsScr, FullScreenEndsWhenClosed)
{
	ScrProcess process({"/s"});
	ASSERT_TRUE(test::screen_shows_one_of(full_screen_frames(5), 0, 0));
	const HWND window = test::window_of_process(process.Id(), L"ZIDoziziZivaz");
	ASSERT_NE(window, nullptr);
	PostMessageW(window, WM_CLOSE, 0, 0);
	EXPECT_EQ(process.Wait(10s), 0);
	EXPECT_EQ(process.Output(), "");
}


// The figures' text differs from the headless host's (another text
// engine), so the picture is compared around the box.
TEST_F(WindowsScr, FullScreenWithTheFrameRateHasItsBoxInTheBottomLeftCornerOnly)
{
	constexpr int kBoxTop = kScreenHeight - 64;
	constexpr int kBoxRight = 200;
	const std::vector<test::Frame> frames = full_screen_frames(5);
	ASSERT_EQ(frames.size(), size_t(kFullScreenFrames));
	ScrProcess process({"/s", "/fps"});
	const auto pixel = [](const test::Frame& frame, int x, int y) {
		return frame.words[size_t(y) * frame.width + x];
	};
	// A capture whose pixels above and right of the box are one frame's.
	test::Frame shown;
	const test::Frame* frame = nullptr;
	ASSERT_TRUE(test::wait_until([&] {
		shown = test::capture_screen(0, 0, kScreenWidth, kScreenHeight);
		for (const test::Frame& candidate : frames) {
			bool same = true;
			for (int y = 0; y < kScreenHeight && same; y++) {
				for (int x = y < kBoxTop ? 0 : kBoxRight; x < kScreenWidth && same; x++)
					same = pixel(shown, x, y) == pixel(candidate, x, y);
			}
			if (same) {
				frame = &candidate;
				return true;
			}
		}
		return false;
	}));
	int differing = 0;
	for (int y = kBoxTop; y < kScreenHeight; y++) {
		for (int x = 0; x < kBoxRight; x++)
			differing += pixel(shown, x, y) != pixel(*frame, x, y);
	}
	// The plate and its two lines of figures.
	EXPECT_GT(differing, 500);
	press_key(VK_ESCAPE);
	EXPECT_EQ(process.Wait(10s), 0);
}


TEST_F(WindowsScr, TheSettingsSaveTabRightEscapeAsDetailSixAndFullScreenDrawsIt)
{
	{
		ScrProcess settings({"/c"});
		HWND window = shown_settings_window(settings);
		ASSERT_NE(window, nullptr);
		RECT client;
		GetClientRect(window, &client);
		EXPECT_EQ(client.right, 420);
		EXPECT_EQ(client.bottom, 396);
		// The panel is drawn: the window's grey around it.
		POINT origin = {0, 0};
		ClientToScreen(window, &origin);
		ASSERT_TRUE(test::wait_until([&] {
			return test::capture_screen(origin.x + 2, origin.y + 2, 1, 1).words
				== std::vector<uint32_t>{0xd8d8d8};
		}));

		SetForegroundWindow(window);
		ASSERT_TRUE(test::wait_until([&] { return GetForegroundWindow() == window; }));
		press_key(VK_TAB);
		press_key(VK_RIGHT);
		press_key(VK_ESCAPE);
		EXPECT_EQ(settings.Wait(10s), 0) << settings.Output();
		EXPECT_EQ(settings.Output(), "");
	}
	EXPECT_EQ(stored_detail(), 6u);

	ScrProcess process({"/s"});
	EXPECT_TRUE(test::screen_shows_one_of(full_screen_frames(6), 0, 0));
	press_key(VK_ESCAPE);
	EXPECT_EQ(process.Wait(10s), 0);
}


TEST_F(WindowsScr, ABadStoredDetailIsNamedAndTheDefaultDrawn)
{
	HKEY key;
	ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, host::kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE,
				  nullptr, &key, nullptr),
		ERROR_SUCCESS);
	const wchar_t text[] = L"6";
	RegSetValueExW(key, L"detail", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
	RegCloseKey(key);
	const std::string warning = "ZIDoziziZivaz: HKEY_CURRENT_USER\\Software\\ZIDoziziZivaz: detail "
								"is not a DWORD from 1 to 10; the default is used\n";

	{
		ScrProcess process({"/s"});
		EXPECT_TRUE(test::screen_shows_one_of(full_screen_frames(5), 0, 0));
		press_key(VK_ESCAPE);
		EXPECT_EQ(process.Wait(10s), 0);
		EXPECT_EQ(process.Output(), warning);
	}

	// The panel names it in a line of its own under the panel.
	ScrProcess settings({"/c"});
	HWND window = shown_settings_window(settings);
	ASSERT_NE(window, nullptr);
	RECT client;
	GetClientRect(window, &client);
	EXPECT_EQ(client.bottom, 396 + 18);
	PostMessageW(window, WM_CLOSE, 0, 0);
	EXPECT_EQ(settings.Wait(10s), 0);
	EXPECT_EQ(settings.Output(), warning);
}


TEST_F(WindowsScr, TheSettingsAreOwnedByTheirDialogAndClosedWithoutAChangeWriteNothing)
{
	// The screen-saver settings' dialog, which takes no input meanwhile.
	test::PreviewParent dialog(200, 100);
	ScrProcess settings({"/c:" + std::to_string(reinterpret_cast<uintptr_t>(dialog.Window()))});
	HWND window = shown_settings_window(settings);
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(GetWindow(window, GW_OWNER), dialog.Window());
	EXPECT_TRUE(test::wait_until([&] { return !IsWindowEnabled(dialog.Window()); }));

	// The dialog handles its messages meanwhile, as a dialog does: the
	// settings give it its input back with one.
	PostMessageW(window, WM_CLOSE, 0, 0);
	EXPECT_TRUE(test::wait_until([&] { return !settings.Running(); }));
	EXPECT_EQ(settings.Wait(), 0);
	EXPECT_TRUE(IsWindowEnabled(dialog.Window()));
	HKEY key;
	EXPECT_NE(
		RegOpenKeyExW(HKEY_CURRENT_USER, host::kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}


// Wine shows no drawing of a child window that another process made (the
// parent's own pixels stay on the screen), so the preview's pictures are
// tested in one process (windows_preview_test.cpp); here, the child itself.
TEST_F(WindowsScr, ThePreviewIsAChildFillingItsParentFollowsItsSizeAndEndsWithIt)
{
	test::PreviewParent parent(160, 120);
	ScrProcess process({"/p", std::to_string(reinterpret_cast<uintptr_t>(parent.Window()))});
	HWND child = nullptr;
	const auto fills = [&](int width, int height) {
		child = FindWindowExW(parent.Window(), nullptr, L"ZIDoziziZivaz", nullptr);
		RECT frame;
		if (child == nullptr || !IsWindowVisible(child) || !GetWindowRect(child, &frame))
			return false;
		const POINT origin = parent.Origin();
		return frame.left == origin.x && frame.top == origin.y && frame.right - frame.left == width
			&& frame.bottom - frame.top == height;
	};
	ASSERT_TRUE(test::wait_until([&] { return fills(160, 120); })) << process.Output();
	DWORD owner = 0;
	GetWindowThreadProcessId(child, &owner);
	EXPECT_EQ(owner, process.Id());

	parent.Resize(200, 150);
	EXPECT_TRUE(test::wait_until([&] { return fills(200, 150); }));

	parent.Destroy();
	EXPECT_EQ(process.Wait(10s), 0) << process.Output();
	EXPECT_EQ(process.Output(), "");
}
