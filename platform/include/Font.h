// Fonts: a family, a style and a size. Glyphs come from FreeType, the font
// files from fontconfig (on Windows, both from GDI). The system fonts are in a
// face with Helvetica's metrics where one is installed (Nimbus Sans, else
// Liberation Sans; on Windows Arial), else in DejaVu Sans (on Windows the
// system's message font).
#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#include <string>

namespace BPrivate {
class FontAccess;
}

// Names of a family and a style, at most 63 bytes each.
inline constexpr int32 B_FONT_FAMILY_LENGTH = 63;
inline constexpr int32 B_FONT_STYLE_LENGTH = 63;
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// What Face() reports: the bold style, or the regular one.
enum {
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

struct font_height
{
	float ascent;
	float descent;
	float leading;
};

// Extra space after each character and each space of a string.
struct escapement_delta
{
	float nonspace;
	float space;
};

class BFont
{
public:
	// The plain system font: its face's regular style, size 10.
	BFont();

	// Null keeps what was set; a longer name is cut at 63 bytes. B_OK.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	// B_BOLD_FACE for a bold style, B_REGULAR_FACE otherwise.
	uint16 Face() const;
	float Size() const { return fSize; }
	void SetSize(float size) { fSize = size; }

	// Width of the text in pixels at this size, and the vertical metrics.
	float StringWidth(const char* text) const;
	void GetHeight(font_height* height) const;

	// The same family, style and size.
	bool operator==(const BFont& other) const;

private:
	friend class BPrivate::FontAccess;

	// Empty: the system face's.
	std::string fFamily;
	std::string fStyle;
	float fSize;
};

// The platform's system fonts: the face's regular style at 10 and its bold
// style at 12.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;

#endif
