// The platform's Windows parts: text through GDI behind the text engine's
// interface, and the mail through the shell.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Errors.h>
#include <Font.h>
#include <Roster.h>
#include <View.h>

#include <FontPrivate.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <windows.h>


namespace {

uint32
at(const BBitmap& bitmap, int32 x, int32 y)
{
	return static_cast<const uint32*>(bitmap.Bits())[y * bitmap.BytesPerRow() / 4 + x];
}


// The sum of the text's coverage drawn in white on black.
uint32
ink(const char* text, const BFont& font)
{
	BBitmap bitmap(BRect(0, 0, 199, 59), B_RGB32, true);
	BView view(bitmap.Bounds(), "text", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	bitmap.AddChild(&view);
	view.SetFont(&font);
	view.SetHighColor(255, 255, 255);
	view.DrawString(text, BPoint(4, 40));
	bitmap.RemoveChild(&view);
	uint32 sum = 0;
	for (int32 y = 0; y < 60; y++) {
		for (int32 x = 0; x < 200; x++)
			sum += at(bitmap, x, y) & 0xff;
	}
	return sum;
}


std::string
family_of(const BFont& font)
{
	font_family family;
	font.GetFamilyAndStyle(&family, nullptr);
	return family;
}


// The registry's command for mailto: URIs, replaced by the stand-in's while
// it lives.
class MailHandler
{
public:
	MailHandler()
	{
		RegCreateKeyExW(
			HKEY_CLASSES_ROOT, kCommandKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &fKey, nullptr);
		wchar_t old[1024];
		DWORD size = sizeof(old);
		fHadOld
			= RegQueryValueExW(fKey, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size)
			== ERROR_SUCCESS;
		if (fHadOld)
			fOld = old;
		const std::wstring command = L"\"" ZZ_MAIL_STAND_IN L"\" \"%1\"";
		RegSetValueExW(fKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
			DWORD((command.size() + 1) * sizeof(wchar_t)));
	}

	~MailHandler()
	{
		if (fHadOld) {
			RegSetValueExW(fKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(fOld.c_str()),
				DWORD((fOld.size() + 1) * sizeof(wchar_t)));
		}
		RegCloseKey(fKey);
	}

private:
	static constexpr const wchar_t* kCommandKey = L"mailto\\shell\\open\\command";
	HKEY fKey = nullptr;
	bool fHadOld = false;
	std::wstring fOld;
};

} // namespace


TEST(WindowsPlatform, TheSystemFaceIsArialElseTheSystemsSansSerif)
{
	NONCLIENTMETRICSW metrics = {};
	metrics.cbSize = sizeof(metrics);
	ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
	char message[64];
	WideCharToMultiByte(CP_UTF8, 0, metrics.lfMessageFont.lfFaceName, -1, message, sizeof(message),
		nullptr, nullptr);
	const std::string expected = BPrivate::font_family_installed("Arial") ? "Arial" : message;
	EXPECT_EQ(family_of(*be_plain_font), expected);
	EXPECT_EQ(family_of(*be_bold_font), expected);
	EXPECT_EQ(be_plain_font->Size(), 10);
	EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);
	EXPECT_FALSE(BPrivate::font_family_installed("No Such Family Zz"));
}


TEST(WindowsPlatform, TextIsDrawnInTheHighColourAboveTheBaseLine)
{
	BBitmap bitmap(BRect(0, 0, 119, 39), B_RGB32, true);
	BView view(bitmap.Bounds(), "text", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	bitmap.AddChild(&view);
	view.SetHighColor(255, 0, 0);
	view.DrawString("Hello", BPoint(10, 25));
	const float width = view.StringWidth("Hello");

	int32 inked = 0;
	int32 lowest = -1;
	int32 highest = 40;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 120; x++) {
			const uint32 word = at(bitmap, x, y);
			if (word == 0)
				continue;
			inked++;
			// Red over black stays pure red, only its strength varies.
			EXPECT_EQ(word & 0xffff, 0u) << x << "," << y;
			EXPECT_GE(x, 10) << "left of the pen";
			EXPECT_LE(x, 10 + width + 1);
			lowest = std::max(lowest, y);
			highest = std::min(highest, y);
		}
	}
	font_height height;
	view.GetFontHeight(&height);
	EXPECT_GT(inked, 40);
	// "Hello" has no descender: its ink ends just above the base line, and
	// its capital reaches towards the ascent.
	EXPECT_EQ(lowest, 24);
	EXPECT_GE(highest, 25 - int32(height.ascent));
	EXPECT_LE(highest, 19);
	EXPECT_GT(width, 15);
	EXPECT_EQ(view.PenLocation().x, 10 + width);
	bitmap.RemoveChild(&view);
}


TEST(WindowsPlatform, BoldInksMoreAndLargerTextIsLarger)
{
	BFont bold(*be_bold_font);
	bold.SetSize(be_plain_font->Size());
	EXPECT_GT(ink("Detail", bold), ink("Detail", *be_plain_font));
	BFont large(*be_plain_font);
	large.SetSize(20);
	EXPECT_GT(large.StringWidth("Detail"), be_plain_font->StringWidth("Detail") * 1.5f);
	EXPECT_GT(ink("Detail", large), ink("Detail", *be_plain_font) * 2);
	font_height height;
	large.GetHeight(&height);
	EXPECT_GT(height.ascent, 10);
	EXPECT_GT(height.descent, 1);
	// Sizes that no font has draw nothing.
	for (const float size : {0.0f, 0.2f, 5000.0f}) {
		BFont none(*be_plain_font);
		none.SetSize(size);
		EXPECT_EQ(none.StringWidth("Detail"), 0) << size;
		EXPECT_EQ(ink("Detail", none), 0) << size;
	}
}


// More sizes than the engine keeps fonts for, in a face that is not the
// system's, so that each call takes a font and its fall-back.
TEST(WindowsPlatform, SizesComeAndGoAndKeepTheirMetrics)
{
	BFont font(*be_plain_font);
	font.SetFamilyAndStyle("Courier New", "Regular");
	const float tenWidth = font.StringWidth("Detail \u2026");
	const uint32 tenInk = ink("Detail \u2026", font);
	ASSERT_GT(tenInk, 0u);
	for (int size = 6; size <= 60; size++) {
		font.SetSize(float(size));
		EXPECT_GT(font.StringWidth("Detail \u2026"), 0) << size;
		EXPECT_GT(ink("Detail \u2026", font), 0u) << size;
	}
	font.SetSize(10);
	EXPECT_EQ(font.StringWidth("Detail \u2026"), tenWidth);
	EXPECT_EQ(ink("Detail \u2026", font), tenInk);
}


TEST(WindowsPlatform, AMailOpensItsMailtoUriThroughTheShell)
{
	const MailHandler handler;
	char folder[MAX_PATH];
	GetTempPathA(MAX_PATH, folder);
	const std::string file = std::string(folder) + "zz-mail-stand-in.txt";
	std::remove(file.c_str());
	SetEnvironmentVariableA("ZZ_MAIL_FILE", file.c_str());

	const char* arguments[]
		= {"mailto:some one+x@example.org", "-subject", "ZIDoziziZivaz v 0.0.2"};
	BRoster roster;
	ASSERT_EQ(roster.Launch("text/x-email", 3, arguments), B_OK);
	std::string written;
	for (int i = 0; i < 200 && written.empty(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		std::ifstream in(file);
		written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	EXPECT_EQ(written, "mailto:some%20one%2Bx@example.org?subject=ZIDoziziZivaz%20v%200.0.2\n");
	std::remove(file.c_str());

	// What the handler cannot take is refused as on every system.
	const char* twoAddresses[] = {"mailto:a@b.org", "mailto:c@d.org"};
	EXPECT_EQ(roster.Launch("text/x-email", 2, twoAddresses), B_BAD_VALUE);
	EXPECT_EQ(roster.Launch("text/html", 0, nullptr), B_LAUNCH_FAILED);
}
