// The platform's text engine, one per system (on Linux, FontEngine.cpp: font
// files found through fontconfig, glyphs laid out and rendered by FreeType).
// Shared by BFont (metrics) and BView (DrawString); not part of the public
// API.
#ifndef _FONT_ENGINE_H
#define _FONT_ENGINE_H

#include <Font.h>
#include <SupportDefs.h>

namespace BPrivate {

// The face of the system fonts, which a font without a family or style of its
// own is in.
struct SystemFace
{
	const char* family;
	const char* plainStyle;
};

// Looked up on first use rather than when the library loads, so that a run
// without text never asks the system for fonts.
const SystemFace& system_face();

// The bold style's name in every system face.
inline constexpr const char* kBoldStyle = "Bold";


// What the text engine reads of a font.
class FontAccess
{
public:
	// An empty name is the system face's.
	static const char* Family(const BFont& font)
	{
		return font.fFamily.empty() ? system_face().family : font.fFamily.c_str();
	}
	static const char* Style(const BFont& font)
	{
		return font.fStyle.empty() ? system_face().plainStyle : font.fStyle.c_str();
	}
};


// One rendered glyph: 8-bit coverage rows, and where its top-left pixel lies
// relative to the left end of the base line (y grows downward).
struct RenderedGlyph
{
	const uint8* coverage;
	int32 width;
	int32 rows;
	int32 pitch;
	int32 left;
	int32 top;
};

// A reference to the caller's glyph visitor for the length of one call. Text
// is drawn every frame (the frame rate), so unlike std::function it never
// copies the visitor to the heap.
class GlyphVisitor
{
public:
	template <typename Visit>
	GlyphVisitor(Visit& visit) :
		fVisit(&visit),
		fCall(
			[](void* object, const RenderedGlyph& glyph) { (*static_cast<Visit*>(object))(glyph); })
	{
	}

	void operator()(const RenderedGlyph& glyph) const { fCall(fVisit, glyph); }

private:
	void* fVisit;
	void (*fCall)(void*, const RenderedGlyph&);
};

// Lays out the UTF-8 text in the font and hands every glyph with pixels to
// `visit`, left to right. Nothing is visited when the font cannot be loaded.
void render_glyphs(const BFont& font, const char* text, GlyphVisitor visit);

// Advance width of the text in pixels.
float text_width(const BFont& font, const char* text);

// Ascent, descent and leading in pixels; all 0 when the font cannot be loaded.
font_height text_height(const BFont& font);

} // namespace BPrivate

#endif
