// The saver's settings panel: the five widgets StartConfig builds, the round
// trip of the detail through StopConfig and SaveState, the contact label's
// mail launch, and RVSlider.
#include <gtest/gtest.h>

#include "saver/Contact.h"
#include "saver/EMailStringView.h"
#include "saver/RVSlider.h"
#include "saver/ZIDoziziZivaz.h"
#include "tests/support/MailStandIn.h"

#include <Bitmap.h>
#include <Message.h>
#include <Slider.h>
#include <StringView.h>

#include <FontPrivate.h>
#include <ViewPrivate.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>


namespace {

// Builds savers straight from a settings message and lets StartConfig fill a plain view, with no
// window behind it. The tests reach the widgets by child index: 0 title, 1 version, 2 note, 3
// contact, 4 slider. The detail goes from the message into the saver, from there clamped into the
// slider, back into the saver at StopConfig and out through SaveState. While the panel is open,
// SaveState writes the slider's value and not the saver's own. The contact label and RVSlider are
// also tested by themselves, without a panel.
constexpr uint32 kFollowLeftTop = 0x1212;
constexpr uint32 kLabelFlags = 0x20000000;
constexpr uint32 kSliderFlags = 0x26000000;


// The message is a parameter and ends with this call, so the saver can read it only while it is
// being constructed.
std::unique_ptr<ZIDoziziZivaz>
make_saver(BMessage settings = BMessage())
{
	return std::make_unique<ZIDoziziZivaz>(&settings, 1);
}


// The host's panel view, 400 x 200.
std::unique_ptr<BView>
make_panel_view()
{
	return std::make_unique<BView>(BRect(0, 0, 399, 199), "panel", kFollowLeftTop, kLabelFlags);
}


// The entry has to be an int8, the type that SaveState writes too.
BMessage
with_detail(int8 value)
{
	BMessage message;
	message.AddInt8("detail", value);
	return message;
}


// Builds the address argument expected from a mail launch: letters, digits and - . _ ~ @ stay, and
// each other byte becomes % and two upper-case hex digits. "a+b@c" gives "mailto:a%2Bb@c".
std::string
mail_uri(const std::string& address)
{
	std::string uri = "mailto:";
	// Unsigned, because a negative char is not valid for isalnum and would print as more than two
	// hex digits. Byte 0xC3 gives "%C3", which with its terminator just fills the four chars
	// below.
	for (const unsigned char c : address) {
		if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
			uri += char(c);
		} else {
			char escaped[4];
			std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
			uri += escaped;
		}
	}
	return uri;
}


// A null name means that the label must have no name at all, which differs from the empty name of
// the other labels. The ASSERT leaves only this helper, so the calling test goes on after a label
// of the wrong type.
void
expect_label(BView* view, BRect frame, const char* name, const char* text)
{
	auto* label = dynamic_cast<BStringView*>(view);
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->Frame(), frame);
	if (name == nullptr) {
		EXPECT_EQ(label->Name(), nullptr);
	} else {
		EXPECT_STREQ(label->Name(), name);
	}
	EXPECT_STREQ(label->Text(), text);
	EXPECT_EQ(label->ResizingMode(), kFollowLeftTop);
	EXPECT_EQ(label->Flags(), kLabelFlags);
}


// The system fonts as a platform has them: the family's plain style and its
// bold one (a null family keeps this platform's own face) at two sizes.
struct SystemFontCase
{
	const char* family;
	const char* plainStyle;
	float plainSize;
	float boldSize;
};


// Puts the case's system fonts in place for as long as it lives.
class SystemFonts
{
public:
	explicit SystemFonts(const SystemFontCase& fonts) : fPlain(*be_plain_font), fBold(*be_bold_font)
	{
		BFont plain(fPlain);
		BFont bold(fBold);
		if (fonts.family != nullptr) {
			plain.SetFamilyAndStyle(fonts.family, fonts.plainStyle);
			bold.SetFamilyAndStyle(fonts.family, "Bold");
		}
		plain.SetSize(fonts.plainSize);
		bold.SetSize(fonts.boldSize);
		BPrivate::set_system_fonts(plain, bold);
	}

	~SystemFonts() { BPrivate::set_system_fonts(fPlain, fBold); }

private:
	BFont fPlain;
	BFont fBold;
};


using Pixels = std::vector<uint32>;
constexpr uint32 kWhite = 0xffffff;


// How far the pixels are from white, summed over every channel: the ink of
// what was drawn on white.
int64
ink(const Pixels& pixels)
{
	int64 sum = 0;
	for (const uint32 word : pixels)
		sum += 3 * 255 - ((word >> 16) & 0xff) - ((word >> 8) & 0xff) - (word & 0xff);
	return sum;
}


// The ink of the text in the font and colour, drawn with room above, below
// and after it. It starts at the view's left edge, as a label's does: what a
// glyph reaches left of the pen (DejaVu Sans's T at 10, by a column) is the
// face's matter, not the frame's.
int64
text_ink(const BFont& font, rgb_color color, const char* text)
{
	BBitmap bitmap(BRect(0, 0, 639, 159), B_RGB32, true);
	BView view(BRect(40, 0, 639, 159), "ink", kFollowLeftTop, kLabelFlags);
	uint32* bits = static_cast<uint32*>(bitmap.Bits());
	std::fill_n(bits, 640 * 160, kWhite);
	bitmap.AddChild(&view);
	view.SetFont(&font);
	view.SetHighColor(color);
	view.DrawString(text, BPoint(0, 100));
	bitmap.RemoveChild(&view);
	return ink(Pixels(bits, bits + 640 * 160));
}


// The host's panel view attached to a bitmap, in which each child is drawn
// alone on white, clipped to its frame as always.
class PanelCanvas
{
public:
	explicit PanelCanvas(BView& panel) : fPanel(panel) { fBitmap.AddChild(&fPanel); }
	~PanelCanvas() { fBitmap.RemoveChild(&fPanel); }

	Pixels Draw(BView& child)
	{
		uint32* bits = static_cast<uint32*>(fBitmap.Bits());
		std::fill_n(bits, kPixels, kWhite);
		BPrivate::ViewPrivate::DrawTree(child);
		return Pixels(bits, bits + kPixels);
	}

	// The rows in which the two drawings differ.
	static std::set<int32> RowsBetween(const Pixels& one, const Pixels& other)
	{
		std::set<int32> rows;
		for (size_t i = 0; i < one.size(); i++) {
			if (one[i] != other[i])
				rows.insert(int32(i / kWidth));
		}
		return rows;
	}

private:
	static constexpr size_t kWidth = 400;
	static constexpr size_t kPixels = kWidth * 200;

	BView& fPanel;
	BBitmap fBitmap{BRect(0, 0, 399, 199), B_RGB32, true};
};


// A slider's parts lie one under the other and inside its frame, and its texts
// are whole and clear of the hash marks: blank texts of the same layout show
// the texts' ink, a slider without marks then shows the marks'.
void
expect_slider_fits(BSlider& slider, PanelCanvas& canvas)
{
	float width = 0;
	float height = 0;
	slider.GetPreferredSize(&width, &height);
	EXPECT_LE(width, slider.Frame().Width());
	EXPECT_LE(height, slider.Frame().Height());

	const std::string label = slider.Label();
	const std::string low = slider.MinLimitLabel();
	const std::string high = slider.MaxLimitLabel();
	const hash_mark_location marks = slider.HashMarks();
	const Pixels drawn = canvas.Draw(slider);
	slider.SetLabel(" ");
	slider.SetLimitLabels(" ", " ");
	const Pixels blank = canvas.Draw(slider);
	slider.SetHashMarks(B_HASH_MARKS_NONE);
	const Pixels bare = canvas.Draw(slider);
	slider.SetHashMarks(marks);
	slider.SetLabel(label.c_str());
	slider.SetLimitLabels(low.c_str(), high.c_str());

	const std::set<int32> markRows = PanelCanvas::RowsBetween(blank, bare);
	const std::set<int32> textRows = PanelCanvas::RowsBetween(drawn, blank);
	EXPECT_FALSE(markRows.empty());
	for (const int32 row : textRows) {
		EXPECT_EQ(markRows.count(row), 0u) << "text and hash marks in row " << row;
	}

	// The slider draws its texts in black.
	BFont font;
	slider.GetFont(&font);
	const rgb_color black = {0, 0, 0, 255};
	EXPECT_EQ(ink(drawn) - ink(blank),
		text_ink(font, black, label.c_str()) + text_ink(font, black, low.c_str())
			+ text_ink(font, black, high.c_str()));
}

} // namespace


TEST(SaverPanel, StartConfigAddsTheFiveWidgetsInOrder)
{
	auto saver = make_saver();
	auto view = make_panel_view();
	saver->StartConfig(view.get());
	ASSERT_EQ(view->CountChildren(), 5);

	SCOPED_TRACE("title");
	expect_label(view->ChildAt(0), BRect(10, 10, 150, 35), "", "ZI DoziziZivaz");
	BFont font;
	view->ChildAt(0)->GetFont(&font);
	BFont bold(*be_bold_font);
	bold.SetSize(15);
	EXPECT_EQ(font, bold);

	// The other four in the plain font at 10 points.
	BFont plain(*be_plain_font);
	plain.SetSize(10);

	SCOPED_TRACE("version");
	expect_label(view->ChildAt(1), BRect(150, 15, 300, 30), "", "   Ver. 0.0.2 ");
	view->ChildAt(1)->GetFont(&font);
	EXPECT_EQ(font, plain);

	SCOPED_TRACE("note");
	expect_label(view->ChildAt(2), BRect(20, 100, 250, 120), "",
		"This slider does not (yet) work perfectly...");
	view->ChildAt(2)->GetFont(&font);
	EXPECT_EQ(font, plain);

	SCOPED_TRACE("contact");
	expect_label(view->ChildAt(3), BRect(20, 120, 200, 160), nullptr, contactAddress);
	ASSERT_NE(dynamic_cast<EMailStringView*>(view->ChildAt(3)), nullptr);
	EXPECT_EQ(view->ChildAt(3)->HighColor(), (rgb_color{0, 0, 255, 255}));
	view->ChildAt(3)->GetFont(&font);
	EXPECT_EQ(font, plain);

	SCOPED_TRACE("slider");
	auto* slider = dynamic_cast<BSlider*>(view->ChildAt(4));
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(saver->slider, slider);
	EXPECT_EQ(dynamic_cast<RVSlider*>(slider), nullptr);
	EXPECT_EQ(slider->Frame(), BRect(20, 50, 200, 100));
	EXPECT_STREQ(slider->Name(), "detail");
	EXPECT_STREQ(slider->Label(), "detail");
	EXPECT_EQ(slider->Message(), nullptr);
	EXPECT_EQ(slider->Style(), B_BLOCK_THUMB);
	EXPECT_EQ(slider->ResizingMode(), kFollowLeftTop);
	EXPECT_EQ(slider->Flags(), kSliderFlags);
	int32 minimum = 0;
	int32 maximum = 0;
	slider->GetLimits(&minimum, &maximum);
	EXPECT_EQ(minimum, 1);
	EXPECT_EQ(maximum, 10);
	EXPECT_EQ(slider->Value(), 5);
	EXPECT_EQ(slider->HashMarks(), B_HASH_MARKS_BOTTOM);
	EXPECT_EQ(slider->HashMarkCount(), 11);
	EXPECT_STREQ(slider->MinLimitLabel(), "low");
	EXPECT_STREQ(slider->MaxLimitLabel(), "high");
	slider->GetFont(&font);
	EXPECT_EQ(font, plain);
}


TEST(SaverPanel, EveryTextFitsItsFrameInTheSystemFonts)
{
	// This platform's own (a Helvetica-metric face, else DejaVu Sans, at 10
	// and 12), that fall-back, and Haiku's Noto Sans at its 12 and 12 and at
	// those first sizes.
	const SystemFontCase cases[] = {
		{nullptr, nullptr, 10, 12},
		{"DejaVu Sans", "Book", 10, 12},
		{"Noto Sans", "Regular", 10, 12},
		{"Noto Sans", "Regular", 12, 12},
	};
	for (const SystemFontCase& c : cases) {
		SCOPED_TRACE(std::string(c.family != nullptr ? c.family : "own face") + " "
			+ std::to_string(int(c.plainSize)) + "/" + std::to_string(int(c.boldSize)));
		if (c.family != nullptr) {
			ASSERT_TRUE(BPrivate::font_family_installed(c.family)) << "scripts/install-deps";
		}
		SystemFonts fonts(c);
		// With the contact address that the build has by default.
		auto saver = make_saver();
		auto view = make_panel_view();
		saver->StartConfig(view.get());
		PanelCanvas canvas(*view);
		int32 texts = 0;
		for (int32 i = 0; i < view->CountChildren(); i++) {
			BView* child = view->ChildAt(i);
			const BRect frame = child->Frame();
			std::vector<const char*> lines;
			if (auto* label = dynamic_cast<BStringView*>(child)) {
				lines = {label->Text()};
				// All of the text's ink shows inside the view.
				BFont font;
				child->GetFont(&font);
				EXPECT_EQ(
					ink(canvas.Draw(*child)), text_ink(font, child->HighColor(), label->Text()))
					<< label->Text();
			} else if (auto* slider = dynamic_cast<BSlider*>(child)) {
				lines = {slider->Label(), slider->MinLimitLabel(), slider->MaxLimitLabel()};
				expect_slider_fits(*slider, canvas);
			}
			font_height height;
			child->GetFontHeight(&height);
			for (const char* text : lines) {
				if (text == nullptr)
					continue;
				texts++;
				EXPECT_LE(child->StringWidth(text), frame.Width()) << text;
				EXPECT_LE(std::ceil(height.ascent) + std::ceil(height.descent), frame.Height() + 1)
					<< text;
			}
		}
		EXPECT_GE(texts, 5);
		saver->StopConfig();
	}
}


// The limits are 1 to 10, so a stored 12 shows as 10 and -128 as 1, while the saver's own detail
// keeps the stored number.
TEST(SaverPanel, TheSliderShowsTheStoredDetailInsideItsRange)
{
	const struct
	{
		int8 stored;
		int32 shown;
	} cases[] = {{3, 3}, {1, 1}, {10, 10}, {0, 1}, {12, 10}, {-128, 1}, {127, 10}};
	for (const auto& c : cases) {
		SCOPED_TRACE(int(c.stored));
		auto saver = make_saver(with_detail(c.stored));
		auto view = make_panel_view();
		saver->StartConfig(view.get());
		ASSERT_NE(saver->slider, nullptr);
		EXPECT_EQ(saver->slider->Value(), c.shown);
		// Opening the panel changes nothing in the saver.
		EXPECT_EQ(saver->detail, c.stored);
	}
}


TEST(SaverPanel, SaveStateWhileThePanelIsOpenWritesTheSlidersValue)
{
	auto saver = make_saver();
	auto view = make_panel_view();
	saver->StartConfig(view.get());
	saver->slider->SetValue(8);

	// The preferences' order: SaveState with the panel still open, then
	// StopConfig.
	BMessage state;
	EXPECT_EQ(saver->SaveState(&state), B_OK);
	int8 value = 0;
	EXPECT_EQ(state.FindInt8("detail", &value), B_OK);
	EXPECT_EQ(value, 8);
	// Saving takes nothing from the panel: the run's detail stays until
	// StopConfig.
	EXPECT_EQ(saver->detail, 5);
	EXPECT_EQ(state.CountNames(B_ANY_TYPE), 1);

	saver->StopConfig();
	EXPECT_EQ(saver->detail, 8);
	// A fresh message is needed because SaveState appends: in the first one, FindInt8 would return
	// the older entry and prove nothing.
	BMessage after;
	EXPECT_EQ(saver->SaveState(&after), B_OK);
	EXPECT_EQ(after.FindInt8("detail", &value), B_OK);
	EXPECT_EQ(value, 8);
}


TEST(SaverPanel, StopConfigTakesTheSlidersValueAndSaveStateWritesIt)
{
	auto saver = make_saver();
	auto view = make_panel_view();
	saver->StartConfig(view.get());
	saver->slider->SetValue(8);
	int8 value = 0;

	saver->StopConfig();
	EXPECT_EQ(saver->detail, 8);
	EXPECT_EQ(saver->slider, nullptr);
	// The widgets stay with the host's view.
	EXPECT_EQ(view->CountChildren(), 5);

	BMessage state;
	EXPECT_EQ(saver->SaveState(&state), 0);
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(state.GetInfo("detail", &type, &count), B_OK);
	EXPECT_EQ(type, B_INT8_TYPE);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(state.FindInt8("detail", &value), B_OK);
	EXPECT_EQ(value, 8);
	EXPECT_EQ(state.CountNames(B_ANY_TYPE), 1);

	// A second StopConfig changes nothing, even after the slider moved on.
	view->ChildAt(4)->KeyDown("\x1c", 1);
	// The key has moved the slider off 8. The detail stays 8 because the first StopConfig cleared
	// the saver's slider pointer.
	saver->StopConfig();
	EXPECT_EQ(saver->detail, 8);
	EXPECT_EQ(saver->slider, nullptr);

	// SaveState appends to what the message holds already.
	BMessage existing = with_detail(3);
	EXPECT_EQ(saver->SaveState(&existing), B_OK);
	ASSERT_EQ(existing.GetInfo("detail", &type, &count), B_OK);
	EXPECT_EQ(count, 2);
	// Index 1 is the appended entry; index 0 still holds the earlier 3.
	EXPECT_EQ(existing.FindInt8("detail", 1, &value), B_OK);
	EXPECT_EQ(value, 8);
}


// With no slider to read, the stored 12 is neither clamped nor lost, and SaveState writes it as it
// is.
TEST(SaverPanel, StopConfigWithoutAPanelDoesNothing)
{
	auto saver = make_saver(with_detail(12));
	saver->StopConfig();
	EXPECT_EQ(saver->detail, 12);
	EXPECT_EQ(saver->slider, nullptr);
	BMessage state;
	EXPECT_EQ(saver->SaveState(&state), B_OK);
	int8 value = 0;
	EXPECT_EQ(state.FindInt8("detail", &value), B_OK);
	EXPECT_EQ(value, 12);
}


// Opening and closing is enough, without touching the slider: 12 is shown as 10, and StopConfig
// reads back that 10.
TEST(SaverPanel, AStoredOutOfRangeDetailComesBackClampedThroughThePanel)
{
	auto saver = make_saver(with_detail(12));
	auto view = make_panel_view();
	saver->StartConfig(view.get());
	saver->StopConfig();
	EXPECT_EQ(saver->detail, 10);
}


TEST(SaverPanel, StartConfigTwiceAddsASecondSetAndKeepsTheNewerSlider)
{
	auto saver = make_saver();
	auto view = make_panel_view();
	saver->StartConfig(view.get());
	BSlider* first = saver->slider;
	saver->StartConfig(view.get());
	ASSERT_EQ(view->CountChildren(), 10);
	EXPECT_EQ(view->ChildAt(4), first);
	// The second set takes indexes 5 to 9, so its slider is child 9. The first slider stays in the
	// view, but the 2 set on it below is ignored.
	EXPECT_EQ(saver->slider, view->ChildAt(9));
	EXPECT_NE(saver->slider, first);
	first->SetValue(2);
	saver->slider->SetValue(9);
	saver->StopConfig();
	EXPECT_EQ(saver->detail, 9);
}


TEST(SaverPanel, AClickOnTheContactLabelStartsOneMail)
{
	MailStandIn standIn;
	auto saver = make_saver();
	auto view = make_panel_view();
	saver->StartConfig(view.get());
	view->ChildAt(3)->MouseDown(BPoint(5, 5));
	const auto launches = standIn.Launches();
	ASSERT_EQ(launches.size(), 1u);
	// One launch is a list of arguments: the option, its text as an argument of its own, then the
	// address.
	EXPECT_EQ(launches[0],
		(std::vector<std::string>{"--subject", "ZIDoziziZivaz v 0.0.2", mail_uri(contactAddress)}));
	// The other labels start nothing.
	view->ChildAt(0)->MouseDown(BPoint(5, 5));
	view->ChildAt(2)->MouseDown(BPoint(5, 5));
	EXPECT_EQ(standIn.Launches().size(), 1u);
}


TEST(SaverPanel, AClickWithoutAMailProgramShowsNothing)
{
	MailStandIn nothing(false);
	EMailStringView label(
		BRect(20, 120, 200, 160), nullptr, contactAddress, kFollowLeftTop, kLabelFlags);
	label.MouseDown(BPoint(1, 1));
	// The second click shows that a failed launch leaves the label usable.
	label.MouseDown(BPoint(1, 1));
	EXPECT_TRUE(nothing.Launches().empty());
	EXPECT_STREQ(label.Text(), contactAddress);
}


TEST(SaverPanel, RVSliderMirrorsItsValueIntoTheTarget)
{
	int32 target = 0;
	RVSlider slider(BRect(20, 50, 200, 100), "detail", 1, 10, 4, "low", "high", &target);
	// The constructor already writes the start value into the target, before any SetValue.
	EXPECT_EQ(target, 4);
	EXPECT_EQ(slider.Value(), 4);
	EXPECT_EQ(slider.Name(), nullptr);
	EXPECT_STREQ(slider.Label(), "detail");
	EXPECT_EQ(slider.Message(), nullptr);
	EXPECT_EQ(slider.Flags(), kSliderFlags);
	EXPECT_EQ(slider.ResizingMode(), kFollowLeftTop);
	EXPECT_EQ(slider.HashMarkCount(), 10);
	EXPECT_EQ(slider.HashMarks(), B_HASH_MARKS_BOTTOM);
	EXPECT_STREQ(slider.MinLimitLabel(), "low");
	EXPECT_STREQ(slider.MaxLimitLabel(), "high");
	EXPECT_EQ(slider.Frame().LeftTop(), BPoint(20, 50));

	slider.SetValue(7);
	EXPECT_EQ(target, 7);
	EXPECT_EQ(slider.Value(), 7);
	// Through the base class pointer, and from the keyboard, too.
	static_cast<BSlider&>(slider).SetValue(2);
	// The call through BSlider reaches the target only because SetValue is virtual.
	EXPECT_EQ(target, 2);
	slider.KeyDown("\x1d", 1);
	EXPECT_EQ(target, 3);

	// A null target is allowed: the slider then just keeps its own value.
	RVSlider loose(BRect(0, 0, 180, 50), "loose", 1, 10, 4, nullptr, nullptr, nullptr);
	EXPECT_EQ(loose.Value(), 4);
	loose.SetValue(7);
	EXPECT_EQ(loose.Value(), 7);
	EXPECT_EQ(target, 3);

	// The widest range counts its marks without overflow.
	RVSlider wide(BRect(0, 0, 180, 50), "wide", INT32_MIN, INT32_MAX, 0, nullptr, nullptr, nullptr);
	// Counted like the range 1 to 10, which has ten marks, this one would need 2^32, too many for
	// an int32, so the count stops at INT32_MAX.
	EXPECT_EQ(wide.HashMarkCount(), INT32_MAX);
}
