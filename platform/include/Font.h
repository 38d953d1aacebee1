// Fonts: a family, a style and a size. Glyphs come from FreeType, the font
// files from fontconfig (DejaVu Sans, and DejaVu Sans Bold for the bold font).
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#include <string>

struct font_height
{
	float ascent;
	float descent;
	float leading;
};

class BFont
{
public:
	// The plain system font: DejaVu Sans, Book, size 12.
	BFont();
	BFont(const char* family, const char* style, float size);

	const char* Family() const { return fFamily.c_str(); }
	const char* Style() const { return fStyle.c_str(); }
	float Size() const { return fSize; }
	void SetFamilyAndStyle(const char* family, const char* style);
	void SetSize(float size) { fSize = size; }
	bool IsBold() const;

	// Width of the text in pixels at this size, and the vertical metrics.
	float StringWidth(const char* text) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& other) const = default;

private:
	std::string fFamily;
	std::string fStyle;
	float fSize;
};

// The platform's system fonts: plain DejaVu Sans 12 and DejaVu Sans Bold 12.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;

#endif
