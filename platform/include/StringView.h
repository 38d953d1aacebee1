// A view that shows one line of text.
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <View.h>

#include <string>

class BStringView : public BView
{
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT_TOP, uint32 flags = B_WILL_DRAW);
	virtual ~BStringView();

	const char* Text() const { return fText.c_str(); }
	void SetText(const char* text);

	// The text at the left edge, in the view's font and high colour, centred
	// vertically in the bounds.
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	// As wide as the text and as high as the font.
	virtual void GetPreferredSize(float* width, float* height);

private:
	std::string fText;
};

#endif
