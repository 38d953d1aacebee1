// BView::FillTriangle against the pixel rule tested one pixel centre at a time,
// and the no-gap, no-overlap property on triangles that share edges.
#include <gtest/gtest.h>

#include "tests/support/reference_filler.h"

#include <Bitmap.h>
#include <View.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>


using BPrivate::BitmapPrivate;


namespace {

constexpr int32 kWidth = 41;
constexpr int32 kHeight = 33;
constexpr rgb_color kColor = {200, 100, 50, 7};
constexpr uint32 kWord = 0x00C86432;


std::string
describe(BPoint a, BPoint b, BPoint c)
{
	char text[200];
	std::snprintf(
		text, sizeof(text), "(%.9g, %.9g) (%.9g, %.9g) (%.9g, %.9g)", a.x, a.y, b.x, b.y, c.x, c.y);
	return text;
}


// A bitmap with a view over all of it, which fills through the shared filler.
class Canvas
{
public:
	Canvas(int32 width = kWidth, int32 height = kHeight) :
		fBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32, true),
		fView(std::make_unique<BView>(
			fBitmap.Bounds(), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW))
	{
		fBitmap.AddChild(fView.get());
		fView->SetHighColor(kColor);
	}

	BView& View() { return *fView; }
	BBitmap& Bitmap() { return fBitmap; }
	int32 Width() const { return BitmapPrivate::PixelWidth(fBitmap); }
	int32 Height() const { return BitmapPrivate::PixelHeight(fBitmap); }

	uint32 Pixel(int32 column, int32 row) const
	{
		return static_cast<const uint32*>(fBitmap.Bits())[row * Width() + column];
	}

	void Clear() { std::memset(fBitmap.Bits(), 0, fBitmap.BitsLength()); }

	// A word of its own in every pixel, none of them the fill's.
	void Paint()
	{
		uint32* bits = static_cast<uint32*>(fBitmap.Bits());
		for (int32 i = 0; i < Width() * Height(); i++)
			bits[i] = Background(i);
	}

	static uint32 Background(int32 index) { return 0xab000000u | uint32(index); }

	// Pixels where the filler and the rule differ, as text; empty when none.
	// Pixels the rule leaves out must hold what Clear, or Paint when
	// `painted`, put there.
	std::string CompareWithRule(BPoint a, BPoint b, BPoint c, bool painted = false) const
	{
		const auto triangle = reference::Prepare(a, b, c);
		std::string differences;
		int reported = 0;
		for (int32 row = 0; row < Height(); row++) {
			for (int32 column = 0; column < Width(); column++) {
				const bool expected = triangle && triangle->Covers(column, row);
				const uint32 pixel = Pixel(column, row);
				const uint32 left = painted ? Background(row * Width() + column) : 0;
				if (pixel != (expected ? kWord : left) && reported++ < 5) {
					differences += " (" + std::to_string(column) + "," + std::to_string(row)
						+ (expected ? ") missing" : ") extra");
				}
			}
		}
		return differences;
	}

private:
	BBitmap fBitmap;
	std::unique_ptr<BView> fView;
};


// Fills the triangle and checks every pixel of the bitmap against the rule.
void
expect_like_rule(Canvas& canvas, BPoint a, BPoint b, BPoint c)
{
	canvas.Clear();
	canvas.View().FillTriangle(a, b, c, B_SOLID_HIGH);
	const std::string differences = canvas.CompareWithRule(a, b, c);
	EXPECT_TRUE(differences.empty()) << describe(a, b, c) << ":" << differences;
}


class Random
{
public:
	explicit Random(uint32 seed) : fEngine(seed) {}

	float Uniform(double low, double high)
	{
		return float(std::uniform_real_distribution<double>(low, high)(fEngine));
	}

	int Integer(int low, int high)
	{
		return std::uniform_int_distribution<int>(low, high)(fEngine);
	}

	// A coordinate on a grid of 1/step, so that pixel centres and corners
	// often lie exactly on edges.
	float OnGrid(double low, double high, int step)
	{
		return float(Integer(int(low * step), int(high * step))) / float(step);
	}

	BPoint Point(double low, double high) { return BPoint(Uniform(low, high), Uniform(low, high)); }

private:
	std::mt19937 fEngine;
};


int64
cross(reference::Fixed o, reference::Fixed a, reference::Fixed b)
{
	return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}


reference::Fixed
snapped(BPoint p)
{
	return {*reference::Snap(p.x), *reference::Snap(p.y)};
}


// How often each pixel of the canvas is covered by the given triangles.
std::vector<int>
coverage_count(Canvas& canvas, const std::vector<std::array<BPoint, 3>>& triangles)
{
	std::vector<int> count(size_t(canvas.Width()) * canvas.Height(), 0);
	bool reversed = false;
	for (const auto& t : triangles) {
		canvas.Clear();
		// The filler takes either orientation.
		if (reversed)
			canvas.View().FillTriangle(t[0], t[2], t[1]);
		else
			canvas.View().FillTriangle(t[0], t[1], t[2]);
		reversed = !reversed;
		for (int32 row = 0; row < canvas.Height(); row++) {
			for (int32 column = 0; column < canvas.Width(); column++)
				count[row * canvas.Width() + column] += canvas.Pixel(column, row) != 0;
		}
	}
	return count;
}


bool
same_fixed(reference::Fixed a, reference::Fixed b)
{
	return a.x == b.x && a.y == b.y;
}


// A polygon tiled by triangles, each given with A > 0 in fixed point: every
// pixel centre strictly inside the polygon is covered exactly once, and no
// pixel twice. An edge that no other triangle shares (in the opposite
// direction) lies on the polygon's outline.
void
expect_tiled(
	Canvas& canvas, const std::vector<std::array<BPoint, 3>>& triangles, const std::string& what)
{
	std::vector<std::array<reference::Fixed, 3>> fixed;
	for (const auto& t : triangles)
		fixed.push_back({snapped(t[0]), snapped(t[1]), snapped(t[2])});
	auto shared = [&](reference::Fixed from, reference::Fixed to) {
		for (const auto& t : fixed) {
			for (int k = 0; k < 3; k++) {
				if (same_fixed(t[k], to) && same_fixed(t[(k + 1) % 3], from))
					return true;
			}
		}
		return false;
	};

	const std::vector<int> count = coverage_count(canvas, triangles);
	int reported = 0;
	for (int32 row = 0; row < canvas.Height(); row++) {
		for (int32 column = 0; column < canvas.Width(); column++) {
			const reference::Fixed p{256 * column + 128, 256 * row + 128};
			bool interior = false;
			for (const auto& t : fixed) {
				// In the closed triangle, and off the outline.
				bool inside = true;
				for (int k = 0; k < 3; k++) {
					const int64 e = cross(t[k], t[(k + 1) % 3], p);
					if (e < 0 || (e == 0 && !shared(t[k], t[(k + 1) % 3])))
						inside = false;
				}
				interior = interior || inside;
			}
			const int n = count[row * canvas.Width() + column];
			if ((n > 1 || (interior && n != 1)) && reported++ < 5) {
				ADD_FAILURE() << what << ": pixel (" << column << ", " << row << ") covered " << n
							  << " times";
			}
		}
	}
}

} // namespace


TEST(PlatformFiller, CoversThePixelCentresInsideByTheTopLeftRule)
{
	Canvas canvas(8, 8);
	// A square split along its diagonal: the pixel centres on the shared
	// diagonal and on the square's top and left edges belong to the
	// triangles, those on its bottom and right edges do not.
	canvas.View().FillTriangle(BPoint(1.5, 1.5), BPoint(5.5, 1.5), BPoint(5.5, 5.5));
	canvas.View().FillTriangle(BPoint(1.5, 1.5), BPoint(5.5, 5.5), BPoint(1.5, 5.5));
	for (int32 row = 0; row < 8; row++) {
		for (int32 column = 0; column < 8; column++) {
			const bool inside = column >= 1 && column <= 4 && row >= 1 && row <= 4;
			EXPECT_EQ(canvas.Pixel(column, row), inside ? kWord : 0) << column << ", " << row;
		}
	}
}


TEST(PlatformFiller, WritesTheHighColourForSolidHighAndTheLowColourForSolidLow)
{
	Canvas canvas(4, 4);
	canvas.View().SetLowColor(rgb_color{1, 2, 3, 255});
	canvas.View().FillTriangle(BPoint(0, 0), BPoint(4, 0), BPoint(0, 4), B_SOLID_HIGH);
	EXPECT_EQ(canvas.Pixel(0, 0), kWord);
	canvas.View().FillTriangle(BPoint(0, 0), BPoint(4, 0), BPoint(0, 4), B_SOLID_LOW);
	EXPECT_EQ(canvas.Pixel(0, 0), 0x00010203u);
	EXPECT_EQ(canvas.Pixel(3, 3), 0u);
}


TEST(PlatformFiller, MatchesTheRuleOnRandomTriangles)
{
	Canvas canvas;
	Random random(20261222);
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();

	for (int round = 0; round < 600; round++) {
		// Anywhere over the bitmap and a little beyond it.
		expect_like_rule(
			canvas, random.Point(-10, 50), random.Point(-10, 50), random.Point(-10, 50));

		// Corners on a coarse grid: many pixel centres lie exactly on edges
		// and corners, so every tie of the rule is exercised. A grid of 1/512
		// puts corners halfway between two fixed-point values.
		const int steps[] = {2, 4, 512};
		const int step = steps[random.Integer(0, 2)];
		expect_like_rule(canvas, BPoint(random.OnGrid(-4, 44, step), random.OnGrid(-4, 36, step)),
			BPoint(random.OnGrid(-4, 44, step), random.OnGrid(-4, 36, step)),
			BPoint(random.OnGrid(-4, 44, step), random.OnGrid(-4, 36, step)));

		// Tiny ones, smaller than a pixel or a few pixels across.
		const BPoint base = random.Point(-1, 42);
		const double size = random.Integer(0, 1) == 0 ? 0.8 : 3;
		expect_like_rule(canvas, base + random.Point(-size, size), base + random.Point(-size, size),
			base + random.Point(-size, size));

		// Huge ones, up to the largest corners that are still filled, and a
		// little beyond them.
		const double far = random.Integer(0, 3) == 0 ? 4194304.5 : 4194304.0;
		expect_like_rule(
			canvas, random.Point(-far, far), random.Point(-far, far), random.Point(-10, 50));

		// Degenerate: three corners on one line, or two that coincide.
		const BPoint a = random.Point(-5, 45);
		const BPoint b = random.Point(-5, 45);
		const float t = random.Uniform(-2, 2);
		expect_like_rule(canvas, a, b, BPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
		expect_like_rule(canvas, a, b, a);

		// Off the bitmap on one side.
		const BPoint shift(random.Integer(0, 1) == 0 ? -60 : 60, random.Integer(-1, 1) * 50);
		expect_like_rule(canvas, random.Point(-5, 45) + shift, random.Point(-5, 45) + shift,
			random.Point(-5, 45) + shift);

		// One coordinate that is not a number, infinite or too large.
		BPoint bad[3] = {random.Point(-10, 50), random.Point(-10, 50), random.Point(-10, 50)};
		const float values[] = {nan, inf, -inf, 4194305.0f, -1e30f};
		const float value = values[random.Integer(0, 4)];
		BPoint& corner = bad[random.Integer(0, 2)];
		(random.Integer(0, 1) == 0 ? corner.x : corner.y) = value;
		expect_like_rule(canvas, bad[0], bad[1], bad[2]);

		if (HasFailure())
			break;
	}
}


TEST(PlatformFiller, MatchesTheRuleAndLeavesTheRestOnSmallTriangles)
{
	// Triangles a few pixels to a few dozen across, the saver's usual ones,
	// over a bitmap whose pixels all differ: a filler that tests a block of
	// pixels at once must leave the block's other pixels as they were.
	Canvas canvas(60, 80);
	Random random(1222);
	for (int round = 0; round < 3000; round++) {
		const double width = random.Uniform(0.5, 20);
		const double height = random.Uniform(0.5, random.Integer(0, 3) == 0 ? 72 : 20);
		// Partly off the bitmap at times, on every side.
		const BPoint base(random.Uniform(-8, 60 - width + 8), random.Uniform(-8, 80 - height + 8));
		BPoint corners[3];
		for (BPoint& corner : corners) {
			corner = base + BPoint(random.Uniform(0, width), random.Uniform(0, height));
			if (random.Integer(0, 3) == 0) {
				// On a pixel's edge or centre, where the ties are.
				corner.x = std::round(corner.x * 2) / 2;
				corner.y = std::round(corner.y * 2) / 2;
			}
		}
		canvas.Paint();
		canvas.View().FillTriangle(corners[0], corners[1], corners[2], B_SOLID_HIGH);
		const std::string differences
			= canvas.CompareWithRule(corners[0], corners[1], corners[2], true);
		ASSERT_TRUE(differences.empty())
			<< describe(corners[0], corners[1], corners[2]) << ":" << differences;
	}
}


TEST(PlatformFiller, FillsRowsOfEveryLengthAndNoWordBesideThem)
{
	// Rectangles of two triangles, one to 70 columns wide at every word
	// offset modulo 4, over a bitmap whose pixels all differ: the spans pass
	// through every size class of the span stores, and each of their ends.
	Canvas canvas(80, 6);
	for (int32 width = 1; width <= 70; width++) {
		for (int32 first = 0; first < 4; first++) {
			canvas.Paint();
			const float left = float(first);
			const float right = float(first + width);
			canvas.View().FillTriangle(BPoint(left, 1), BPoint(right, 1), BPoint(right, 4));
			canvas.View().FillTriangle(BPoint(left, 1), BPoint(right, 4), BPoint(left, 4));
			for (int32 row = 0; row < canvas.Height(); row++) {
				for (int32 column = 0; column < canvas.Width(); column++) {
					const bool inside
						= row >= 1 && row < 4 && column >= first && column < first + width;
					ASSERT_EQ(canvas.Pixel(column, row),
						inside ? kWord : Canvas::Background(row * canvas.Width() + column))
						<< "width " << width << " from " << first << ": " << column << ", " << row;
				}
			}
		}
	}
}


TEST(PlatformFiller, FillsEveryPixelOfABitmapInsideAHugeTriangle)
{
	Canvas canvas;
	canvas.View().FillTriangle(
		BPoint(-4194304, -4194304), BPoint(4194304, -4194304), BPoint(0, 4194304));
	for (int32 row = 0; row < canvas.Height(); row++) {
		for (int32 column = 0; column < canvas.Width(); column++)
			ASSERT_EQ(canvas.Pixel(column, row), kWord) << column << ", " << row;
	}
	canvas.Clear();
	// Just beyond the limit, nothing.
	canvas.View().FillTriangle(
		BPoint(-4194304.5, -4194304), BPoint(4194304, -4194304), BPoint(0, 4194304));
	EXPECT_EQ(canvas.Pixel(20, 20), 0u);
}


TEST(PlatformFiller, LeavesNoGapAndNoOverlapBetweenTrianglesThatShareAnEdge)
{
	Canvas canvas;
	Random random(7);
	int quads = 0;
	while (quads < 300) {
		// a and c form the diagonal, b lies on one side of it and d on the
		// other, so the two triangles meet only along a-c.
		const int step = random.Integer(0, 1) == 0 ? 2 : 256;
		auto point = [&](double low, double high) {
			return BPoint(random.OnGrid(low, high, step), random.OnGrid(low, high, step));
		};
		const BPoint a = point(-6, 46);
		const BPoint b = point(-6, 46);
		const BPoint c = point(-6, 46);
		const BPoint d = point(-6, 46);
		const int64 sideB = cross(snapped(a), snapped(c), snapped(b));
		const int64 sideD = cross(snapped(a), snapped(c), snapped(d));
		if (sideB == 0 || sideD == 0 || (sideB > 0) == (sideD > 0))
			continue;
		// Both with A > 0 in fixed point.
		std::vector<std::array<BPoint, 3>> pair;
		if (sideB < 0) {
			pair.push_back({c, a, b});
			pair.push_back({a, c, d});
		} else {
			pair.push_back({a, c, b});
			pair.push_back({c, a, d});
		}
		expect_tiled(canvas, pair, "quad " + describe(a, b, c) + " " + describe(d, d, d));
		if (HasFailure())
			break;
		quads++;
	}

	int fans = 0;
	while (fans < 150 && !HasFailure()) {
		const int step = random.Integer(0, 1) == 0 ? 2 : 256;
		const BPoint centre(random.OnGrid(0, 40, step), random.OnGrid(0, 32, step));
		const int n = random.Integer(3, 12);
		std::vector<double> angles;
		for (int k = 0; k < n; k++)
			angles.push_back(random.Uniform(0, 2 * std::numbers::pi));
		std::sort(angles.begin(), angles.end());
		std::vector<BPoint> rim;
		for (double angle : angles) {
			const double radius = random.Uniform(0.3, 25);
			rim.push_back(BPoint(std::round((centre.x + radius * std::cos(angle)) * step) / step,
				std::round((centre.y + radius * std::sin(angle)) * step) / step));
		}
		// Every triangle counter-clockwise and turning once around the
		// centre in all, or the fan is not a tiling.
		std::vector<std::array<BPoint, 3>> fan;
		double turn = 0;
		bool tiles = true;
		for (int k = 0; k < n; k++) {
			const BPoint p = rim[k];
			const BPoint q = rim[(k + 1) % n];
			if (cross(snapped(centre), snapped(p), snapped(q)) <= 0)
				tiles = false;
			turn += std::remainder(std::atan2(q.y - centre.y, q.x - centre.x)
					- std::atan2(p.y - centre.y, p.x - centre.x),
				2 * std::numbers::pi);
			fan.push_back({centre, p, q});
		}
		if (!tiles || std::fabs(turn - 2 * std::numbers::pi) > 1e-6)
			continue;
		expect_tiled(canvas, fan, "fan around " + describe(centre, centre, centre));
		fans++;
	}
}


TEST(PlatformFiller, DrawsAtTheViewsOriginClippedToTheView)
{
	Canvas canvas;
	BView* child = new BView(BRect(7, 5, 26, 19), "child", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
	canvas.View().AddChild(child);
	child->SetHighColor(kColor);
	const BPoint a(-3.3f, 2.6f);
	const BPoint b(30.2f, -1.7f);
	const BPoint c(12.9f, 25.1f);
	child->FillTriangle(a, b, c);

	const BPoint origin(7, 5);
	const auto triangle = reference::Prepare(a + origin, b + origin, c + origin);
	ASSERT_TRUE(triangle);
	int covered = 0;
	for (int32 row = 0; row < canvas.Height(); row++) {
		for (int32 column = 0; column < canvas.Width(); column++) {
			const bool inView = column >= 7 && column <= 26 && row >= 5 && row <= 19;
			const bool expected = inView && triangle->Covers(column, row);
			covered += expected;
			EXPECT_EQ(canvas.Pixel(column, row), expected ? kWord : 0) << column << ", " << row;
		}
	}
	EXPECT_GT(covered, 100);
}


TEST(PlatformFiller, ClipsToTheBitmapUnderALargerViewAndToAFractionalFrame)
{
	struct Case
	{
		const char* name;
		BRect frame;
		// The pixel columns and rows the view may write.
		int32 left, top, right, bottom;
		BPoint a, b, c;
	};
	// The canvas's own view is the bitmap's size: a second root view, or a
	// child of it, is the one drawing here. The triangles reach over the
	// edges under test and leave the pixels beyond them (the first of the
	// next row for the right edge) to the background.
	const Case cases[] = {
		{"a root view larger than its bitmap", BRect(0, 0, 80, 80), 0, 0, 40, 32, BPoint(20, -9),
			BPoint(90, -9), BPoint(90, 90)},
		{"a child at a fractional place", BRect(2.5f, 1.5f, 30, 20.5f), 3, 2, 30, 20,
			BPoint(-9, -9), BPoint(90, -9), BPoint(-9, 90)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Canvas canvas(41, 33);
		canvas.Paint();
		BView* view = new BView(c.frame, "drawing", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
		std::unique_ptr<BView> root;
		if (c.frame.right > 40) {
			canvas.Bitmap().RemoveChild(&canvas.View());
			root.reset(view);
			canvas.Bitmap().AddChild(view);
		} else
			canvas.View().AddChild(view);
		view->SetHighColor(kColor);
		view->FillTriangle(c.a, c.b, c.c);

		const BPoint origin(c.frame.left, c.frame.top);
		const auto triangle = reference::Prepare(c.a + origin, c.b + origin, c.c + origin);
		ASSERT_TRUE(triangle);
		for (int32 row = 0; row < canvas.Height(); row++) {
			for (int32 column = 0; column < canvas.Width(); column++) {
				const bool inside = column >= c.left && column <= c.right && row >= c.top
					&& row <= c.bottom && triangle->Covers(column, row);
				EXPECT_EQ(canvas.Pixel(column, row),
					inside ? kWord : Canvas::Background(row * canvas.Width() + column))
					<< column << ", " << row;
			}
		}
		if (root != nullptr) {
			canvas.Bitmap().RemoveChild(view);
			canvas.Bitmap().AddChild(&canvas.View());
		}
	}
}


TEST(PlatformFiller, DrawsNothingWithoutABitmap)
{
	BView view(BRect(0, 0, 9, 9), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	view.SetHighColor(kColor);
	view.FillTriangle(BPoint(0, 0), BPoint(9, 0), BPoint(0, 9));

	BBitmap empty(BRect(0, 0, -1, -1), B_RGB32, true);
	empty.AddChild(&view);
	view.FillTriangle(BPoint(0, 0), BPoint(9, 0), BPoint(0, 9));
	EXPECT_EQ(empty.Bits(), nullptr);
	empty.RemoveChild(&view);
}


TEST(PlatformFiller, MapsAViewOverTheWholeBitmapPointForPointWhateverTheBounds)
{
	// A view whose frame is the bitmap's bounds draws view point (i, j) into
	// column i, row j, also when the bounds do not start at (0, 0).
	BBitmap bitmap(BRect(10, 20, 19, 27), B_RGB32, true);
	BView view(bitmap.Bounds(), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	bitmap.AddChild(&view);
	view.SetHighColor(kColor);
	view.FillTriangle(BPoint(0, 0), BPoint(3.5, 0), BPoint(0, 3.5));
	const auto* bits = static_cast<const uint32*>(bitmap.Bits());
	EXPECT_EQ(bits[0], kWord);
	EXPECT_EQ(bits[2], kWord);
	EXPECT_EQ(bits[3], 0u);
	EXPECT_EQ(bits[2 * 10], kWord);
	EXPECT_EQ(bits[3 * 10], 0u);
	EXPECT_EQ(bits[8 * 10 - 1], 0u);
	bitmap.RemoveChild(&view);
}
