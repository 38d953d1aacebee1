// A control that picks a whole value from a range on a horizontal bar.
#ifndef _SLIDER_H
#define _SLIDER_H

#include <Control.h>

#include <string>

enum thumb_style {
	B_BLOCK_THUMB = 0,
	B_TRIANGLE_THUMB = 1
};

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_BOTH = 3
};

// From top to bottom: the label, the bar with its thumb and hash marks, and
// the limit labels at the bar's two ends. The value is always inside the
// range: SetValue moves a value outside it to the nearer end. A click or a
// drag on the bar or the thumb sets the value under the pointer; the arrow
// keys step it by one, Home and End go to the ends. (Both thumb styles are
// drawn as a block.)
class BSlider : public BControl
{
public:
	// A maximum below the minimum is taken as the minimum. The value starts at
	// the minimum. The slider owns the message (which may be null).
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	virtual ~BSlider();

	virtual void SetValue(int32 value);
	void GetLimits(int32* minimum, int32* maximum) const;
	thumb_style Style() const { return fStyle; }

	virtual void SetHashMarks(hash_mark_location where) { fHashMarks = where; }
	hash_mark_location HashMarks() const { return fHashMarks; }
	// Marks spread evenly from one end of the bar to the other; a negative
	// count is taken as 0.
	virtual void SetHashMarkCount(int32 count) { fHashMarkCount = count > 0 ? count : 0; }
	int32 HashMarkCount() const { return fHashMarkCount; }

	// Null (or an empty text) shows nothing at that end.
	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const;
	const char* MaxLimitLabel() const;

	// Where the parts lie, in the slider's own coordinates.
	virtual BRect BarFrame() const;
	virtual BRect ThumbFrame() const;
	// The value whose thumb position lies nearest to the point's x.
	virtual int32 ValueForPoint(BPoint where) const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	// At least as wide as the labels need, and just as high as the parts.
	virtual void GetPreferredSize(float* width, float* height);

private:
	struct Layout
	{
		float labelBase;
		float thumbTop;
		float barTop;
		float barBottom;
		float thumbBottom;
		float limitBase;
		float height;
	};

	Layout _Layout() const;
	float _BarLeft() const;
	float _BarRight() const;
	float _PositionOf(int32 value) const;
	void _DrawHashMarks(float from, float to);
	void _DrawThumb(BRect frame);

	int32 fMinValue;
	int32 fMaxValue;
	thumb_style fStyle;
	hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
	int32 fHashMarkCount = 0;
	std::string fMinLimitLabel;
	std::string fMaxLimitLabel;
	bool fTracking = false;
};

#endif
