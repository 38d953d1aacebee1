// BStringView: its text, drawn in the view's high colour, and its preferred
// size.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <StringView.h>

#include <ViewPrivate.h>

#include <cmath>


using BPrivate::ViewPrivate;


// Takes one view from null text, which reads back as empty, to a set label, draws it into a bitmap
// and checks the pixels' colour and the preferred size.
TEST(PlatformStringView, KeepsAndDrawsItsText)
{
	BBitmap bitmap(BRect(0, 0, 99, 29), B_RGB32, true);
	BStringView view(BRect(0, 0, 99, 29), nullptr, nullptr);
	EXPECT_STREQ(view.Text(), "");
	EXPECT_EQ(view.Name(), nullptr);
	EXPECT_EQ(view.Flags(), uint32(B_WILL_DRAW));
	view.SetText("label");
	EXPECT_STREQ(view.Text(), "label");
	view.SetHighColor(0, 255, 0);
	bitmap.AddChild(&view);
	ViewPrivate::DrawTree(view);
	int32 green = 0;
	const uint32* pixels = static_cast<const uint32*>(bitmap.Bits());
	for (int32 i = 0; i < 100 * 30; i++) {
		// The mask keeps red and blue, so a partly covered glyph edge passes with any strength of
		// green, such as 0x008000.
		ASSERT_EQ(pixels[i] & 0xff00ff, 0u);
		green += pixels[i] != 0;
	}
	EXPECT_GT(green, 20);
	float width = 0;
	float height = 0;
	view.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, std::ceil(view.StringWidth("label")));
	EXPECT_GE(height, be_plain_font->Size());
	bitmap.RemoveChild(&view);
}
