/*
 * Draws a horizontal slider and turns mouse and key input into a value within fixed limits.
 * _Layout stacks the rows from top to bottom, and drawing, hit testing and the preferred height
 * all take their positions from it. _PositionOf maps a value to a column and ValueForPoint maps a
 * column back, both over the same bar ends. Mouse and key changes go through SetValue, which
 * clamps; a press sets fTracking, and moves and the release count only while it is set.
 */
#include <Slider.h>

#include <algorithm>
#include <cmath>


namespace {

// The look: a grey bar in a sunken frame, a raised block thumb, dark marks.
constexpr float kThumbHalfWidth = 5;
constexpr float kBarHeight = 6;
constexpr float kThumbOverhang = 4;
constexpr float kHashMarkLength = 5;
constexpr float kGap = 2;

constexpr rgb_color kTextColor = {0, 0, 0, 255};
constexpr rgb_color kBarColor = {176, 176, 176, 255};
constexpr rgb_color kShadowColor = {112, 112, 112, 255};
constexpr rgb_color kLightColor = {255, 255, 255, 255};
constexpr rgb_color kThumbColor = {232, 232, 232, 255};
constexpr rgb_color kThumbEdgeColor = {80, 80, 80, 255};
constexpr rgb_color kThumbShadeColor = {168, 168, 168, 255};
constexpr rgb_color kHashMarkColor = {96, 96, 96, 255};
constexpr rgb_color kFocusColor = {0, 0, 229, 255};


// Adds the fractions before rounding up once: 9.3 + 2.4 + 0.5 = 12.2 gives 13 pixels.
float
line_height(const font_height& height)
{
	return std::ceil(height.ascent + height.descent + height.leading);
}

} // namespace


// Crossed limits collapse onto the minimum, so 10 and 5 become 10 and 10. SetValue relies on this,
// since std::clamp is undefined when the low end exceeds the high one.
BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fMinValue(minValue),
	fMaxValue(std::max(minValue, maxValue)),
	fStyle(thumbType)
{
	BControl::SetValue(fMinValue);
}


BSlider::~BSlider()
{
}


void
BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMinValue, fMaxValue));
}


void
BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != nullptr)
		*minimum = fMinValue;
	if (maximum != nullptr)
		*maximum = fMaxValue;
}


void
BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	fMinLimitLabel = minLabel != nullptr ? minLabel : "";
	fMaxLimitLabel = maxLabel != nullptr ? maxLabel : "";
}


// Null and "" both read back as null, which is how _Layout and Draw know to leave the limit line
// out.
const char*
BSlider::MinLimitLabel() const
{
	return fMinLimitLabel.empty() ? nullptr : fMinLimitLabel.c_str();
}


const char*
BSlider::MaxLimitLabel() const
{
	return fMaxLimitLabel.empty() ? nullptr : fMaxLimitLabel.c_str();
}


// Rows are inclusive, hence the -1 and +1 steps. With no label, marks or limit labels, the thumb
// spans rows 0 to 13, the bar rows 4 to 9, and the height is 14. Top marks push all of that down
// by 7.
BSlider::Layout
BSlider::_Layout() const
{
	font_height font;
	GetFontHeight(&font);
	const float ascent = std::ceil(font.ascent);
	const float lineHeight = line_height(font);

	Layout layout;
	float y = 0;
	layout.labelBase = ascent;
	if (Label()[0] != '\0')
		y += lineHeight;
	if ((fHashMarks & B_HASH_MARKS_TOP) != 0)
		y += kHashMarkLength + kGap;
	layout.thumbTop = y;
	layout.barTop = y + kThumbOverhang;
	layout.barBottom = layout.barTop + kBarHeight - 1;
	layout.thumbBottom = layout.barBottom + kThumbOverhang;
	y = layout.thumbBottom + 1;
	if ((fHashMarks & B_HASH_MARKS_BOTTOM) != 0)
		y += kHashMarkLength + kGap;
	layout.limitBase = y + ascent;
	if (MinLimitLabel() != nullptr || MaxLimitLabel() != nullptr)
		y += lineHeight;
	layout.height = y;
	return layout;
}


// The inset of half a thumb keeps the thumb inside the view when it stands at the low end.
float
BSlider::_BarLeft() const
{
	return kThumbHalfWidth;
}


float
BSlider::_BarRight() const
{
	// In a view too narrow for the bar, the right end stops at the left one instead of crossing
	// it; ValueForPoint then answers with the minimum.
	return std::max(_BarLeft(), Bounds().right - kThumbHalfWidth);
}


BRect
BSlider::BarFrame() const
{
	const Layout layout = _Layout();
	return BRect(_BarLeft(), layout.barTop, _BarRight(), layout.barBottom);
}


// Rounds to the nearest whole column. With limits 0 to 100 and a bar from 5 to 195, value 25 lies
// at 52.5 and lands on 53. Doubles are used because the span of two int32 limits may not fit in an
// int32.
float
BSlider::_PositionOf(int32 value) const
{
	// Equal limits would divide by zero below.
	if (fMaxValue == fMinValue)
		return _BarLeft();
	const double share = (double(value) - fMinValue) / (double(fMaxValue) - fMinValue);
	return float(std::floor(_BarLeft() + share * (_BarRight() - _BarLeft()) + 0.5));
}


BRect
BSlider::ThumbFrame() const
{
	const Layout layout = _Layout();
	const float centre = _PositionOf(Value());
	return BRect(
		centre - kThumbHalfWidth, layout.thumbTop, centre + kThumbHalfWidth, layout.thumbBottom);
}


// The inverse of _PositionOf: column 53 on a bar from 5 to 195 is a share of 0.253, which gives 25
// for limits 0 to 100. Points beyond either end yield that end's limit.
int32
BSlider::ValueForPoint(BPoint where) const
{
	const double length = double(_BarRight()) - _BarLeft();
	if (fMaxValue == fMinValue || length <= 0 || std::isnan(where.x))
		return fMinValue;
	// NaN (a point at infinity on an endless bar) counts as the low end.
	const double offset = (where.x - double(_BarLeft())) / length;
	// Comparing with > 0 is false for NaN, so NaN takes the 0.0 branch.
	const double share = offset > 0 ? std::min(offset, 1.0) : 0.0;
	const double value = fMinValue + std::floor(share * (double(fMaxValue) - fMinValue) + 0.5);
	return int32(std::clamp(value, double(fMinValue), double(fMaxValue)));
}


void
BSlider::_DrawHashMarks(float from, float to)
{
	if (fHashMarkCount == 0)
		return;
	SetHighColor(kHashMarkColor);
	const float left = _BarLeft();
	const float right = _BarRight();
	// Spreads the marks evenly with one on each end: five marks on a bar from 5 to 195 fall on 5,
	// 53, 100, 148 and 195. A single mark goes to the middle, which also avoids dividing by zero.
	const auto column = [&](int32 i) {
		return fHashMarkCount == 1
			? std::floor((left + right) / 2)
			: float(std::floor(left + double(right - left) * i / (fHashMarkCount - 1) + 0.5));
	};
	// Marks no more than a column apart leave no column between the first
	// and the last one bare: each column is drawn once, however many marks
	// there are.
	if (fHashMarkCount > 1 && fHashMarkCount - 1 >= double(right - left)) {
		for (float x = column(0); x <= column(fHashMarkCount - 1); x++)
			StrokeLine(BPoint(x, from), BPoint(x, to));
		return;
	}
	for (int32 i = 0; i < fHashMarkCount; i++) {
		const float x = column(i);
		StrokeLine(BPoint(x, from), BPoint(x, to));
	}
}


void
BSlider::_DrawThumb(BRect frame)
{
	SetHighColor(kThumbColor);
	FillRect(frame);
	SetHighColor(kLightColor);
	StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.right - 1, frame.top + 1));
	StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.bottom - 1));
	// Drawn after the light lines, so the two corners they share take the shade colour.
	SetHighColor(kThumbShadeColor);
	StrokeLine(BPoint(frame.left + 1, frame.bottom - 1), BPoint(frame.right - 1, frame.bottom - 1));
	StrokeLine(BPoint(frame.right - 1, frame.top + 1), BPoint(frame.right - 1, frame.bottom - 1));
	const float centre = frame.left + kThumbHalfWidth;
	StrokeLine(BPoint(centre, frame.top + 3), BPoint(centre, frame.bottom - 3));
	SetHighColor(kThumbEdgeColor);
	StrokeRect(frame);
}


void
BSlider::Draw(BRect)
{
	// The view's high colour is saved here and put back at the end, since each step below sets its
	// own.
	const rgb_color high = HighColor();
	const Layout layout = _Layout();
	const BRect bounds = Bounds();

	SetHighColor(kTextColor);
	if (Label()[0] != '\0')
		DrawString(Label(), BPoint(0, layout.labelBase));

	const BRect bar = BarFrame();
	SetHighColor(kBarColor);
	FillRect(bar);
	SetHighColor(kShadowColor);
	StrokeLine(bar.LeftTop(), BPoint(bar.right, bar.top));
	StrokeLine(bar.LeftTop(), BPoint(bar.left, bar.bottom));
	SetHighColor(kLightColor);
	StrokeLine(BPoint(bar.left + 1, bar.bottom), bar.RightBottom());
	StrokeLine(BPoint(bar.right, bar.top + 1), bar.RightBottom());

	// The marks fill the rows _Layout set aside: with thumbTop at 7 they run from row 0 to 4,
	// leaving two rows free above the thumb.
	if ((fHashMarks & B_HASH_MARKS_TOP) != 0)
		_DrawHashMarks(layout.thumbTop - kGap - kHashMarkLength, layout.thumbTop - kGap - 1);
	if ((fHashMarks & B_HASH_MARKS_BOTTOM) != 0)
		_DrawHashMarks(layout.thumbBottom + kGap, layout.thumbBottom + kGap + kHashMarkLength - 1);

	// Comes after the bar and marks so that the thumb covers the bar.
	const BRect thumb = ThumbFrame();
	_DrawThumb(thumb);
	if (IsFocus()) {
		SetHighColor(kFocusColor);
		// Uses the first row under the thumb; bottom marks start one row lower, so the two do not
		// touch.
		StrokeLine(BPoint(thumb.left, thumb.bottom + 1), BPoint(thumb.right, thumb.bottom + 1));
	}

	SetHighColor(kTextColor);
	if (const char* text = MinLimitLabel(); text != nullptr)
		DrawString(text, BPoint(0, layout.limitBase));
	// Right-aligned on the inclusive edge: with right at 199 and a text 30 wide, it starts at 170
	// and ends on 199.
	if (const char* text = MaxLimitLabel(); text != nullptr)
		DrawString(text, BPoint(bounds.right + 1 - std::ceil(StringWidth(text)), layout.limitBase));
	SetHighColor(high);
}


void
BSlider::MouseDown(BPoint where)
{
	const Layout layout = _Layout();
	// Widened by half a thumb on each side, so a press on the outer half of a thumb at either end
	// still counts.
	const BRect area(_BarLeft() - kThumbHalfWidth, layout.thumbTop, _BarRight() + kThumbHalfWidth,
		layout.thumbBottom);
	if (!area.Contains(where) && !ThumbFrame().Contains(where))
		return;
	fTracking = true;
	SetValue(ValueForPoint(where));
}


void
BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
	// A drag may leave the slider's area, because ValueForPoint limits the result.
	if (fTracking)
		SetValue(ValueForPoint(where));
}


void
BSlider::MouseUp(BPoint where)
{
	// A release without a press accepted by MouseDown changes nothing.
	if (!fTracking)
		return;
	fTracking = false;
	SetValue(ValueForPoint(where));
}


void
BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1)
		return;
	// Steps are taken in 64 bits so that the range's ends cannot overflow.
	const int64 value = Value();
	switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_DOWN_ARROW:
			SetValue(int32(std::max<int64>(value - 1, fMinValue)));
			break;
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
			SetValue(int32(std::min<int64>(value + 1, fMaxValue)));
			break;
		case B_HOME:
			SetValue(fMinValue);
			break;
		case B_END:
			SetValue(fMaxValue);
			break;
		default:
			BControl::KeyDown(bytes, numBytes);
			break;
	}
}


void
BSlider::GetPreferredSize(float* width, float* height)
{
	const float labels = std::ceil(StringWidth(Label()));
	// The extra 10 pixels keep the two limit labels apart: widths of 40 and 30 ask for 80.
	const float limits = std::ceil(StringWidth(fMinLimitLabel.c_str()))
		+ std::ceil(StringWidth(fMaxLimitLabel.c_str())) + 2 * kThumbHalfWidth;
	const float needed = std::max({labels, limits, 4 * kThumbHalfWidth});
	// The current width is a lower bound, so the slider never asks to become narrower.
	if (width != nullptr)
		*width = std::max(Bounds().Width(), needed);
	// A frame's height is one less than its number of rows, so 14 rows give 13.
	if (height != nullptr)
		*height = _Layout().height - 1;
}
