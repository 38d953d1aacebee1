// Placeholder until the FreeType text renderer lands: metrics only.
#include <Font.h>

#include <cstring>


BFont::BFont()
	:
	fFamily("DejaVu Sans"),
	fStyle("Book"),
	fSize(12)
{
}


BFont::BFont(const char* family, const char* style, float size)
	:
	fFamily(family),
	fStyle(style),
	fSize(size)
{
}


void
BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != nullptr)
		fFamily = family;
	if (style != nullptr)
		fStyle = style;
}


bool
BFont::IsBold() const
{
	return fStyle == "Bold";
}


float
BFont::StringWidth(const char* text) const
{
	return text != nullptr ? 0.6f * fSize * float(std::strlen(text)) : 0;
}


void
BFont::GetHeight(font_height* height) const
{
	*height = {0.93f * fSize, 0.24f * fSize, 0};
}


static const BFont kPlainFont("DejaVu Sans", "Book", 12);
static const BFont kBoldFont("DejaVu Sans", "Bold", 12);
const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;
