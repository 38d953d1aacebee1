/*
 * Draws one line of text from the view's left edge, centred vertically by the font's rounded
 * metrics.
 */
#include <StringView.h>

#include <cmath>


BStringView::BStringView(
	BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	fText(text != nullptr ? text : "")
{
}


BStringView::~BStringView()
{
}


void
BStringView::SetText(const char* text)
{
	fText = text != nullptr ? text : "";
}


void
BStringView::Draw(BRect)
{
	font_height height;
	GetFontHeight(&height);
	// Bounds from 0 to 19 with ascent 9.2 and descent 2.5 give (19 + 10 - 3) / 2 + 0.5 = 13.5, so
	// whole row 13.
	const BRect bounds = Bounds();
	// The line's ascent and descent share the height evenly around the text.
	const float baseLine = std::floor(
		(bounds.top + bounds.bottom + std::ceil(height.ascent) - std::ceil(height.descent)) / 2
		+ 0.5f);
	DrawString(Text(), BPoint(bounds.left, baseLine));
}


void
BStringView::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}


void
BStringView::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	// Either pointer may be null; rounding up leaves room for a fractional last pixel.
	if (width != nullptr)
		*width = std::ceil(StringWidth(Text()));
	if (height != nullptr)
		*height = std::ceil(metrics.ascent + metrics.descent + metrics.leading);
}
