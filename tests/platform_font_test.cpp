// Fonts and DrawString: the system fonts, their metrics, and anti-aliased text
// that lands in the high colour inside the view and nowhere else.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Font.h>
#include <View.h>

#include <BitmapPrivate.h>
#include <FontPrivate.h>
#include <ViewPrivate.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>


using BPrivate::BitmapPrivate;
using BPrivate::ViewPrivate;


namespace {

constexpr uint32 kWhite = 0xffffff;


struct Canvas
{
	// A bitmap of the given colour with one view attached at `frame`.
	Canvas(int32 width, int32 height, BRect frame, uint32 background) :
		bitmap(BRect(0, 0, width - 1, height - 1), B_RGB32, true),
		view(std::make_unique<BView>(frame, "text", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW))
	{
		std::fill_n(Pixels(), width * height, background);
		bitmap.AddChild(view.get());
	}

	~Canvas() { bitmap.RemoveChild(view.get()); }

	uint32* Pixels() { return static_cast<uint32*>(bitmap.Bits()); }
	uint32 At(int32 x, int32 y) { return Pixels()[y * BitmapPrivate::PixelWidth(bitmap) + x]; }

	BBitmap bitmap;
	std::unique_ptr<BView> view;
};


// The process's resident memory in kB, from /proc.
long
resident_kb()
{
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	}
	return 0;
}


int32
red(uint32 word)
{
	return (word >> 16) & 0xff;
}


int32
green(uint32 word)
{
	return (word >> 8) & 0xff;
}


int32
blue(uint32 word)
{
	return word & 0xff;
}

} // namespace


TEST(PlatformFont, SystemFontsArePlainTenAndBoldTwelveInAHelveticaLikeFace)
{
	// The first installed of the Helvetica-metric faces, else DejaVu Sans.
	struct Face
	{
		const char* family;
		const char* plain;
	};
	const Face faces[]
		= {{"Nimbus Sans", "Regular"}, {"Liberation Sans", "Regular"}, {"DejaVu Sans", "Book"}};
	const Face* expected = &faces[2];
	for (const Face& face : faces) {
		if (BPrivate::font_family_installed(face.family)) {
			expected = &face;
			break;
		}
	}
	EXPECT_TRUE(BPrivate::font_family_installed("DejaVu Sans"));
	EXPECT_FALSE(BPrivate::font_family_installed("No Such Family Zz"));

	font_family family;
	font_style style;
	be_plain_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, expected->family);
	EXPECT_STREQ(style, expected->plain);
	EXPECT_EQ(be_plain_font->Size(), 10.0f);
	EXPECT_EQ(be_plain_font->Face(), B_REGULAR_FACE);
	be_bold_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, expected->family);
	EXPECT_STREQ(style, "Bold");
	EXPECT_EQ(be_bold_font->Size(), 12.0f);
	EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);
	EXPECT_EQ(BFont(), *be_plain_font);

	// Names are kept to the length the platform's name arrays hold.
	BFont font;
	const std::string longName(80, 'x');
	EXPECT_EQ(font.SetFamilyAndStyle(longName.c_str(), nullptr), B_OK);
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_EQ(std::string(family), longName.substr(0, B_FONT_FAMILY_LENGTH));
	EXPECT_STREQ(style, expected->plain);
}


TEST(PlatformFont, TestsCanSetTheSystemFontsAndPutThemBack)
{
	const BFont plain(*be_plain_font);
	const BFont bold(*be_bold_font);
	BFont noto;
	noto.SetFamilyAndStyle("Noto Sans", "Regular");
	noto.SetSize(12);
	BFont notoBold(noto);
	notoBold.SetFamilyAndStyle(nullptr, "Bold");

	BPrivate::set_system_fonts(noto, notoBold);
	EXPECT_EQ(*be_plain_font, noto);
	EXPECT_EQ(*be_bold_font, notoBold);
	EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);
	// Views made from now on start in the new plain font.
	BFont font;
	BView(BRect(0, 0, 9, 9), "new", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW).GetFont(&font);
	EXPECT_EQ(font, noto);
	EXPECT_EQ(BFont(), plain);

	BPrivate::set_system_fonts(plain, bold);
	EXPECT_EQ(*be_plain_font, plain);
	EXPECT_EQ(*be_bold_font, bold);
}


TEST(PlatformFont, MetricsComeFromTheFontFile)
{
	font_height height;
	BFont hundred(*be_plain_font);
	hundred.SetSize(100);
	hundred.GetHeight(&height);
	// A sans face: ascender 0.7 to 0.95 em, descender 0.2 to 0.3 em
	// (Nimbus Sans 0.73 and 0.28, DejaVu Sans 0.93 and 0.24).
	EXPECT_GE(height.ascent, 70.0f);
	EXPECT_LE(height.ascent, 95.0f);
	EXPECT_GE(height.descent, 20.0f);
	EXPECT_LE(height.descent, 30.0f);

	EXPECT_EQ(be_plain_font->StringWidth(""), 0.0f);
	EXPECT_EQ(be_plain_font->StringWidth(nullptr), 0.0f);
	EXPECT_LT(be_plain_font->StringWidth("iiii"), be_plain_font->StringWidth("WWWW"));
	EXPECT_LT(
		be_plain_font->StringWidth("ZI DoziziZivaz"), be_bold_font->StringWidth("ZI DoziziZivaz"));

	BFont large(*be_bold_font);
	large.SetSize(15);
	EXPECT_GT(large.StringWidth("ZI DoziziZivaz"), be_bold_font->StringWidth("ZI DoziziZivaz"));

	// Widths add up glyph by glyph (no kerning between these letters).
	EXPECT_EQ(be_plain_font->StringWidth("ab"),
		be_plain_font->StringWidth("a") + be_plain_font->StringWidth("b"));

	BFont nothing(*be_plain_font);
	nothing.SetSize(0);
	EXPECT_EQ(nothing.StringWidth("abc"), 0.0f);
}


TEST(PlatformFont, TextIsDrawnInTheHighColourAboveTheBaseLine)
{
	Canvas canvas(120, 40, BRect(0, 0, 119, 39), 0);
	canvas.view->SetHighColor(255, 0, 0);
	canvas.view->DrawString("Hello", BPoint(10, 25));

	int32 inked = 0;
	int32 solid = 0;
	int32 lowest = -1;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 120; x++) {
			const uint32 word = canvas.At(x, y);
			if (word == 0)
				continue;
			inked++;
			solid += red(word) >= 200;
			// Red over black stays pure red, only its strength varies.
			EXPECT_EQ(green(word), 0) << x << "," << y;
			EXPECT_EQ(blue(word), 0) << x << "," << y;
			EXPECT_GE(x, 10) << "left of the pen";
			EXPECT_LE(x, 10 + canvas.view->StringWidth("Hello") + 1);
			lowest = std::max(lowest, y);
		}
	}
	EXPECT_GT(inked, 40);
	EXPECT_GT(solid, 10);
	// "Hello" has no descender: its ink ends just above the base line.
	EXPECT_EQ(lowest, 24);
	EXPECT_EQ(canvas.view->PenLocation().x, 10 + canvas.view->StringWidth("Hello"));
}


TEST(PlatformFont, TextBlendsOverThePixelsUnderIt)
{
	Canvas canvas(120, 40, BRect(0, 0, 119, 39), kWhite);
	canvas.view->SetHighColor(0, 0, 255);
	canvas.view->DrawString("Mail", BPoint(5, 25));
	int32 inked = 0;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 120; x++) {
			const uint32 word = canvas.At(x, y);
			if (word == kWhite)
				continue;
			inked++;
			// Blue over white: blue stays full, red and green drop together.
			EXPECT_EQ(blue(word), 255);
			EXPECT_EQ(red(word), green(word));
		}
	}
	EXPECT_GT(inked, 30);
}


TEST(PlatformFont, TextIsClippedToTheViewAndTheBitmap)
{
	// The view covers columns 20..59 and rows 10..29 of a white bitmap.
	Canvas canvas(80, 40, BRect(20, 10, 59, 29), kWhite);
	canvas.view->SetHighColor(0, 0, 0);
	canvas.view->SetFontSize(12);
	// Starts left of the view, runs past its right edge, and its base line
	// sits so low that the descenders cross the bottom edge.
	canvas.view->DrawString("Wgjpqy Wgjpqy Wgjpqy", BPoint(-15, 17));
	int32 inside = 0;
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 80; x++) {
			if (canvas.At(x, y) == kWhite)
				continue;
			ASSERT_TRUE(x >= 20 && x <= 59 && y >= 10 && y <= 29) << x << "," << y;
			inside++;
		}
	}
	EXPECT_GT(inside, 50);
	// The glyphs fill the view up to its last row and column.
	bool lastRow = false;
	bool firstColumn = false;
	for (int32 x = 20; x <= 59; x++)
		lastRow |= canvas.At(x, 29) != kWhite;
	for (int32 y = 10; y <= 29; y++)
		firstColumn |= canvas.At(20, y) != kWhite;
	EXPECT_TRUE(lastRow);
	EXPECT_TRUE(firstColumn);

	// Far outside the bitmap, in every direction, nothing is written.
	std::vector<uint32> before(canvas.Pixels(), canvas.Pixels() + 80 * 40);
	for (BPoint where :
		{BPoint(-500, 10), BPoint(500, 10), BPoint(10, -500), BPoint(10, 500), BPoint(-3e9f, 3e9f)})
		canvas.view->DrawString("Wgjpqy", where);
	EXPECT_TRUE(std::equal(before.begin(), before.end(), canvas.Pixels()));
}


TEST(PlatformFont, ChildViewsClipToTheirParents)
{
	Canvas canvas(80, 40, BRect(0, 0, 39, 39), kWhite);
	// A child that reaches past its parent's right edge.
	auto* child = new BView(BRect(10, 5, 79, 30), "child", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
	canvas.view->AddChild(child);
	child->SetHighColor(0, 0, 0);
	child->DrawString("WWWWWWWWWW", BPoint(0, 15));
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 40; x < 80; x++)
			ASSERT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
	}
	bool inked = false;
	for (int32 y = 5; y <= 30; y++) {
		for (int32 x = 10; x < 40; x++)
			inked |= canvas.At(x, y) != kWhite;
	}
	EXPECT_TRUE(inked);
}


TEST(PlatformFont, BoldInksMoreThanPlainAndUtf8IsDecoded)
{
	auto ink = [](const BFont* font, const char* text) {
		Canvas canvas(200, 40, BRect(0, 0, 199, 39), 0);
		canvas.view->SetFont(font);
		canvas.view->SetHighColor(255, 255, 255);
		canvas.view->DrawString(text, BPoint(2, 25));
		int64 sum = 0;
		for (int32 i = 0; i < 200 * 40; i++)
			sum += canvas.Pixels()[i] & 0xff;
		return sum;
	};
	EXPECT_GT(ink(be_bold_font, "ZI DoziziZivaz"), ink(be_plain_font, "ZI DoziziZivaz"));
	// "é" as two UTF-8 bytes is one glyph, wider in ink than a bare "e".
	EXPECT_GT(ink(be_plain_font, "\xc3\xa9"), ink(be_plain_font, "e"));
	EXPECT_EQ(be_plain_font->StringWidth("\xc3\xa9"), be_plain_font->StringWidth("e"));
	// Broken sequences draw replacement glyphs and end at the terminator.
	EXPECT_GT(ink(be_plain_font, "\xc3"), 0);
	EXPECT_GT(ink(be_plain_font, "a\xe2\x82"), ink(be_plain_font, "a"));
	EXPECT_EQ(ink(be_plain_font, ""), 0);
}


TEST(PlatformFont, NothingIsDrawnWithoutABitmap)
{
	BView view(BRect(0, 0, 99, 99), "loose", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	view.DrawString("no target", BPoint(0, 20));
	view.DrawString(nullptr, BPoint(0, 20));
	EXPECT_EQ(ViewPrivate::TargetBitmap(view), nullptr);
}


TEST(PlatformFont, SizesComeAndGoWithoutAFontFileEachAndKeepTheirMetrics)
{
	BFont font;
	font.SetSize(12);
	const float width12 = font.StringWidth("Hello");
	font.SetSize(24);
	const float width24 = font.StringWidth("Hello");
	font.SetSize(12);
	EXPECT_EQ(font.StringWidth("Hello"), width12);
	EXPECT_GT(width24, 1.8f * width12);

	// A font file opened for every size would take some 300 kB each.
	const long before = resident_kb();
	for (int i = 1; i <= 1000; i++) {
		font.SetSize(12 + float(i) / 100);
		font.StringWidth("Hello");
	}
	EXPECT_LT(resident_kb() - before, 64 * 1024);
}
