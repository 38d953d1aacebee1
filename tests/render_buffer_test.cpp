// RVBuffer: sizes, projection, dots, lines, wire frames, Clear and
// InvalideLambda.
#include <gtest/gtest.h>

#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "render/RVBuffer.h"
#include "tests/support/reference_line.h"

#include <BitmapPrivate.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>


using BPrivate::BitmapPrivate;


namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// As a pixel word this is 0x00FF8000. A test colour must not be black, because set_pixels() takes
// a word of 0 for a pixel that was not drawn.
constexpr rgb_color kOrange = {255, 128, 0, 255};
const float kNaN = std::numeric_limits<float>::quiet_NaN();


// No range test: the caller keeps column and row within the bitmap.
uint32
pixel_at(RVBuffer& buffer, int column, int row)
{
	// The step from row to row comes from BytesPerRow(), not from buffer.width, which is one less
	// than the bitmap's columns for a buffer made without a scale.
	return static_cast<uint32*>(buffer.Bits())[row * (buffer.BytesPerRow() / 4) + column];
}


// Every pixel of the bitmap that is not 0.
PixelSet
set_pixels(RVBuffer& buffer)
{
	PixelSet set;
	// Walks the bitmap's real size rather than the buffer's width and height, so a pixel written
	// in the column or row that a scale-less buffer does not count is found too.
	for (int row = 0; row < BitmapPrivate::PixelHeight(buffer); row++) {
		for (int column = 0; column < BitmapPrivate::PixelWidth(buffer); column++) {
			if (pixel_at(buffer, column, row) != 0)
				set.insert({column, row});
		}
	}
	return set;
}


RVTriangle
make_triangle(RVVertex a, RVVertex b, RVVertex c, rgb_color color = kOrange)
{
	return RVTriangle(a, b, c, color);
}


// The line's pixels in plotting order, before clipping.
std::vector<Pixel>
walked_line(int64 x0, int64 y0, int64 x1, int64 y1)
{
	// The walk runs in 64 bits but the plots are kept as int, so it suits only lines whose pixels
	// fit an int and are few enough to store. The start pixel comes twice, unless the line is a
	// single point.
	std::vector<Pixel> plots;
	reference::WalkLine(x0, y0, x1, y1, [&](int64 x, int64 y) {
		plots.push_back({int(x), int(y)});
	});
	return plots;
}


PixelSet
clipped_line(const std::vector<Pixel>& plots, int width, int height)
{
	// A set drops the start pixel's second plot and the order, leaving what set_pixels() can be
	// compared with.
	PixelSet set;
	for (const Pixel& p : plots) {
		if (p.first >= 0 && p.first < width && p.second >= 0 && p.second < height)
			set.insert(p);
	}
	return set;
}

} // namespace


TEST(RenderBuffer, TakesItsSizeFromTheBounds)
{
	// Bounds include both ends, so 0 to 639 is 640 columns.
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	EXPECT_EQ(buffer.width, 640);
	EXPECT_EQ(buffer.height, 480);
	EXPECT_EQ(buffer.scale, 240.0f);
	EXPECT_EQ(buffer.drawingView, nullptr);
	EXPECT_EQ(buffer.pixels, buffer.Bits());
	EXPECT_EQ(buffer.BytesPerRow(), 4 * 640);

	// Without a scale: scale 1, and one column and one row fewer to draw.
	RVBuffer plain(BRect(0, 0, 639, 479));
	EXPECT_EQ(plain.width, 639);
	EXPECT_EQ(plain.height, 479);
	EXPECT_EQ(plain.scale, 1.0f);
	EXPECT_EQ(BitmapPrivate::PixelWidth(plain), 640);
	EXPECT_EQ(BitmapPrivate::PixelHeight(plain), 480);
	EXPECT_EQ(plain.drawingView, nullptr);

	// The extent is truncated before the one is added: 10.9 - 0.5 = 10.4 gives 10 + 1 = 11
	// columns, and 3.7 gives 3 + 1 = 4 rows.
	RVBuffer fractional(BRect(0.5f, 0, 10.9f, 3.7f), 2);
	EXPECT_EQ(fractional.width, 11);
	EXPECT_EQ(fractional.height, 4);

	// 30000.998046875 + 0.0015 is 30000.9995...: in float it would round up
	// to 30001 and give a column too many.
	RVBuffer wide(BRect(-0.0015f, -0.0015f, 30000.998046875f, 0.998046875f), 1);
	EXPECT_EQ(wide.width, 30001);
	EXPECT_EQ(wide.height, 1);
	EXPECT_EQ(BitmapPrivate::PixelWidth(wide), 30001);
	// The same extent without a scale: truncated to 30000, with no one added.
	RVBuffer widePlain(BRect(-0.0015f, 0, 30000.998046875f, 0));
	EXPECT_EQ(widePlain.width, 30000);
}


TEST(RenderBuffer, ProjectsModelPointsOntoTruncatedPixelPositions)
{
	struct Case
	{
		RVVertex point;
		bool drawn;
		int column;
		int row;
	};
	// At this size and scale the column is 320 + 240x and the row 240 + 240y, and z has no part in
	// it, not even as NaN. So 0.999 gives 559.76 and 479.76, pixel (559, 479); (1, 1) gives row
	// 480, one past the last; x = -1.34 gives -1.6, which truncates to -1 and is dropped.
	const Case cases[] = {
		{RVVertex(0, 0, 0), true, 320, 240},
		{RVVertex(0, 0, -1000), true, 320, 240},
		{RVVertex(0, 0, kNaN), true, 320, 240},
		{RVVertex(-1, -1, 0), true, 80, 0},
		{RVVertex(1, 1, 0), false, 0, 0},
		// -0.016 before truncation: column 0.
		{RVVertex(-1.3334f, 0, 0), true, 0, 240},
		{RVVertex(0, -1.0004f, 0), true, 320, 0},
		{RVVertex(-1.34f, 0, 0), false, 0, 0},
		{RVVertex(0.999f, 0.999f, 0), true, 559, 479},
		{RVVertex(kNaN, 0, 0), false, 0, 0},
		{RVVertex(0, std::numeric_limits<float>::infinity(), 0), false, 0, 0},
		{RVVertex(1e10f, 0, 0), false, 0, 0},
		{RVVertex(-1e10f, -1e10f, 0), false, 0, 0},
	};
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
		buffer.Clear();
		// All three corners are the same point, so DrawDot can leave one pixel at most and the
		// expected set has one entry or none.
		RVTriangle triangle = make_triangle(c.point, c.point, c.point);
		buffer.DrawDot(triangle);
		const PixelSet expected = c.drawn ? PixelSet{{c.column, c.row}} : PixelSet{};
		EXPECT_EQ(set_pixels(buffer), expected);
	}

	// An odd size: its centre is the whole half, width div 2 and height
	// div 2, not a pixel and a half.
	RVBuffer odd(BRect(0, 0, 100, 10), 1);
	// 101 x 11 pixels have the centre (50, 5), so the point lies at (50.5, 5.5) and truncates to
	// (50, 5). A centre of (50.5, 5.5) would have put it at (51, 6).
	RVTriangle triangle
		= make_triangle(RVVertex(0.5f, 0.5f, 0), RVVertex(0.5f, 0.5f, 0), RVVertex(0.5f, 0.5f, 0));
	odd.DrawDot(triangle);
	EXPECT_EQ(set_pixels(odd), (PixelSet{{50, 5}}));
}


TEST(RenderBuffer, WritesColoursAsPixelWordsWithoutAlpha)
{
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	// Three separate corners this time, one dot each: the last is at 320 + 120 = 440 and 240 + 60
	// = 300. The colour's alpha of 255 must not show up in the top byte.
	RVTriangle triangle
		= make_triangle(RVVertex(0, 0, 0), RVVertex(-1, -1, 0), RVVertex(0.5f, 0.25f, 0));
	buffer.DrawDot(triangle);
	EXPECT_EQ(pixel_at(buffer, 320, 240), 0x00FF8000u);
	EXPECT_EQ(pixel_at(buffer, 80, 0), 0x00FF8000u);
	EXPECT_EQ(pixel_at(buffer, 440, 300), 0x00FF8000u);
	EXPECT_EQ(set_pixels(buffer).size(), 3u);
}


TEST(RenderBuffer, KeepsOnlyPositiveScales)
{
	RVBuffer buffer(BRect(0, 0, 639, 479), 240);
	// A refused value leaves the scale as it was. NaN is in the list because it compares false
	// with everything: a test for "zero or less" would let it through.
	for (float s : {0.0f, -0.0f, -2.0f, kNaN, -std::numeric_limits<float>::infinity()}) {
		buffer.SetScale(s);
		EXPECT_EQ(buffer.scale, 240.0f) << s;
	}
	buffer.SetScale(0.5f);
	EXPECT_EQ(buffer.scale, 0.5f);
}


TEST(RenderBuffer, DrawsAPointAsAnOffsetFromTheCentreWhateverTheScale)
{
	for (float scale : {240.0f, 1.0f, 7.5f}) {
		RVBuffer buffer(BRect(0, 0, 639, 479), scale);
		// The offsets count in pixels: 320 + 10 and 240 - 5, with no scale applied, unlike the
		// corners of a triangle.
		buffer.DrawDot(10, -5, 7, kOrange);
		EXPECT_EQ(set_pixels(buffer), (PixelSet{{330, 235}})) << scale;
		buffer.Clear();
		// Four dots that must leave nothing: -321.5 ends at -1.5 and truncates to column -1, NaN
		// and 1e20 have no pixel position, and 320 gives column 640, one past the last.
		buffer.DrawDot(-321.5f, 0, 0, kOrange);
		buffer.DrawDot(kNaN, 0, 0, kOrange);
		buffer.DrawDot(0, 1e20f, 0, kOrange);
		buffer.DrawDot(320, 0, 0, kOrange);
		EXPECT_TRUE(set_pixels(buffer).empty());
	}
}


TEST(RenderBuffer, DrawsLinesUpToButNotIncludingTheEndPoint)
{
	struct Case
	{
		int x0, y0, x1, y1;
		std::vector<Pixel> pixels;
	};
	// The end point is left out, yet a line of one point still draws that point. A tie stays on
	// the lower row: from (0, 0) to (4, 2), column 1 is at row 0.5 and is drawn on row 0. The last
	// case starts outside the bitmap and keeps only its columns 0 and 1.
	const Case cases[] = {
		{0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
		{0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
		{0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
		{0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}}},
		{3, 4, 0, 4, {{3, 4}, {2, 4}, {1, 4}}},
		{2, 2, 2, 2, {{2, 2}}},
		{-2, 0, 2, 0, {{0, 0}, {1, 0}}},
	};
	RVBuffer buffer(BRect(0, 0, 9, 9), 1);
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message()
			<< "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")");
		buffer.Clear();
		buffer.Line(c.x0, c.y0, c.x1, c.y1, kOrange);
		EXPECT_EQ(set_pixels(buffer), PixelSet(c.pixels.begin(), c.pixels.end()));
		// The walk that the long-line test compares with plots the same
		// pixels in this order (after the start pixel, which it plots twice).
		std::vector<Pixel> walked = walked_line(c.x0, c.y0, c.x1, c.y1);
		if (walked.size() > 1)
			walked.erase(walked.begin());
		// No case goes past column or row 9, so cutting off the negative side is clipping enough.
		// These are vectors, so the order of the plots is compared as well.
		std::vector<Pixel> inside;
		for (const Pixel& p : walked) {
			if (p.first >= 0 && p.second >= 0)
				inside.push_back(p);
		}
		EXPECT_EQ(inside, c.pixels);
	}
}


TEST(RenderBuffer, DrawsLongAndOffScreenLinesLikeTheFullWalkClipped)
{
	RVBuffer buffer(BRect(0, 0, 47, 35), 1);
	// A fixed seed, so that a failing line comes back on the next run.
	std::mt19937 random(31337);
	std::uniform_int_distribution<int> near(-60, 110);
	std::uniform_int_distribution<int> far(-6000, 6000);
	for (int round = 0; round < 3000; round++) {
		// Every third round takes ends up to 6000 pixels away; the others stay around the 48 x 36
		// bitmap, where many lines cross its edges.
		std::uniform_int_distribution<int>& range = round % 3 == 0 ? far : near;
		const int x0 = range(random);
		const int y0 = range(random);
		// Every fifth round moves x by at most 2 either way, which gives upright or nearly upright
		// lines.
		const int x1 = round % 5 == 0 ? x0 + near(random) % 3 : range(random);
		const int y1 = range(random);
		buffer.Clear();
		buffer.Line(x0, y0, x1, y1, kOrange);
		ASSERT_EQ(set_pixels(buffer), clipped_line(walked_line(x0, y0, x1, y1), 48, 36))
			<< "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
	}
}


TEST(RenderBuffer, EndsLinesAcrossTheWhole32BitRangeAndDrawsOnlyInside)
{
	RVBuffer buffer(BRect(0, 0, 9, 9), 1);
	testing::internal::CaptureStdout();
	// Across the buffer from one end of the range to the other: the exact
	// line, clipped.
	buffer.Line(INT_MIN, 5, INT_MAX, 5, kOrange);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
	PixelSet row;
	for (int column = 0; column < 10; column++)
		row.insert({column, 5});
	EXPECT_EQ(set_pixels(buffer), row);

	buffer.Clear();
	buffer.Line(INT_MAX, INT_MAX, INT_MIN, INT_MIN, kOrange);
	buffer.Line(INT_MIN, INT_MAX, INT_MAX, INT_MIN + 7, kOrange);
	buffer.Line(3, INT_MIN, 3, INT_MAX, kOrange);
	// Only the presence of these pixels is tested: the second line may cross the bitmap as well,
	// and what it adds is ignored.
	PixelSet expected;
	for (int k = 0; k < 10; k++) {
		expected.insert({k, k});
		expected.insert({3, k});
	}
	for (const Pixel& p : set_pixels(buffer))
		expected.erase(p);
	EXPECT_TRUE(expected.empty()) << expected.size() << " pixels of the diagonal and column 3";
}


TEST(RenderBuffer, ReportsAnAbsoluteDifferenceThatDoesNotFitAndDrawsOn)
{
	RVBuffer buffer(BRect(0, 0, 9, 9), 1);
	testing::internal::CaptureStdout();
	// x difference -2^31, rows driving in 32 bits.
	buffer.Line(0, 2, INT_MIN, 3, kOrange);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "jongen daar klop gene klood van abs\n");
	EXPECT_EQ(pixel_at(buffer, 0, 2), 0x00FF8000u);

	// Where columns drive (a y difference of -2^31 is no longer than an x
	// difference of 0 in 32 bits), the check is not made.
	testing::internal::CaptureStdout();
	buffer.Line(0, 0, 5, 2, kOrange);
	buffer.Line(INT_MAX, 0, INT_MIN, 0, kOrange);
	buffer.Line(5, 0, 5, INT_MIN, kOrange);
	buffer.Line(0, 0, INT_MIN, INT_MIN, kOrange);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}


TEST(RenderBuffer, WiresATriangleAsThreeLinesWithoutTheLastCorner)
{
	RVBuffer buffer(BRect(0, 0, 100, 100), 50);
	RVTriangle triangle
		= make_triangle(RVVertex(-0.5f, -0.5f, 0), RVVertex(0.5f, -0.5f, 0), RVVertex(0, 0.5f, 0));
	buffer.DrawWire(triangle);

	// Scale 50 round the centre (50, 50) puts the corners at (25, 25), (75, 25) and (50, 75). The
	// third edge runs from the first corner to the last, not back, so (50, 75) is the end of two
	// edges and the start of none and stays black, while (75, 25) is drawn as the start of the
	// second edge.
	PixelSet expected = clipped_line(walked_line(25, 25, 75, 25), 101, 101);
	expected.merge(clipped_line(walked_line(75, 25, 50, 75), 101, 101));
	expected.merge(clipped_line(walked_line(25, 25, 50, 75), 101, 101));
	EXPECT_EQ(set_pixels(buffer), expected);
	EXPECT_EQ(pixel_at(buffer, 50, 75), 0u);
	EXPECT_EQ(pixel_at(buffer, 25, 25), 0x00FF8000u);
	EXPECT_EQ(pixel_at(buffer, 75, 25), 0x00FF8000u);
	EXPECT_EQ(pixel_at(buffer, 74, 25), 0x00FF8000u);
}


TEST(RenderBuffer, WiresOnlyTheEdgesWhoseCornersHaveAPixelPosition)
{
	RVBuffer buffer(BRect(0, 0, 100, 100), 50);
	RVTriangle triangle = make_triangle(
		RVVertex(-0.5f, -0.5f, 0), RVVertex(0.5f, -0.5f, 0), RVVertex(kNaN, 0.5f, 0));
	// The third corner belongs to two of the edges, so only the one between the first two is left.
	buffer.DrawWire(triangle);
	EXPECT_EQ(set_pixels(buffer), clipped_line(walked_line(25, 25, 75, 25), 101, 101));

	buffer.Clear();
	// Finite, but 1e9 x 50 is far beyond a 32-bit position, so it must count as no position, just
	// like NaN.
	triangle.vertex[2] = RVVertex(0, 1e9f, 0);
	buffer.DrawWire(triangle);
	EXPECT_EQ(set_pixels(buffer), clipped_line(walked_line(25, 25, 75, 25), 101, 101));
}


TEST(RenderBuffer, DrawGourandDrawsNothing)
{
	RVBuffer buffer(BRect(0, 0, 9, 9), 1);
	RVTriangle triangle = make_triangle(RVVertex(0, 0, 0), RVVertex(4, 0, 0), RVVertex(0, 4, 0));
	buffer.DrawGourand(triangle);
	EXPECT_TRUE(set_pixels(buffer).empty());
	EXPECT_EQ(buffer.drawingView, nullptr);
}


TEST(RenderBuffer, ClearsTheFirstWidthTimesHeightWords)
{
	RVBuffer buffer(BRect(0, 0, 9, 9), 1);
	std::memset(buffer.Bits(), 0xff, buffer.BitsLength());
	buffer.Clear();
	EXPECT_TRUE(set_pixels(buffer).empty());

	// 9 x 9 words of a 10 x 10 bitmap: the tail stays.
	RVBuffer plain(BRect(0, 0, 9, 9));
	std::memset(plain.Bits(), 0xff, plain.BitsLength());
	plain.Clear();
	// The 81 words are consecutive and do not follow the 9 columns: with 10 words a row they are
	// rows 0 to 7 in full and the first word of row 8.
	const auto* words = static_cast<const uint32*>(plain.Bits());
	for (int i = 0; i < 100; i++)
		ASSERT_EQ(words[i], i < 81 ? 0u : 0xffffffffu) << i;
}


// A flat triangle, then ClearDrawn: the bitmap is black again, also where
// the fill reached the first or last pixel within a corner's row or column
// or went beyond the bitmap; any other drawing, and the first call, clear
// the whole of Clear's words.
TEST(RenderBuffer, ClearDrawnLeavesWhatClearLeaves)
{
	// In pixels; each has an edge along its leftmost column, top row, bottom
	// row or rightmost column, or reaches out of the bitmap.
	const BPoint corners[][3]
		= {{{10.3f, 10.2f}, {10.3f, 28.8f}, {30.7f, 20}}, {{40.2f, 5.1f}, {60.9f, 5.1f}, {50, 20}},
			{{40.3f, 90.9f}, {60.6f, 90.9f}, {50, 75}}, {{80.8f, 30.2f}, {80.8f, 50.7f}, {65, 40}},
			{{95, 95}, {130, 97}, {97, 140}}, {{-20, 40}, {3, -10}, {2, 55}}};
	// Scale 50 on 101 x 101 pixels: pixel p is model (p - 50) / 50.
	RVBuffer buffer(BRect(0, 0, 100, 100), 50);
	std::memset(buffer.Bits(), 0xff, buffer.BitsLength());
	buffer.ClearDrawn();
	EXPECT_TRUE(set_pixels(buffer).empty());
	for (const auto& triangle : corners) {
		// The corners keep their fractions: 10.3 becomes -0.794 and is projected back to 10.3, so
		// the edges run inside a pixel and not along its border.
		RVVertex model[3];
		for (int k = 0; k < 3; k++)
			model[k] = RVVertex((triangle[k].x - 50) / 50, (triangle[k].y - 50) / 50, 0);
		RVTriangle face = make_triangle(model[0], model[1], model[2]);
		face.normal = RVVertex(0, 0, -1);
		buffer.DrawFlat(face);
		// Each test that fills calls MakeReady() after the last DrawFlat() and before it looks at
		// the pixels.
		buffer.MakeReady();
		// Without this, a fill that drew nothing would let the check after ClearDrawn() pass.
		ASSERT_FALSE(set_pixels(buffer).empty()) << triangle[0].x;
		buffer.ClearDrawn();
		EXPECT_TRUE(set_pixels(buffer).empty()) << triangle[0].x;
	}

	// Corners far out or NaN, with one triangle inside the bitmap.
	for (const RVVertex& far : {RVVertex(-1e30f, 1e30f, 0), RVVertex(kNaN, 0, 0)}) {
		// The unusable corner comes first and a good triangle follows before the one ClearDrawn(),
		// so whatever is remembered of the first must not keep the second from being cleared.
		RVTriangle face = make_triangle(far, RVVertex(0, 0, 0), RVVertex(0.2f, 0.1f, 0));
		face.normal = RVVertex(0, 0, -1);
		buffer.DrawFlat(face);
		face.vertex[0] = RVVertex(0.1f, 0.3f, 0);
		buffer.DrawFlat(face);
		buffer.MakeReady();
		ASSERT_FALSE(set_pixels(buffer).empty());
		buffer.ClearDrawn();
		EXPECT_TRUE(set_pixels(buffer).empty()) << far.x;
	}

	// What else wrote is cleared when a dot or a line was drawn.
	for (int other = 0; other < 2; other++) {
		// memset() goes past the buffer's own methods. The dot or line touches only a few pixels,
		// so clearing just those would leave the rest at 0xff.
		std::memset(buffer.Bits(), 0xff, buffer.BitsLength());
		if (other == 0)
			buffer.DrawDot(0, 0, 0, kOrange);
		else
			buffer.Line(3, 3, 9, 4, kOrange);
		buffer.ClearDrawn();
		EXPECT_TRUE(set_pixels(buffer).empty()) << other;
	}

	// Rows more than width words apart: Clear's first 9 x 9 words.
	RVBuffer plain(BRect(0, 0, 9, 9));
	plain.Clear();
	std::memset(plain.Bits(), 0xff, plain.BitsLength());
	// The triangle covers only part of the bitmap, yet all 81 words must be 0 afterwards and the
	// 19 behind them untouched.
	RVTriangle triangle = make_triangle(RVVertex(1, 1, 0), RVVertex(5, 1, 0), RVVertex(1, 5, 0));
	plain.DrawFlat(triangle);
	plain.MakeReady();
	plain.ClearDrawn();
	const auto* words = static_cast<const uint32*>(plain.Bits());
	for (int i = 0; i < 100; i++)
		ASSERT_EQ(words[i], i < 81 ? 0u : 0xffffffffu) << i;
}


TEST(RenderBuffer, ClearWritesNothingWithoutWidthOrHeight)
{
	// One column drawn fewer than the bitmap's one column.
	RVBuffer noColumns(BRect(0, 0, 0.5f, 9));
	RVBuffer noRows(BRect(0, 0, 9, 0));
	for (RVBuffer* buffer : {&noColumns, &noRows}) {
		// The bitmaps do exist; it is only the count of words to clear that is 0, through the
		// width of one buffer and the height of the other.
		ASSERT_NE(buffer->Bits(), nullptr);
		EXPECT_EQ(buffer->width * buffer->height, 0);
		std::memset(buffer->Bits(), 0xff, buffer->BitsLength());
		buffer->Clear();
		const auto* bytes = static_cast<const unsigned char*>(buffer->Bits());
		for (int i = 0; i < buffer->BitsLength(); i++)
			ASSERT_EQ(bytes[i], 0xff) << i;
	}
}


TEST(RenderBuffer, WritesNothingWhenThePlatformMadeNoBitmap)
{
	// A negative size, one far too large and one that is NaN. Each drawing call must then return
	// without using the null pixels.
	for (const BRect& bounds :
		{BRect(0, 0, -5, -5), BRect(0, 0, 1e10f, 1e10f), BRect(0, 0, kNaN, 10)}) {
		RVBuffer buffer(bounds, 1);
		EXPECT_EQ(buffer.Bits(), nullptr);
		EXPECT_EQ(buffer.pixels, nullptr);
		buffer.Clear();
		buffer.DrawDot(0, 0, 0, kOrange);
		RVTriangle triangle
			= make_triangle(RVVertex(0, 0, 0), RVVertex(4, 0, 0), RVVertex(0, 4, 0));
		buffer.DrawDot(triangle);
		buffer.DrawWire(triangle);
		buffer.Line(-3, -3, 3, 3, kOrange);
		buffer.DrawFlat(triangle);
		buffer.MakeReady();
		EXPECT_EQ(buffer.drawingView, nullptr);
		// Nothing may stay locked after DrawFlat() and MakeReady() either.
		EXPECT_EQ(BitmapPrivate::LockCount(buffer), 0);
	}
}


TEST(RenderBuffer, InvalideLambdaGivesTheFirstCoefficientOutOfRangeStrictOnesFirst)
{
	// The lower limit itself; nextafter() gives the floats directly beside it, to show on which
	// side each case falls.
	const float epsilon = 1e-15f;
	struct Case
	{
		float l1, l2, l3;
		int result;
	};
	// A coefficient is in range strictly between epsilon and 1. One below epsilon or above 1 goes
	// before one that equals a limit, wherever they stand: (1, 0.5, 2) gives 3 although the first
	// is already on its limit, and (1, 0.5, 0.5) gives 1. NaN never counts as out of range, and -1
	// means that none is.
	const Case cases[] = {
		{0.2f, 0.3f, 0.5f, -1},
		{0, 0.5f, 0.5f, 1},
		{0.5f, 0.5f, 1, 3},
		{1, 0.5f, 2, 3},
		{1, 0.5f, 0.5f, 1},
		{kNaN, 0.5f, 0.5f, -1},
		{0.5f, -0.1f, 0.5f, 2},
		{epsilon, 0.5f, 0.5f, 1},
		{std::nextafter(epsilon, 1.0f), 0.5f, std::nextafter(1.0f, 0.0f), -1},
		{epsilon, 0.5f, std::nextafter(epsilon, 0.0f), 3},
		{0.5f, 1, kNaN, 2},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(InvalideLambda(c.l1, c.l2, c.l3), c.result)
			<< c.l1 << ", " << c.l2 << ", " << c.l3;
	}
}
