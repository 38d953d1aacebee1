// The view tree when it changes while it is drawn or is asked to become a
// loop, and drawing with frames and places that no pixel position can hold
// (NaN, infinities, beyond 32 bits).
#include <Bitmap.h>
#include <Slider.h>
#include <View.h>

#include <BitmapPrivate.h>
#include <ViewPrivate.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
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
	HookView(const char* name, std::vector<std::string>& log)
		:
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

	for (const BRect frame : {BRect(0, 0, kNaN, 31), BRect(kNaN, 0, 31, 31),
			 BRect(0, kNaN, 31, 31)}) {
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
