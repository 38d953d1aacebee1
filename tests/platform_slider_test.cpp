// BSlider: the value inside the range, following the pointer and the arrow
// keys in whole steps, and the parts it draws.
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Slider.h>

#include <ViewPrivate.h>

#include <cmath>
#include <vector>


using BPrivate::ViewPrivate;


namespace {

// The panel's detail slider: 180 x 50 with values 1 to 10.
class PlatformSlider : public testing::Test
{
protected:
	PlatformSlider() : slider(BRect(20, 50, 200, 100), "detail", "detail", nullptr, 1, 10) {}

	// A point on the bar's middle row at the thumb position of a value.
	BPoint At(int32 value)
	{
		const int32 old = slider.Value();
		slider.SetValue(value);
		const BRect thumb = slider.ThumbFrame();
		slider.SetValue(old);
		const BRect bar = slider.BarFrame();
		return BPoint((thumb.left + thumb.right) / 2, (bar.top + bar.bottom) / 2);
	}

	BSlider slider;
};


// Records every value that reaches the virtual SetValue.
class RecordingSlider : public BSlider
{
public:
	RecordingSlider() : BSlider(BRect(0, 0, 180, 50), "r", "r", nullptr, 1, 10) {}

	void SetValue(int32 value) override
	{
		values.push_back(value);
		BSlider::SetValue(value);
	}

	std::vector<int32> values;
};


constexpr uint32 kBackground = 0xd8d8d8;


// The panel's detail slider at (20, 50, 200, 100) on a grey root view
// attached to a 220 x 120 bitmap.
struct Panel
{
	Panel()
	{
		root.SetViewColor(216, 216, 216);
		bitmap.AddChild(&root);
		root.AddChild(slider);
	}

	~Panel() { bitmap.RemoveChild(&root); }

	uint32 At(int32 x, int32 y) const
	{
		return static_cast<const uint32*>(bitmap.Bits())[y * 220 + x];
	}

	BBitmap bitmap{BRect(0, 0, 219, 119), B_RGB32, true};
	BView root{BRect(0, 0, 219, 119), "root", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW};
	BSlider* slider = new BSlider(BRect(20, 50, 200, 100), "detail", "detail", nullptr, 1, 10);
};

} // namespace


TEST_F(PlatformSlider, ValueStaysInsideTheRange)
{
	EXPECT_EQ(slider.Value(), 1);
	int32 minimum = 0;
	int32 maximum = 0;
	slider.GetLimits(&minimum, &maximum);
	EXPECT_EQ(minimum, 1);
	EXPECT_EQ(maximum, 10);
	const struct
	{
		int32 set;
		int32 read;
	} cases[] = {{5, 5}, {0, 1}, {12, 10}, {1, 1}, {10, 10}, {-128, 1}, {127, 10}, {INT32_MIN, 1},
		{INT32_MAX, 10}};
	for (const auto& c : cases) {
		slider.SetValue(c.set);
		EXPECT_EQ(slider.Value(), c.read) << c.set;
	}
	EXPECT_EQ(slider.Flags(), uint32(B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS));
	EXPECT_EQ(slider.ResizingMode(), uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP));
	EXPECT_EQ(slider.Style(), B_BLOCK_THUMB);
	EXPECT_STREQ(slider.Label(), "detail");
	EXPECT_EQ(slider.Message(), nullptr);

	// A maximum below the minimum leaves a range of one value.
	BSlider backwards(BRect(0, 0, 100, 40), nullptr, nullptr, nullptr, 5, 2);
	backwards.SetValue(3);
	EXPECT_EQ(backwards.Value(), 5);
	EXPECT_EQ(backwards.ValueForPoint(BPoint(100, 20)), 5);
}


TEST_F(PlatformSlider, HashMarksAndLimitLabelsAreKept)
{
	EXPECT_EQ(slider.HashMarks(), B_HASH_MARKS_NONE);
	EXPECT_EQ(slider.HashMarkCount(), 0);
	EXPECT_EQ(slider.MinLimitLabel(), nullptr);
	slider.SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider.SetHashMarkCount(11);
	slider.SetLimitLabels("low", "high");
	EXPECT_EQ(slider.HashMarks(), B_HASH_MARKS_BOTTOM);
	EXPECT_EQ(int32(B_HASH_MARKS_BOTH), 3);
	EXPECT_EQ(slider.HashMarkCount(), 11);
	EXPECT_STREQ(slider.MinLimitLabel(), "low");
	EXPECT_STREQ(slider.MaxLimitLabel(), "high");
	slider.SetHashMarkCount(-3);
	EXPECT_EQ(slider.HashMarkCount(), 0);
	slider.SetLimitLabels(nullptr, "");
	EXPECT_EQ(slider.MinLimitLabel(), nullptr);
	EXPECT_EQ(slider.MaxLimitLabel(), nullptr);
}


TEST_F(PlatformSlider, PointerPositionsSnapToWholeValues)
{
	const BRect bar = slider.BarFrame();
	const float middle = (bar.top + bar.bottom) / 2;
	// Both ends, every value's own position, and just either side of the
	// half-way point between two neighbours.
	EXPECT_EQ(slider.ValueForPoint(BPoint(bar.left, middle)), 1);
	EXPECT_EQ(slider.ValueForPoint(BPoint(bar.right, middle)), 10);
	EXPECT_EQ(slider.ValueForPoint(BPoint(-1000, middle)), 1);
	EXPECT_EQ(slider.ValueForPoint(BPoint(1000, middle)), 10);
	EXPECT_EQ(slider.ValueForPoint(BPoint(NAN, middle)), 1);
	for (int32 value = 1; value <= 10; value++)
		EXPECT_EQ(slider.ValueForPoint(At(value)), value);
	const float step = (bar.right - bar.left) / 9;
	const float half = bar.left + 2.5f * step;
	EXPECT_EQ(slider.ValueForPoint(BPoint(half - 1, middle)), 3);
	EXPECT_EQ(slider.ValueForPoint(BPoint(half + 1, middle)), 4);

	// A click on the bar moves the thumb there; dragging follows, past the
	// ends too; after the release the pointer is no longer followed.
	slider.MouseDown(At(2));
	EXPECT_EQ(slider.Value(), 2);
	slider.MouseMoved(At(8), B_INSIDE_VIEW, nullptr);
	EXPECT_EQ(slider.Value(), 8);
	slider.MouseMoved(BPoint(500, -300), B_OUTSIDE_VIEW, nullptr);
	EXPECT_EQ(slider.Value(), 10);
	slider.MouseUp(BPoint(-50, 400));
	EXPECT_EQ(slider.Value(), 1);
	slider.MouseMoved(At(6), B_INSIDE_VIEW, nullptr);
	EXPECT_EQ(slider.Value(), 1);

	// A click on the thumb itself, off its centre, keeps its value.
	slider.SetValue(7);
	const BRect thumb = slider.ThumbFrame();
	slider.MouseDown(BPoint(thumb.right, thumb.top));
	slider.MouseUp(BPoint(thumb.right, thumb.top));
	EXPECT_EQ(slider.Value(), 7);

	// Clicks beside the bar (the label above, the limit labels below) do
	// nothing and start no drag.
	slider.MouseDown(BPoint(At(3).x, 2));
	EXPECT_EQ(slider.Value(), 7);
	slider.MouseMoved(At(3), B_INSIDE_VIEW, nullptr);
	EXPECT_EQ(slider.Value(), 7);
	slider.MouseDown(BPoint(At(3).x, slider.Bounds().bottom));
	EXPECT_EQ(slider.Value(), 7);
}


TEST_F(PlatformSlider, ArrowKeysStepByOne)
{
	slider.SetValue(5);
	const char right[] = {B_RIGHT_ARROW};
	const char left[] = {B_LEFT_ARROW};
	const char up[] = {B_UP_ARROW};
	const char down[] = {B_DOWN_ARROW};
	const char home[] = {B_HOME};
	const char end[] = {B_END};
	const char letter[] = {'x'};
	for (int i = 0; i < 3; i++)
		slider.KeyDown(right, 1);
	EXPECT_EQ(slider.Value(), 8);
	slider.KeyDown(down, 1);
	EXPECT_EQ(slider.Value(), 7);
	slider.KeyDown(up, 1);
	EXPECT_EQ(slider.Value(), 8);
	for (int i = 0; i < 5; i++)
		slider.KeyDown(right, 1);
	EXPECT_EQ(slider.Value(), 10);
	slider.KeyDown(home, 1);
	EXPECT_EQ(slider.Value(), 1);
	slider.KeyDown(left, 1);
	EXPECT_EQ(slider.Value(), 1);
	slider.KeyDown(end, 1);
	EXPECT_EQ(slider.Value(), 10);
	slider.KeyDown(letter, 1);
	slider.KeyDown(nullptr, 1);
	slider.KeyDown(right, 0);
	EXPECT_EQ(slider.Value(), 10);

	// At the ends of int32 the steps do not overflow.
	BSlider wide(BRect(0, 0, 100, 40), nullptr, nullptr, nullptr, INT32_MIN, INT32_MAX);
	wide.SetValue(INT32_MAX);
	wide.KeyDown(right, 1);
	EXPECT_EQ(wide.Value(), INT32_MAX);
	wide.SetValue(INT32_MIN);
	wide.KeyDown(left, 1);
	EXPECT_EQ(wide.Value(), INT32_MIN);
	EXPECT_EQ(wide.ValueForPoint(BPoint(1000, 20)), INT32_MAX);
}


TEST_F(PlatformSlider, ChangesFromThePointerAndKeysGoThroughTheVirtualSetValue)
{
	RecordingSlider slider;
	slider.values.clear();
	const BRect bar = slider.BarFrame();
	slider.MouseDown(BPoint(bar.right, bar.top));
	const char left[] = {B_LEFT_ARROW};
	slider.KeyDown(left, 1);
	EXPECT_EQ(slider.values, (std::vector<int32>{10, 9}));
}


TEST_F(PlatformSlider, DrawsItsPartsInsideItsFrame)
{
	Panel panel;
	BSlider* owned = panel.slider;
	owned->SetHashMarks(B_HASH_MARKS_BOTTOM);
	owned->SetHashMarkCount(11);
	owned->SetLimitLabels("low", "high");
	owned->SetValue(5);
	ViewPrivate::DrawTree(panel.root);
	auto at = [&](int32 x, int32 y) { return panel.At(x, y); };

	// Nothing outside the slider's frame changed.
	for (int32 y = 0; y < 120; y++) {
		for (int32 x = 0; x < 220; x++) {
			if (x < 20 || x > 200 || y < 50 || y > 100) {
				ASSERT_EQ(at(x, y), kBackground) << x << "," << y;
			}
		}
	}

	// Eleven hash marks on the row below the thumb, evenly spread over the bar.
	const BRect thumb = owned->ThumbFrame();
	const int32 markRow = 50 + int32(thumb.bottom) + 3;
	std::vector<int32> marks;
	for (int32 x = 20; x <= 200; x++) {
		if (at(x, markRow) == 0x606060)
			marks.push_back(x - 20);
	}
	ASSERT_EQ(marks.size(), 11u);
	const BRect bar = owned->BarFrame();
	EXPECT_EQ(marks.front(), int32(bar.left));
	EXPECT_EQ(marks.back(), int32(bar.right));

	// The thumb stands at the value's place: its face colour in its middle.
	const int32 thumbX = 20 + int32(thumb.left) + 2;
	const int32 thumbY = 50 + int32(thumb.top) + 3;
	EXPECT_EQ(at(thumbX, thumbY), 0xe8e8e8u);
	EXPECT_EQ(owned->ValueForPoint(BPoint((thumb.left + thumb.right) / 2, 0)), 5);

	// Dark label ink above the bar, and limit-label ink at both ends below
	// the marks.
	auto inked = [&](int32 left, int32 right, int32 top, int32 bottom) {
		for (int32 y = top; y <= bottom; y++) {
			for (int32 x = left; x <= right; x++) {
				if ((at(x, y) & 0xff) < 0x60)
					return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(inked(20, 80, 50, 50 + int32(thumb.top) - 1));
	EXPECT_TRUE(inked(20, 50, markRow + 3, 100));
	EXPECT_TRUE(inked(170, 200, markRow + 3, 100));
	EXPECT_FALSE(inked(90, 140, markRow + 3, 100));
}


TEST_F(PlatformSlider, MovedAndResizedAfterItWasAddedDrawsInsideItsNewFrame)
{
	Panel panel;
	panel.slider->ResizeTo(150, 45);
	panel.slider->MoveTo(30, 10);
	ViewPrivate::DrawTree(panel.root);

	bool changed = false;
	for (int32 y = 0; y < 120; y++) {
		for (int32 x = 0; x < 220; x++) {
			if (x < 30 || x > 180 || y < 10 || y > 55) {
				ASSERT_EQ(panel.At(x, y), kBackground) << x << "," << y;
			} else
				changed |= panel.At(x, y) != kBackground;
		}
	}
	EXPECT_TRUE(changed);
	// The thumb's face, at value 1 on the left end of the bar.
	const BRect thumb = panel.slider->ThumbFrame();
	EXPECT_EQ(panel.At(30 + int32(thumb.left) + 2, 10 + int32(thumb.top) + 3), 0xe8e8e8u);
}


TEST_F(PlatformSlider, PreferredSizeHoldsEveryPart)
{
	slider.SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider.SetLimitLabels("low", "high");
	float width = 0;
	float height = 0;
	slider.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 180);
	EXPECT_GT(height, slider.ThumbFrame().bottom + 5);
	EXPECT_LE(height, 50);
	slider.ResizeToPreferred();
	EXPECT_EQ(slider.Frame().LeftTop(), BPoint(20, 50));
	EXPECT_EQ(slider.Frame().Height(), height);

	// Hash marks on both sides need more room than none.
	float none = 0;
	float both = 0;
	slider.SetHashMarks(B_HASH_MARKS_NONE);
	slider.GetPreferredSize(nullptr, &none);
	slider.SetHashMarks(B_HASH_MARKS_BOTH);
	slider.GetPreferredSize(nullptr, &both);
	EXPECT_GT(both, none);

	// A narrow slider grows to fit its limit labels.
	BSlider narrow(BRect(0, 0, 10, 40), nullptr, nullptr, nullptr, 1, 10);
	narrow.SetLimitLabels("a rather long low", "and high");
	narrow.GetPreferredSize(&width, nullptr);
	EXPECT_GE(width, narrow.StringWidth("a rather long low") + narrow.StringWidth("and high"));
}


TEST_F(PlatformSlider, DrawsAtMostOneHashMarkPerColumnOfTheBar)
{
	// The columns that `count` marks spread evenly over the bar land on,
	// each mark rounded to the nearest column.
	const auto expected_columns = [](const BRect& bar, int32 count) {
		std::vector<int32> columns;
		for (int32 i = 0; i < count; i++) {
			const double x = count == 1
				? std::floor((bar.left + bar.right) / 2)
				: std::floor(bar.left + double(bar.right - bar.left) * i / (count - 1) + 0.5);
			if (columns.empty() || columns.back() != int32(x))
				columns.push_back(int32(x));
		}
		return columns;
	};
	// Counts that fit, one more than the bar's columns and far more (a
	// count like that drew a mark at a time and took seconds).
	for (const int32 count : {1, 2, 11, 97, 170, 171, 172, 1000000000}) {
		SCOPED_TRACE(count);
		Panel panel;
		panel.slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
		panel.slider->SetHashMarkCount(count);
		ViewPrivate::DrawTree(panel.root);
		const BRect thumb = panel.slider->ThumbFrame();
		const int32 markRow = 50 + int32(thumb.bottom) + 3;
		std::vector<int32> marks;
		for (int32 x = 20; x <= 200; x++) {
			if (panel.At(x, markRow) == 0x606060)
				marks.push_back(x - 20);
		}
		const BRect bar = panel.slider->BarFrame();
		EXPECT_LE(marks.size(), size_t(bar.Width()) + 1);
		if (count < 1000)
			EXPECT_EQ(marks, expected_columns(bar, count));
		else
			EXPECT_EQ(marks.size(), size_t(bar.Width()) + 1);
	}
}
