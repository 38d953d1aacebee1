// Fonts: a family, a style and a size, with the metrics that the text engine
// (FontEngine.h) gives them.
#include <Font.h>

#include "platform/src/FontEngine.h"

#include <FontPrivate.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>


namespace {

// The platform's plain font was 10 point and its bold 12 point (one point a
// pixel here).
constexpr float kPlainSize = 10;
constexpr float kBoldSize = 12;

} // namespace


BFont::BFont() : fSize(kPlainSize)
{
}


namespace {

// A name as the platform keeps it: at most the length its arrays hold.
std::string
font_name(const char* name, int32 longest)
{
	return std::string(name, strnlen(name, size_t(longest)));
}


// Copies a name into one of the platform's name arrays, cut to fit.
template <size_t N>
void
copy_font_name(std::string_view name, char (&into)[N])
{
	const size_t length = std::min(name.size(), N - 1);
	std::memcpy(into, name.data(), length);
	into[length] = '\0';
}

} // namespace


status_t
BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family != nullptr)
		fFamily = font_name(family, B_FONT_FAMILY_LENGTH);
	if (style != nullptr)
		fStyle = font_name(style, B_FONT_STYLE_LENGTH);
	return B_OK;
}


void
BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		copy_font_name(BPrivate::FontAccess::Family(*this), *family);
	if (style != nullptr)
		copy_font_name(BPrivate::FontAccess::Style(*this), *style);
}


bool
BFont::operator==(const BFont& other) const
{
	using BPrivate::FontAccess;
	return std::string_view(FontAccess::Family(*this)) == FontAccess::Family(other)
		&& std::string_view(FontAccess::Style(*this)) == FontAccess::Style(other)
		&& fSize == other.fSize;
}


uint16
BFont::Face() const
{
	return fStyle == "Bold" ? B_BOLD_FACE : B_REGULAR_FACE;
}


float
BFont::StringWidth(const char* text) const
{
	return BPrivate::text_width(*this, text);
}


void
BFont::GetHeight(font_height* height) const
{
	if (height != nullptr)
		*height = BPrivate::text_height(*this);
}


// What be_plain_font and be_bold_font point to: constant but for the tests'
// set_system_fonts.
static BFont sPlainFont;
static BFont sBoldFont = [] {
	BFont font;
	font.SetFamilyAndStyle(nullptr, BPrivate::kBoldStyle);
	font.SetSize(kBoldSize);
	return font;
}();
const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;


void
BPrivate::set_system_fonts(const BFont& plain, const BFont& bold)
{
	sPlainFont = plain;
	sBoldFont = bold;
}
