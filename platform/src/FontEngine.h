// The platform's text engine: font files found through fontconfig, glyphs laid
// out and rendered by FreeType. Shared by BFont (metrics) and BView
// (DrawString); not part of the public API.
#ifndef _FONT_ENGINE_H
#define _FONT_ENGINE_H

#include <Font.h>
#include <SupportDefs.h>

#include <functional>

namespace BPrivate {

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

// Lays out the UTF-8 text in the font and hands every glyph with pixels to
// `visit`, left to right. Nothing is visited when the font cannot be loaded.
void render_glyphs(const BFont& font, const char* text,
	const std::function<void(const RenderedGlyph&)>& visit);

// Advance width of the text in pixels.
float text_width(const BFont& font, const char* text);

// Ascent, descent and leading in pixels; all 0 when the font cannot be loaded.
font_height text_height(const BFont& font);

} // namespace BPrivate

#endif
