// The view tree when it changes while it is drawn or is asked to become a
// loop, where a view draws after its tree changed, and drawing with frames and
// places that no pixel position can hold (NaN, infinities, beyond 32 bits).
#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Region.h>
#include <Slider.h>
#include <View.h>

#include <BitmapPresenter.h>
#include <BitmapPrivate.h>
#include <ViewPrivate.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>


using BPrivate::BitmapPrivate;
using BPrivate::ViewPrivate;


namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();


// Logs its name when drawn, then runs its hook once.
class HookView : public BView
{
public:
	HookView(const char* name, std::vector<std::string>& log) :
		BView(BRect(0, 0, 9, 9), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
		fLog(log)
	{
	}

	void Draw(BRect) override
	{
		fLog.push_back(Name());
		if (hook) {
			const std::function<void(HookView*)> once = std::move(hook);
			hook = nullptr;
			once(this);
		}
	}

	std::function<void(HookView*)> hook;

private:
	std::vector<std::string>& fLog;
};


struct Tree
{
	Tree()
	{
		for (const char* name : {"a", "b", "c"}) {
			children.push_back(new HookView(name, log));
			root.AddChild(children.back());
		}
	}

	std::vector<std::string> log;
	HookView root{"root", log};
	std::vector<HookView*> children;
};


// A 16 x 12 bitmap with a tree of three views: the root at (1, 1, 14, 10)
// attached to it, a parent at (2, 1, 9, 8) under the root and a child at
// (1, 1, 5, 4) under the parent, which so writes columns 4 to 8, rows 3 to 6.
struct Nested
{
	Nested()
	{
		root.AddChild(parent);
		parent->AddChild(child);
		bitmap->AddChild(&root);
	}

	std::unique_ptr<BBitmap> bitmap = std::make_unique<BBitmap>(BRect(0, 0, 15, 11), B_RGB32, true);
	BView root{BRect(1, 1, 14, 10), "root", B_FOLLOW_LEFT_TOP, B_WILL_DRAW};
	BView* parent = new BView(BRect(2, 1, 9, 8), "parent", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
	BView* child = new BView(BRect(1, 1, 5, 4), "child", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
	// A view taken out of the tree, with its children.
	std::unique_ptr<BView> loose;
};


// Columns left to right, rows top to bottom, inclusive; right < left for none.
struct Pixels
{
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

constexpr Pixels kNone = {0, 0, -1, -1};
constexpr uint32 kInk = 0xffffff;


// Drawing calls that reach far beyond every side of the view, so that the
// pixels each writes are the view's clip.
struct Cover
{
	const char* name;
	void (*draw)(BView& view);
};

const Cover kCovers[] = {
	{"FillRect", [](BView& view) { view.FillRect(BRect(-40, -40, 40, 40)); }},
	{"FillTriangle",
		[](BView& view) {
			view.FillTriangle(BPoint(-40, -40), BPoint(120, -40), BPoint(-40, 120));
		}},
	{"DrawBitmap",
		[](BView& view) {
			BBitmap picture(BRect(0, 0, 79, 79), B_RGB32, true);
			std::fill_n(static_cast<uint32*>(picture.Bits()), 80 * 80, kInk);
			view.DrawBitmap(&picture, BPoint(-40, -40));
		}},
	// A full block (U+2588), large enough to cover the whole bitmap at full
	// strength.
	{"DrawString",
		[](BView& view) {
			BFont font;
			font.SetSize(96);
			view.SetFont(&font);
			view.DrawString("\xe2\x96\x88", BPoint(-24, 50));
		}},
};


// Whether exactly the pixels of `expected` are ink, the others untouched.
testing::AssertionResult
inked_exactly(const BBitmap& bitmap, Pixels expected)
{
	const int32 columns = BitmapPrivate::PixelWidth(bitmap);
	const uint32* bits = static_cast<const uint32*>(bitmap.Bits());
	for (int32 row = 0; row < BitmapPrivate::PixelHeight(bitmap); row++) {
		for (int32 column = 0; column < columns; column++) {
			const bool inside = column >= expected.left && column <= expected.right
				&& row >= expected.top && row <= expected.bottom;
			if (bits[row * columns + column] != (inside ? kInk : 0)) {
				return testing::AssertionFailure() << "pixel " << column << ", " << row << " is "
												   << std::hex << bits[row * columns + column];
			}
		}
	}
	return testing::AssertionSuccess();
}


size_t
inked(const BBitmap& bitmap)
{
	const uint32* bits = static_cast<const uint32*>(bitmap.Bits());
	size_t count = 0;
	for (int32 i = 0; i < BitmapPrivate::PixelWidth(bitmap) * BitmapPrivate::PixelHeight(bitmap);
		 i++)
		count += bits[i] != 0;
	return count;
}

} // namespace


TEST(PlatformView, ADrawThatChangesTheChildrenDrawsTheRemainingOnesOnce)
{
	{
		// Deletes a later sibling: it is not drawn, and not touched.
		Tree tree;
		tree.children[0]->hook = [&](HookView*) { delete tree.children[2]; };
		ViewPrivate::DrawTree(tree.root);
		EXPECT_EQ(tree.log, (std::vector<std::string>{"root", "a", "b"}));
	}
	{
		// Takes itself out: the siblings after it are drawn as before.
		Tree tree;
		std::unique_ptr<BView> removed;
		tree.children[0]->hook = [&](HookView* self) {
			tree.root.RemoveChild(self);
			removed.reset(self);
		};
		ViewPrivate::DrawTree(tree.root);
		EXPECT_EQ(tree.log, (std::vector<std::string>{"root", "a", "b", "c"}));
	}
	{
		// Adds children, enough to move the list: drawn from the next time.
		Tree tree;
		tree.children[1]->hook = [&](HookView*) {
			for (int i = 0; i < 20; i++)
				tree.root.AddChild(new HookView("added", tree.log));
		};
		ViewPrivate::DrawTree(tree.root);
		EXPECT_EQ(tree.log, (std::vector<std::string>{"root", "a", "b", "c"}));
		EXPECT_EQ(tree.root.CountChildren(), 23);
	}
}


TEST(PlatformView, ChildrenKeepTheOrderTheyWereAddedInBeforeASiblingOrAtTheEnd)
{
	Tree tree;
	HookView* d = new HookView("d", tree.log);
	HookView* e = new HookView("e", tree.log);
	tree.root.AddChild(d, tree.children[0]);
	// Before a view that is not a child: at the end.
	BView stranger(BRect(0, 0, 1, 1), "stranger", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	tree.root.AddChild(e, &stranger);
	ViewPrivate::DrawTree(tree.root);
	EXPECT_EQ(tree.log, (std::vector<std::string>{"root", "d", "a", "b", "c", "e"}));
	EXPECT_EQ(tree.root.ChildAt(0), d);
	EXPECT_EQ(tree.root.ChildAt(4), e);
}


TEST(PlatformView, AViewHasOnePlaceAndTheTreeNoLoop)
{
	std::vector<std::string> log;
	HookView* parent = new HookView("parent", log);
	HookView* child = new HookView("child", log);
	BView top(BRect(0, 0, 9, 9), "top", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	top.AddChild(parent);
	parent->AddChild(child);

	// Under itself or a descendant of its own.
	parent->AddChild(parent);
	child->AddChild(parent);
	child->AddChild(&top);
	EXPECT_EQ(top.Parent(), nullptr);
	EXPECT_EQ(parent->Parent(), &top);
	EXPECT_EQ(child->CountChildren(), 0);

	// A view under a parent is not also attached to a bitmap, nor a view
	// attached to a bitmap put under a parent.
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
	bitmap.AddChild(child);
	EXPECT_EQ(bitmap.CountChildren(), 0);
	BView attached(BRect(0, 0, 9, 9), "attached", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	bitmap.AddChild(&attached);
	parent->AddChild(&attached);
	EXPECT_EQ(attached.Parent(), nullptr);
	EXPECT_EQ(ViewPrivate::TargetBitmap(attached), &bitmap);
	bitmap.RemoveChild(&attached);
}


TEST(PlatformView, ASyncIsCountedForTheBitmapTheTreeDrawsInto)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
	BView root(BRect(0, 0, 9, 9), "root", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
	BView* child = new BView(BRect(2, 2, 5, 5), "child", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
	root.AddChild(child);
	// Not attached: there is nothing to wait for.
	child->Sync();
	child->Flush();
	EXPECT_EQ(BitmapPrivate::SyncCount(bitmap), 0);
	bitmap.AddChild(&root);
	child->Sync();
	root.Sync();
	EXPECT_EQ(BitmapPrivate::SyncCount(bitmap), 2);
	bitmap.RemoveChild(&root);
	root.Sync();
	EXPECT_EQ(BitmapPrivate::SyncCount(bitmap), 2);
}


TEST(PlatformView, PlacesAndFramesWithoutAPixelPositionDrawNothing)
{
	BBitmap picture(BRect(0, 0, 7, 7), B_RGB32, true);
	std::fill_n(static_cast<uint32*>(picture.Bits()), 64, 0xffffffu);

	BBitmap bitmap(BRect(0, 0, 31, 31), B_RGB32, true);
	BView view(BRect(0, 0, 31, 31), "view", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	bitmap.AddChild(&view);
	view.SetHighColor(255, 255, 255);
	for (const BPoint where : {BPoint(kNaN, 0), BPoint(0, kNaN), BPoint(-kInfinity, 0),
			 BPoint(0, 2147483520.0f), BPoint(2147483520.0f, 0), BPoint(-3e9f, 0)}) {
		view.DrawBitmap(&picture, where);
		EXPECT_EQ(inked(bitmap), 0u) << where.x << ", " << where.y;
	}
	bitmap.RemoveChild(&view);

	for (const BRect frame :
		{BRect(0, 0, kNaN, 31), BRect(kNaN, 0, 31, 31), BRect(0, kNaN, 31, 31)}) {
		BView odd(frame, "odd", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
		bitmap.AddChild(&odd);
		odd.SetHighColor(255, 255, 255);
		odd.FillRect(BRect(0, 0, 5, 5));
		odd.DrawBitmap(&picture, BPoint(0, 0));
		odd.DrawString("Hi", BPoint(2, 20));
		bitmap.RemoveChild(&odd);
		EXPECT_EQ(inked(bitmap), 0u) << frame.left << " " << frame.top << " " << frame.right;
	}
}


TEST(PlatformView, AViewWiderThanThirtyTwoBitsDrawsTextAndRectanglesAlike)
{
	BBitmap bitmap(BRect(0, 0, 63, 31), B_RGB32, true);
	BView wide(BRect(0, 0, 3e9f, 31), "wide", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	bitmap.AddChild(&wide);
	wide.SetHighColor(255, 255, 255);
	wide.DrawString("Hi", BPoint(2, 20));
	EXPECT_GT(inked(bitmap), 0u);
	wide.FillRect(BRect(60, 0, 63, 3));
	EXPECT_EQ(static_cast<uint32*>(bitmap.Bits())[63], 0xffffffu);
	bitmap.RemoveChild(&wide);
}


TEST(PlatformView, ASliderWithAnEndlessBarTakesItsLowEndForAPointAtInfinity)
{
	BSlider slider(BRect(-3e38f, 0, 3e38f, 40), "endless", "endless", nullptr, 1, 10);
	EXPECT_EQ(slider.ValueForPoint(BPoint(kInfinity, 10)), 1);
	EXPECT_EQ(slider.ValueForPoint(BPoint(kNaN, 10)), 1);
}


TEST(PlatformView, EveryDrawingCallFollowsTheTreeWhenItChanges)
{
	struct Case
	{
		const char* name;
		// Changes the tree and returns the view that draws.
		std::function<BView*(Nested&)> change;
		// The pixels that view writes then.
		Pixels written;
	};
	const Case cases[] = {
		{"as built", [](Nested& t) { return t.child; }, {4, 3, 8, 6}},
		// A clipping region, in the view's coordinates, within its clip.
		{"a region over the child's right part",
			[](Nested& t) {
				BRegion region(BRect(2, 1, 3, 9));
				t.child->ConstrainClippingRegion(&region);
				return t.child;
			},
			{6, 4, 7, 6}},
		{"a region that moves with the child",
			[](Nested& t) {
				BRegion region(BRect(2, 1, 3, 9));
				t.child->ConstrainClippingRegion(&region);
				t.child->MoveTo(5, 4);
				return t.child;
			},
			{10, 7, 10, 9}},
		{"an empty region",
			[](Nested& t) {
				BRegion region;
				t.child->ConstrainClippingRegion(&region);
				return t.child;
			},
			kNone},
		{"a region lifted",
			[](Nested& t) {
				BRegion region(BRect(2, 1, 3, 9));
				t.child->ConstrainClippingRegion(&region);
				t.child->ConstrainClippingRegion(nullptr);
				return t.child;
			},
			{4, 3, 8, 6}},
		// Moved and resized, the view itself and each of its ancestors.
		{"the child moved, over the parent's corner",
			[](Nested& t) {
				t.child->MoveTo(5, 4);
				return t.child;
			},
			{8, 6, 10, 9}},
		{"the child resized, past the parent's bottom",
			[](Nested& t) {
				t.child->ResizeTo(1, 10);
				return t.child;
			},
			{4, 3, 5, 9}},
		{"the parent moved",
			[](Nested& t) {
				t.parent->MoveTo(0, 0);
				return t.child;
			},
			{2, 2, 6, 5}},
		{"the parent resized, cutting the child",
			[](Nested& t) {
				t.parent->ResizeTo(3, 2);
				return t.child;
			},
			{4, 3, 6, 4}},
		{"the root moved",
			[](Nested& t) {
				t.root.MoveTo(3, 2);
				return t.child;
			},
			{6, 4, 10, 7}},
		{"the root resized, cutting the child",
			[](Nested& t) {
				t.root.ResizeTo(4, 3);
				return t.child;
			},
			{4, 3, 5, 4}},
		{"the root moved, drawing itself",
			[](Nested& t) {
				t.root.MoveTo(-2, 9);
				return &t.root;
			},
			{0, 9, 11, 11}},
		// Taken out: the view, an ancestor, the tree from the bitmap.
		{"the child taken out of its parent",
			[](Nested& t) {
				t.parent->RemoveChild(t.child);
				t.loose.reset(t.child);
				return t.child;
			},
			kNone},
		{"the parent taken out of the root",
			[](Nested& t) {
				t.root.RemoveChild(t.parent);
				t.loose.reset(t.parent);
				return t.child;
			},
			kNone},
		{"the tree detached from the bitmap",
			[](Nested& t) {
				t.bitmap->RemoveChild(&t.root);
				return t.child;
			},
			kNone},
		// Put back elsewhere.
		{"the child moved under the root, its old parent deleted",
			[](Nested& t) {
				t.parent->RemoveChild(t.child);
				delete t.parent;
				t.root.AddChild(t.child);
				return t.child;
			},
			{2, 2, 6, 5}},
		{"the parent with the child moved under a second root",
			[](Nested& t) {
				t.root.RemoveChild(t.parent);
				BView* other = new BView(BRect(6, 5, 15, 11), "other", B_FOLLOW_LEFT_TOP, 0);
				t.loose.reset(other);
				t.bitmap->AddChild(other);
				other->AddChild(t.parent);
				return t.child;
			},
			{9, 7, 13, 10}},
		{"the tree moved while detached, then attached again",
			[](Nested& t) {
				t.bitmap->RemoveChild(&t.root);
				t.root.MoveTo(0, 0);
				t.bitmap->AddChild(&t.root);
				return t.child;
			},
			{3, 2, 7, 5}},
		// The bitmap deleted under the tree.
		{"the bitmap deleted, a new one in its place",
			[](Nested& t) {
				t.bitmap = std::make_unique<BBitmap>(BRect(0, 0, 15, 11), B_RGB32, true);
				return t.child;
			},
			kNone},
		{"the bitmap deleted, the tree attached to a new one",
			[](Nested& t) {
				t.bitmap = std::make_unique<BBitmap>(BRect(0, 0, 15, 11), B_RGB32, true);
				t.bitmap->AddChild(&t.root);
				return t.child;
			},
			{4, 3, 8, 6}},
	};
	for (const Case& c : cases) {
		for (const Cover& cover : kCovers) {
			SCOPED_TRACE(testing::Message() << c.name << ", " << cover.name);
			Nested tree;
			BView* view = c.change(tree);
			view->SetHighColor(255, 255, 255);
			cover.draw(*view);
			EXPECT_TRUE(inked_exactly(*tree.bitmap, c.written));
		}
	}
}


TEST(PlatformView, APictureCutByTheClipKeepsItsPixelsInPlace)
{
	// A 4 x 3 picture of distinct words, its top-left corner one column and
	// row outside the child's clip (columns 4 to 8, rows 3 to 6), and a
	// second one over the clip's bottom-right corner.
	BBitmap picture(BRect(0, 0, 3, 2), B_RGB32, true);
	uint32* words = static_cast<uint32*>(picture.Bits());
	for (uint32 i = 0; i < 12; i++)
		words[i] = 0x100 + i;
	Nested tree;
	tree.child->DrawBitmap(&picture, BPoint(-1, -1));
	tree.child->MovePenTo(BPoint(3, 2));
	tree.child->DrawBitmap(&picture);
	const uint32* bits = static_cast<const uint32*>(tree.bitmap->Bits());
	for (int32 row = 0; row < 12; row++) {
		for (int32 column = 0; column < 16; column++) {
			uint32 expected = 0;
			if (column >= 4 && column <= 6 && row >= 3 && row <= 4)
				expected = words[(row - 2) * 4 + column - 3];
			if (column >= 7 && column <= 8 && row >= 5 && row <= 6)
				expected = words[(row - 5) * 4 + column - 7];
			EXPECT_EQ(bits[row * 16 + column], expected) << column << ", " << row;
		}
	}
}


TEST(PlatformView, APartOfAPictureLandsWithItsCornerAtTheRectanglesAndNoMore)
{
	BBitmap picture(BRect(0, 0, 3, 2), B_RGB32, true);
	uint32* words = static_cast<uint32*>(picture.Bits());
	for (uint32 i = 0; i < 12; i++)
		words[i] = 0x100 + i;
	Nested tree;
	// Columns 1 to 3 and rows 1 to 2 (the part ends with the picture), at
	// (2, 2) of the child: columns 6 to 8, rows 5 to 6 of the bitmap; the
	// destination's size plays no part.
	tree.child->DrawBitmap(&picture, BRect(1, 1, 3, 9), BRect(2, 2, 2, 2));
	// Parts without a pixel of the picture draw nothing.
	for (const BRect part :
		{BRect(kNaN, 0, 3, 2), BRect(4, 0, 9, 2), BRect(2, 1, 1, 2), BRect(0, -5, 3, -1)})
		tree.child->DrawBitmap(&picture, part, BRect(0, 0, 3, 2));
	const uint32* bits = static_cast<const uint32*>(tree.bitmap->Bits());
	for (int32 row = 0; row < 12; row++) {
		for (int32 column = 0; column < 16; column++) {
			const bool inside = column >= 6 && column <= 8 && row >= 5 && row <= 6;
			EXPECT_EQ(bits[row * 16 + column], inside ? words[(row - 4) * 4 + column - 5] : 0u)
				<< column << ", " << row;
		}
	}

	// On screen the part is handed over as it is, with the place of the
	// whole picture; a presenter that keeps nothing gets the whole picture.
	struct Presenter : BitmapPresenter
	{
		void Present(const BBitmap&, BPoint at) override { wholeAt.push_back(at); }
		std::vector<BPoint> wholeAt;
	};
	struct PartPresenter : Presenter
	{
		void PresentPart(const BBitmap&, BPoint at, BRect part) override
		{
			parts.push_back({at, part});
		}
		std::vector<std::pair<BPoint, BRect>> parts;
	};
	BView shown(BRect(0, 0, 99, 99), "shown", B_FOLLOW_LEFT_TOP, B_WILL_DRAW);
	PartPresenter partial;
	ViewPrivate::SetPresenter(shown, &partial);
	shown.DrawBitmap(&picture, BRect(1.5f, 1, 3, 9), BRect(10.5f, 20, 0, 0));
	// A part outside the picture: nothing changed.
	shown.DrawBitmap(&picture, BRect(4, 0, 9, 2), BRect(0, 0, 9, 2));
	ASSERT_EQ(partial.parts.size(), 2u);
	EXPECT_EQ(partial.parts[0].first, BPoint(9.5f, 19));
	EXPECT_EQ(partial.parts[0].second, BRect(1, 1, 3, 2));
	EXPECT_FALSE(partial.parts[1].second.IsValid());
	Presenter whole;
	ViewPrivate::SetPresenter(shown, &whole);
	shown.DrawBitmap(&picture, BRect(1, 1, 3, 2), BRect(10, 20, 12, 21));
	ASSERT_EQ(whole.wholeAt.size(), 1u);
	EXPECT_EQ(whole.wholeAt[0], BPoint(9, 19));
	ViewPrivate::SetPresenter(shown, nullptr);
}


TEST(PlatformView, AtADrawingScaleEachUnitsPixelIsASquareOfTheBitmaps)
{
	// The same drawing into a 12 x 10 bitmap at scale 1 and into a 36 x 30
	// one at scale 3, through a child view that is offset by (2, 1); a
	// triangle alone, or the shapes without it.
	const auto draw = [](int32 scale, bool triangle) {
		auto bitmap
			= std::make_unique<BBitmap>(BRect(0, 0, 12 * scale - 1, 10 * scale - 1), B_RGB32, true);
		BView root(BRect(0, 0, 11, 9), "root", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
		auto* child = new BView(BRect(2, 1, 9, 8), "child", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
		root.AddChild(child);
		BPrivate::ViewPrivate::SetDrawingScale(root, scale);
		bitmap->AddChild(&root);
		EXPECT_EQ(BPrivate::ViewPrivate::DrawingScale(*child), scale);
		if (triangle) {
			child->SetHighColor(0, 0, 255);
			child->FillTriangle(BPoint(4, 0), BPoint(8, 0), BPoint(8.5f, 4));
		} else {
			child->SetHighColor(255, 0, 0);
			child->FillRect(BRect(1, 1, 3, 2));
			child->SetHighColor(0, 255, 0);
			child->StrokeLine(BPoint(0, 6), BPoint(20, 6));
			BBitmap picture(BRect(0, 0, 1, 1), B_RGB32);
			const uint32 words[] = {0x101010, 0x202020, 0x303030, 0x404040};
			std::copy(std::begin(words), std::end(words), static_cast<uint32*>(picture.Bits()));
			child->DrawBitmap(&picture, BPoint(6, 3));
		}
		bitmap->RemoveChild(&root);
		return bitmap;
	};
	const auto plain = draw(1, false);
	const auto scaled = draw(3, false);
	const auto* one = static_cast<const uint32*>(plain->Bits());
	const auto* three = static_cast<const uint32*>(scaled->Bits());
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 36; x++)
			ASSERT_EQ(three[y * 36 + x], one[(y / 3) * 12 + x / 3]) << x << "," << y;
	}
	// The rectangle, the line clipped to the child, the picture.
	EXPECT_EQ(std::count_if(one, one + 12 * 10, [](uint32 word) { return word != 0; }), 6 + 8 + 4);

	// A triangle's edges are drawn at the bitmap's pixels: as the triangle
	// of three times its corners at scale 1, in the child's clip.
	const auto fine = draw(3, true);
	BBitmap reference(BRect(0, 0, 35, 29), B_RGB32, true);
	BView view(BRect(6, 3, 29, 26), "reference", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
	reference.AddChild(&view);
	view.SetHighColor(0, 0, 255);
	view.FillTriangle(BPoint(12, 0), BPoint(24, 0), BPoint(25.5f, 12));
	reference.RemoveChild(&view);
	const auto* expected = static_cast<const uint32*>(reference.Bits());
	const auto* actual = static_cast<const uint32*>(fine->Bits());
	EXPECT_TRUE(std::equal(expected, expected + 36 * 30, actual));
	EXPECT_GT(std::count(actual, actual + 36 * 30, 0x0000ffu), 50);
}
