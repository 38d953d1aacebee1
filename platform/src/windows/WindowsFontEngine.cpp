// Fonts and the text engine on Windows: GDI makes the font for a family,
// style and size, and renders its glyphs as coverage (GetGlyphOutline's
// GGO_GRAY8_BITMAP), laid out with the font's advances and kerning pairs.
#include "platform/src/FontEngine.h"

#include <FontPrivate.h>
#include <Utf8Decoder.h>
#include <WindowsText.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <windows.h>


namespace {

// Sizes outside this range draw nothing rather than asking GDI for absurd
// bitmaps.
constexpr float kLargestSize = 1024;
// Fonts kept made at once; the sizes in use are few (the panel's, the
// frame rate's), so the whole cache goes when it is full (KeepFew).
constexpr size_t kKeptFonts = 32;
// GGO_GRAY8_BITMAP's coverage runs from 0 to 64.
constexpr uint32 kFullCoverage = 64;
// What GetGlyphIndices gives for a character that the font lacks.
constexpr WORD kMissingGlyph = 0xffff;

// Arial has Helvetica's metrics, which the panels were laid out for; the
// system's own sans serif, its message font, is the fall-back.
constexpr const char* kHelveticaFace = "Arial";
constexpr const char* kPlainStyle = "Regular";

constexpr MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};


struct DcDeleter
{
	void operator()(HDC dc) const { DeleteDC(dc); }
};
using DcHandle = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct FontDeleter
{
	void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;


// The face name of the system's message font.
std::string
message_font_family()
{
	NONCLIENTMETRICSW metrics = {};
	metrics.cbSize = sizeof(metrics);
	if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)
		&& metrics.lfMessageFont.lfFaceName[0] != L'\0') {
		return BPrivate::utf8_text(metrics.lfMessageFont.lfFaceName);
	}
	return "Segoe UI";
}


bool
style_has(std::string_view style, std::string_view word)
{
	return style.find(word) != std::string_view::npos;
}


// A font made for a family, style and size, with its kerning pairs.
struct Face
{
	FontHandle font;
	std::map<std::pair<wchar_t, wchar_t>, int> kerning;
};


// The platform's own font state for the whole process: one memory DC that
// every measurement and glyph goes through, and the fonts made for it. Every
// use holds the lock, so views may draw from any thread.
class GdiFonts
{
public:
	static GdiFonts& Default()
	{
		static GdiFonts fonts;
		return fonts;
	}

	std::mutex& Lock() { return fLock; }
	HDC Dc() const { return fDc.get(); }

	// Lets go of the fonts when there are many, before a call takes the
	// faces it uses. Call with the lock held.
	void KeepFew()
	{
		if (fFaces.size() < kKeptFonts)
			return;
		SelectObject(fDc.get(), GetStockObject(SYSTEM_FONT));
		fFaces.clear();
	}

	// The font's face at its size, or null. Call with the lock held.
	const Face* FaceOf(const BFont& font)
	{
		return _Face(
			BPrivate::FontAccess::Family(font), BPrivate::FontAccess::Style(font), font.Size());
	}
	// The system face in the font's weight and size, for the characters
	// that the font's own face lacks; null when that is the same face.
	const Face* Fallback(const BFont& font)
	{
		const BPrivate::SystemFace& system = BPrivate::system_face();
		if (std::string_view(system.family) == BPrivate::FontAccess::Family(font))
			return nullptr;
		return _Face(system.family,
			font.Face() == B_BOLD_FACE ? BPrivate::kBoldStyle : system.plainStyle, font.Size());
	}

	// Room for one glyph's coverage, reused from glyph to glyph.
	std::vector<uint8>& Coverage() { return fCoverage; }
	std::vector<uint8>& Outline() { return fOutline; }

private:
	using FaceKey = std::tuple<std::string, std::string, LONG>;

	GdiFonts() : fDc(CreateCompatibleDC(nullptr)) {}

	~GdiFonts()
	{
		// Not while one of them is still selected.
		if (fDc != nullptr)
			SelectObject(fDc.get(), GetStockObject(SYSTEM_FONT));
	}

	const Face* _Face(const char* family, const char* style, float size);

	std::mutex fLock;
	DcHandle fDc;
	std::map<FaceKey, Face> fFaces;
	std::vector<uint8> fCoverage;
	std::vector<uint8> fOutline;
};


const Face*
GdiFonts::_Face(const char* family, const char* style, float size)
{
	if (fDc == nullptr || !(size > 0 && size <= kLargestSize))
		return nullptr;
	// One point is one pixel: the platform's font sizes are pixel sizes, and
	// a negative height asks GDI for that em height.
	const LONG height = LONG(std::lround(size));
	if (height < 1)
		return nullptr;
	FaceKey key(family, style, height);
	if (auto found = fFaces.find(key); found != fFaces.end())
		return found->second.font != nullptr ? &found->second : nullptr;

	LOGFONTW logFont = {};
	logFont.lfHeight = -height;
	logFont.lfWeight = style_has(style, "Bold") ? FW_BOLD : FW_NORMAL;
	logFont.lfItalic = style_has(style, "Italic") || style_has(style, "Oblique");
	logFont.lfCharSet = DEFAULT_CHARSET;
	// Outlines, so that GetGlyphOutline renders every glyph.
	logFont.lfOutPrecision = OUT_OUTLINE_PRECIS;
	logFont.lfQuality = ANTIALIASED_QUALITY;
	const std::wstring name = BPrivate::wide_text(family).substr(0, LF_FACESIZE - 1);
	name.copy(logFont.lfFaceName, name.size());

	// A font that cannot be made stays unmade, so it is not tried per call.
	Face& face = fFaces[key];
	face.font.reset(CreateFontIndirectW(&logFont));
	if (face.font == nullptr)
		return nullptr;
	SelectObject(fDc.get(), face.font.get());
	if (const DWORD count = GetKerningPairsW(fDc.get(), 0, nullptr); count > 0) {
		std::vector<KERNINGPAIR> pairs(count);
		const DWORD got = GetKerningPairsW(fDc.get(), count, pairs.data());
		for (DWORD i = 0; i < got && i < count; i++)
			face.kerning[{pairs[i].wFirst, pairs[i].wSecond}] = pairs[i].iKernAmount;
	}
	return &face;
}


// One laid-out glyph: the face it is from and its index there.
struct Glyph
{
	const Face* face;
	WORD index;
};


// The glyph for a character: from `face`, else from `fallback` (may be null)
// when that has it, else `face`'s missing-character glyph (index 0).
// Characters beyond UTF-16's first plane have no GDI glyph lookup.
Glyph
glyph_for(HDC dc, const Face& face, const Face* fallback, uint32 code)
{
	if (code > 0xffff)
		return {&face, 0};
	const wchar_t character = wchar_t(code);
	for (const Face* candidate : {&face, fallback}) {
		if (candidate == nullptr)
			continue;
		SelectObject(dc, candidate->font.get());
		WORD index = kMissingGlyph;
		if (GetGlyphIndicesW(dc, &character, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1
			&& index != kMissingGlyph) {
			return {candidate, index};
		}
	}
	return {&face, 0};
}


// Walks the glyphs of the text with their pen positions in pixels; `visit`
// gets the DC with the glyph's font selected, the glyph, and the pen
// position before it, and returns the glyph's advance.
template <typename Visit>
int32
lay_out(HDC dc, const Face& face, const Face* fallback, const char* text, Visit&& visit)
{
	std::string_view rest = text;
	int32 pen = 0;
	Glyph previous = {nullptr, 0};
	wchar_t previousCharacter = 0;
	while (!rest.empty()) {
		// A malformed byte becomes U+FFFD and is skipped alone.
		const BPrivate::Utf8Character character = BPrivate::decode_utf8(rest);
		rest.remove_prefix(std::max<size_t>(character.length, 1));
		const uint32 code = character.length != 0 ? character.code : 0xfffd;
		const Glyph glyph = glyph_for(dc, face, fallback, code);
		if (previous.face == glyph.face && code <= 0xffff) {
			const auto kerning = glyph.face->kerning.find({previousCharacter, wchar_t(code)});
			if (kerning != glyph.face->kerning.end())
				pen += kerning->second;
		}
		previous = glyph;
		previousCharacter = code <= 0xffff ? wchar_t(code) : 0;
		SelectObject(dc, glyph.face->font.get());
		pen += visit(glyph, pen);
	}
	return pen;
}


// The glyph's advance in pixels (its metrics in `metrics`), 0 when GDI has
// none for it.
int32
glyph_metrics(HDC dc, WORD index, GLYPHMETRICS& metrics)
{
	if (GetGlyphOutlineW(dc, index, GGO_METRICS | GGO_GLYPH_INDEX, &metrics, 0, nullptr, &kIdentity)
		== GDI_ERROR) {
		return 0;
	}
	return metrics.gmCellIncX;
}

} // namespace


namespace BPrivate {

void
render_glyphs(const BFont& font, const char* text, GlyphVisitor visit)
{
	if (text == nullptr)
		return;
	GdiFonts& fonts = GdiFonts::Default();
	std::lock_guard<std::mutex> lock(fonts.Lock());
	fonts.KeepFew();
	const Face* face = fonts.FaceOf(font);
	if (face == nullptr)
		return;
	HDC dc = fonts.Dc();
	std::vector<uint8>& outline = fonts.Outline();
	std::vector<uint8>& coverage = fonts.Coverage();
	lay_out(dc, *face, fonts.Fallback(font), text, [&](const Glyph& glyph, int32 pen) {
		GLYPHMETRICS metrics;
		const DWORD size = GetGlyphOutlineW(
			dc, glyph.index, GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &metrics, 0, nullptr, &kIdentity);
		if (size == GDI_ERROR)
			return glyph_metrics(dc, glyph.index, metrics);
		const int32 advance = metrics.gmCellIncX;
		// A blank glyph (a space) has no bitmap.
		if (size == 0)
			return advance;
		outline.resize(size);
		if (GetGlyphOutlineW(dc, glyph.index, GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &metrics, size,
				outline.data(), &kIdentity)
			== GDI_ERROR) {
			return advance;
		}
		// Rows start on 32-bit boundaries.
		const int32 width = int32(metrics.gmBlackBoxX);
		const int32 rows = int32(metrics.gmBlackBoxY);
		const int32 pitch = (width + 3) & ~3;
		if (width == 0 || rows == 0 || size_t(pitch) * size_t(rows) > size)
			return advance;
		coverage.resize(size_t(pitch) * size_t(rows));
		for (size_t i = 0; i < coverage.size(); i++) {
			const uint32 value = std::min<uint32>(outline[i], kFullCoverage);
			coverage[i] = uint8((value * 255 + kFullCoverage / 2) / kFullCoverage);
		}
		visit(RenderedGlyph{coverage.data(), width, rows, pitch, pen + metrics.gmptGlyphOrigin.x,
			-metrics.gmptGlyphOrigin.y});
		return advance;
	});
}


float
text_width(const BFont& font, const char* text)
{
	if (text == nullptr)
		return 0;
	GdiFonts& fonts = GdiFonts::Default();
	std::lock_guard<std::mutex> lock(fonts.Lock());
	fonts.KeepFew();
	const Face* face = fonts.FaceOf(font);
	if (face == nullptr)
		return 0;
	HDC dc = fonts.Dc();
	return float(lay_out(dc, *face, fonts.Fallback(font), text, [&](const Glyph& glyph, int32) {
		GLYPHMETRICS metrics;
		return glyph_metrics(dc, glyph.index, metrics);
	}));
}


font_height
text_height(const BFont& font)
{
	GdiFonts& fonts = GdiFonts::Default();
	std::lock_guard<std::mutex> lock(fonts.Lock());
	fonts.KeepFew();
	const Face* face = fonts.FaceOf(font);
	TEXTMETRICW metrics;
	if (face == nullptr || !SelectObject(fonts.Dc(), face->font.get())
		|| !GetTextMetricsW(fonts.Dc(), &metrics)) {
		return {0, 0, 0};
	}
	return {float(metrics.tmAscent), float(metrics.tmDescent), float(metrics.tmExternalLeading)};
}


} // namespace BPrivate


// Arial where it is installed, else the message font's face.
const BPrivate::SystemFace&
BPrivate::system_face()
{
	static const std::string messageFamily = message_font_family();
	static const SystemFace face
		= {font_family_installed(kHelveticaFace) ? kHelveticaFace : messageFamily.c_str(),
			kPlainStyle};
	return face;
}


namespace {

int CALLBACK
note_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
	*reinterpret_cast<bool*>(found) = true;
	return 0;
}

} // namespace


bool
BPrivate::font_family_installed(const char* family)
{
	const std::wstring name = wide_text(family);
	if (name.empty() || name.size() >= LF_FACESIZE)
		return false;
	const DcHandle dc(CreateCompatibleDC(nullptr));
	if (dc == nullptr)
		return false;
	// Only the fonts of exactly that face name are enumerated, not a
	// substitute for it.
	LOGFONTW logFont = {};
	logFont.lfCharSet = DEFAULT_CHARSET;
	name.copy(logFont.lfFaceName, name.size());
	bool found = false;
	EnumFontFamiliesExW(dc.get(), &logFont, note_family, reinterpret_cast<LPARAM>(&found), 0);
	return found;
}
