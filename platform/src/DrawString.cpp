// BView::DrawString: anti-aliased glyphs blended over the target bitmap's
// pixels in the high colour.
#include "platform/src/FontEngine.h"

#include <Bitmap.h>
#include <View.h>

#include <algorithm>
#include <cmath>


namespace {

// One channel of `under` moved towards `over` by coverage / 255.
inline uint32
blend_channel(uint32 under, uint32 over, uint32 coverage)
{
	return (under * (255 - coverage) + over * coverage + 127) / 255;
}

} // namespace


void
BView::DrawString(const char* text, BPoint where, escapement_delta*)
{
	if (text == nullptr || fClip.IsEmpty())
		return;
	const double x = std::floor(double(fOrigin.x) + where.x + 0.5);
	const double y = std::floor(double(fOrigin.y) + where.y + 0.5);
	// Far off the bitmap there is nothing to draw, and the sums below stay in int32.
	if (!(std::fabs(x) < 1 << 24 && std::fabs(y) < 1 << 24))
		return;

	// The pixels that may change, as half-open column and row ranges.
	const int32 firstColumn = fClip.left;
	const int32 endColumn = fClip.right + 1;
	const int32 firstRow = fClip.top;
	const int32 endRow = fClip.bottom + 1;

	const rgb_color high = HighColor();
	uint32* bits = static_cast<uint32*>(fTarget->Bits());
	const size_t wordsPerRow = size_t(fTarget->BytesPerRow() / 4);
	// At a scale, the pen moves to the bitmap's pixels and the glyphs are
	// rendered at the scaled size, so that they stay sharp.
	const int32 penX = int32(x) * fScale;
	const int32 penY = int32(y) * fScale;
	auto blend = [&](const BPrivate::RenderedGlyph& glyph) {
		const int32 left = penX + glyph.left;
		const int32 top = penY + glyph.top;
		const int32 fromRow = std::max(firstRow, top);
		const int32 toRow = std::min(endRow, top + glyph.rows);
		const int32 fromColumn = std::max(firstColumn, left);
		const int32 toColumn = std::min(endColumn, left + glyph.width);
		for (int32 row = fromRow; row < toRow; row++) {
			const uint8* coverage = glyph.coverage + ptrdiff_t(row - top) * glyph.pitch;
			uint32* line = bits + size_t(row) * wordsPerRow;
			for (int32 column = fromColumn; column < toColumn; column++) {
				const uint32 alpha = uint32(coverage[column - left]) * high.alpha / 255;
				if (alpha == 0)
					continue;
				const uint32 under = line[column];
				line[column] = blend_channel((under >> 16) & 0xff, high.red, alpha) << 16
					| blend_channel((under >> 8) & 0xff, high.green, alpha) << 8
					| blend_channel(under & 0xff, high.blue, alpha);
			}
		}
	};
	if (fScale == 1)
		BPrivate::render_glyphs(fFont, text, blend);
	else {
		BFont scaled(fFont);
		scaled.SetSize(fFont.Size() * float(fScale));
		BPrivate::render_glyphs(scaled, text, blend);
	}
	fPenLocation = BPoint(where.x + StringWidth(text), where.y);
}
