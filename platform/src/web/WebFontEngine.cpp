// The text engine of the page, which shows no panel: fonts have no faces, so
// text has no glyphs, no width and no height, and no text is drawn.
#include "platform/src/FontEngine.h"

#include <FontPrivate.h>


const BPrivate::SystemFace&
BPrivate::system_face()
{
	static constexpr SystemFace kNone = {"", ""};
	return kNone;
}


bool
BPrivate::font_family_installed(const char*)
{
	return false;
}


namespace BPrivate {

void
render_glyphs(const BFont&, const char*, GlyphVisitor)
{
}


float
text_width(const BFont&, const char*)
{
	return 0;
}


font_height
text_height(const BFont&)
{
	return {0, 0, 0};
}

} // namespace BPrivate
