// The platform's text engine on this system: fontconfig finds the font file
// for a family and style, FreeType loads it once per file and size and lays
// out and renders the glyphs.
#include "platform/src/FontEngine.h"

#include <FontPrivate.h>
#include <Utf8Decoder.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>


namespace {

// Sizes outside this range draw nothing rather than asking FreeType for
// absurd bitmaps.
constexpr float kLargestSize = 1024;
constexpr uint32 kReplacementCharacter = 0xfffd;

// A face with Helvetica's metrics, which the panels were laid out for;
// DejaVu Sans, which every installation has, is the fall-back.
constexpr BPrivate::SystemFace kSystemFaces[] = {
	{"Nimbus Sans", "Regular"},
	{"Liberation Sans", "Regular"},
	{"DejaVu Sans", "Book"},
};

using BPrivate::kBoldStyle;

// The platform's own font state for the whole process: one FreeType library,
// the file that fontconfig matched for each family and style, and one face per
// file and size. Every use holds the lock, so views may draw from any thread.
class FontEngine
{
public:
	static FontEngine& Default()
	{
		static FontEngine engine;
		return engine;
	}

	std::mutex& Lock() { return fLock; }

	// The face for the font at its size, or null. Call with the lock held.
	FT_Face Face(const BFont& font);
	// The fall-back face (DejaVu Sans) in the font's weight and size, for the
	// characters that the font's own face lacks; null when that is the same
	// file. Call with the lock held, after Face.
	FT_Face Fallback(const BFont& font);

private:
	// A font file, opened on first use and set to the size last asked for:
	// one face per file whatever the sizes drawn, so memory stays bounded.
	struct FontFile
	{
		std::string path;
		int index = 0;
		bool opened = false;
		FT_Face face = nullptr;
		FT_F26Dot6 charSize = 0;
	};

	struct FontName
	{
		std::string family;
		std::string style;
	};

	// Orders names and also compares them with views of a family and style,
	// so that a lookup, which every text drawn makes, copies no string.
	struct FontNameOrder
	{
		using is_transparent = void;
		using View = std::pair<std::string_view, std::string_view>;

		static View Of(const FontName& name) { return {name.family, name.style}; }
		static View Of(const View& view) { return view; }

		template <typename A, typename B> bool operator()(const A& a, const B& b) const
		{
			return Of(a) < Of(b);
		}
	};

	FontEngine();
	~FontEngine();

	FontFile& _FileFor(const char* family, const char* style);
	FT_Face _Face(FontFile& file, float size);

	std::mutex fLock;
	FT_Library fLibrary = nullptr;
	std::map<FontName, FontFile, FontNameOrder> fFiles;
};


FontEngine::FontEngine()
{
	if (FT_Init_FreeType(&fLibrary) != 0)
		fLibrary = nullptr;
}


FontEngine::~FontEngine()
{
	for (auto& [name, file] : fFiles) {
		if (file.face != nullptr)
			FT_Done_Face(file.face);
	}
	if (fLibrary != nullptr)
		FT_Done_FreeType(fLibrary);
}


FontEngine::FontFile&
FontEngine::_FileFor(const char* family, const char* style)
{
	if (auto found = fFiles.find(FontNameOrder::View(family, style)); found != fFiles.end())
		return found->second;

	FontFile file;
	if (FcPattern* pattern = FcPatternCreate(); pattern != nullptr) {
		FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
		FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
		FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result;
		if (FcPattern* match = FcFontMatch(nullptr, pattern, &result); match != nullptr) {
			FcChar8* path = nullptr;
			if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
				file.path = reinterpret_cast<const char*>(path);
			int index = 0;
			if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
				file.index = index;
			FcPatternDestroy(match);
		}
		FcPatternDestroy(pattern);
	}
	return fFiles.emplace(FontName{family, style}, std::move(file)).first->second;
}


FT_Face
FontEngine::Face(const BFont& font)
{
	return _Face(_FileFor(BPrivate::FontAccess::Family(font), BPrivate::FontAccess::Style(font)),
		font.Size());
}


FT_Face
FontEngine::Fallback(const BFont& font)
{
	const BPrivate::SystemFace& fallback = std::end(kSystemFaces)[-1];
	FontFile& file
		= _FileFor(fallback.family, font.Face() == B_BOLD_FACE ? kBoldStyle : fallback.plainStyle);
	FontFile& own = _FileFor(BPrivate::FontAccess::Family(font), BPrivate::FontAccess::Style(font));
	if (file.path == own.path && file.index == own.index)
		return nullptr;
	return _Face(file, font.Size());
}


FT_Face
FontEngine::_Face(FontFile& file, float size)
{
	if (fLibrary == nullptr || !(size > 0 && size <= kLargestSize) || file.path.empty())
		return nullptr;
	// A file that fails stays failed, so it is not tried per call.
	if (!file.opened) {
		file.opened = true;
		if (FT_New_Face(fLibrary, file.path.c_str(), file.index, &file.face) != 0)
			file.face = nullptr;
	}
	if (file.face == nullptr)
		return nullptr;

	// One point is one pixel: the platform's font sizes are pixel sizes.
	const FT_F26Dot6 charSize = FT_F26Dot6(std::lround(size * 64));
	if (charSize != file.charSize) {
		if (FT_Set_Char_Size(file.face, 0, charSize, 72, 72) != 0) {
			file.charSize = 0;
			return nullptr;
		}
		file.charSize = charSize;
	}
	return file.face;
}


// Walks the glyphs of the text with their pen positions (26.6 fixed point);
// `visit` gets the loaded glyph slot and the pen position before it. A
// character that `face` lacks comes from `fallback` (may be null) when that
// has it.
template <typename Visit>
void
lay_out(FT_Face face, FT_Face fallback, const char* text, FT_Int32 loadFlags, Visit&& visit)
{
	std::string_view rest = text;
	FT_Pos pen = 0;
	FT_Face previousFace = nullptr;
	FT_UInt previous = 0;
	while (!rest.empty()) {
		// A malformed byte becomes U+FFFD and is skipped alone.
		const BPrivate::Utf8Character character = BPrivate::decode_utf8(rest);
		rest.remove_prefix(std::max<size_t>(character.length, 1));
		const FT_ULong code = character.length != 0 ? character.code : kReplacementCharacter;
		FT_Face glyphFace = face;
		FT_UInt glyph = FT_Get_Char_Index(face, code);
		if (glyph == 0 && fallback != nullptr) {
			if (const FT_UInt other = FT_Get_Char_Index(fallback, code); other != 0) {
				glyphFace = fallback;
				glyph = other;
			}
		}
		if (previous != 0 && glyph != 0 && glyphFace == previousFace && FT_HAS_KERNING(glyphFace)) {
			FT_Vector kerning;
			if (FT_Get_Kerning(glyphFace, previous, glyph, FT_KERNING_DEFAULT, &kerning) == 0)
				pen += kerning.x;
		}
		previousFace = glyphFace;
		previous = glyph;
		if (FT_Load_Glyph(glyphFace, glyph, loadFlags) != 0)
			continue;
		visit(glyphFace->glyph, pen);
		pen += glyphFace->glyph->advance.x;
	}
	visit(nullptr, pen);
}

} // namespace


namespace BPrivate {

void
render_glyphs(const BFont& font, const char* text, GlyphVisitor visit)
{
	if (text == nullptr)
		return;
	FontEngine& engine = FontEngine::Default();
	std::lock_guard<std::mutex> lock(engine.Lock());
	FT_Face face = engine.Face(font);
	if (face == nullptr)
		return;
	lay_out(face, engine.Fallback(font), text, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL,
		[&](FT_GlyphSlot slot, FT_Pos pen) {
			if (slot == nullptr || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
				return;
			const FT_Bitmap& bitmap = slot->bitmap;
			if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
				return;
			visit(RenderedGlyph{bitmap.buffer, int32(bitmap.width), int32(bitmap.rows),
				int32(bitmap.pitch), int32((pen + 32) >> 6) + slot->bitmap_left,
				-slot->bitmap_top});
		});
}


float
text_width(const BFont& font, const char* text)
{
	if (text == nullptr)
		return 0;
	FontEngine& engine = FontEngine::Default();
	std::lock_guard<std::mutex> lock(engine.Lock());
	FT_Face face = engine.Face(font);
	if (face == nullptr)
		return 0;
	FT_Pos width = 0;
	lay_out(face, engine.Fallback(font), text, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL,
		[&](FT_GlyphSlot slot, FT_Pos pen) {
			if (slot == nullptr)
				width = pen;
		});
	return float(width) / 64;
}


font_height
text_height(const BFont& font)
{
	FontEngine& engine = FontEngine::Default();
	std::lock_guard<std::mutex> lock(engine.Lock());
	FT_Face face = engine.Face(font);
	if (face == nullptr)
		return {0, 0, 0};
	const FT_Size_Metrics& metrics = face->size->metrics;
	const float ascent = float(metrics.ascender) / 64;
	const float descent = float(-metrics.descender) / 64;
	const float leading = float(metrics.height) / 64 - ascent - descent;
	return {ascent, descent, leading > 0 ? leading : 0};
}


} // namespace BPrivate


const BPrivate::SystemFace&
BPrivate::system_face()
{
	static const SystemFace& face = []() -> const SystemFace& {
		for (const SystemFace& candidate : kSystemFaces) {
			if (font_family_installed(candidate.family))
				return candidate;
		}
		return std::end(kSystemFaces)[-1];
	}();
	return face;
}


bool
BPrivate::font_family_installed(const char* family)
{
	FcPattern* pattern = FcPatternCreate();
	if (pattern == nullptr)
		return false;
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
	FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(nullptr, pattern, &result);
	FcPatternDestroy(pattern);
	if (match == nullptr)
		return false;
	// A face may carry its family under several names.
	bool found = false;
	FcChar8* name = nullptr;
	for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; i++)
		found = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0;
	FcPatternDestroy(match);
	return found;
}
