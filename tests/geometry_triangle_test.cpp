// RVTriangle: the normal's orientation and zero case, corner queries, Move
// and copying.
#include <gtest/gtest.h>

#include "geometry/RVTriangle.h"
#include "tests/support/exact_values.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using test::Bits;
using test::ExpectVertex;


const rgb_color kWhite = {255, 255, 255, 255};


} // namespace


TEST(GeometryTriangle, NormalIsTheNormalisedReversedCrossProduct)
{
	struct Case
	{
		RVVertex c0, c1, c2, normal;
	};
	// The normal is (c2 - c0) x (c1 - c0) divided by its length. In the third case (0, 0, 3) x (2,
	// 0, 0) = (0, 6, 0), which gives (0, 1, 0). Coinciding or collinear corners give length 0, and
	// the normal must then be zero rather than NaN.
	const Case cases[] = {
		{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
		{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
		{{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {0, 1, 0}},
		{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
		{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0}},
		{{0, 0, 0}, {0, 3, 0}, {4, 0, 0}, {0, 0, 1}},
	};
	for (const Case& c : cases) {
		const RVTriangle triangle(c.c0, c.c1, c.c2, kWhite);
		ExpectVertex(triangle.normal, c.normal.x, c.normal.y, c.normal.z);
		ExpectVertex(triangle.vertex[0], c.c0.x, c.c0.y, c.c0.z);
		ExpectVertex(triangle.vertex[1], c.c1.x, c.c1.y, c.c1.z);
		ExpectVertex(triangle.vertex[2], c.c2.x, c.c2.y, c.c2.z);
	}
}


TEST(GeometryTriangle, ConstructorCopiesTheColourAndZeroesSpare)
{
	const rgb_color colour = {1, 2, 3, 4};
	const RVTriangle triangle(RVVertex(), RVVertex(1, 0, 0), RVVertex(0, 1, 0), colour);
	EXPECT_EQ(triangle.color, colour);
	EXPECT_EQ(Bits(triangle.spare), 0u);

	RVTriangle copy(RVVertex(), RVVertex(), RVVertex(), kWhite);
	RVTriangle source = triangle;
	// A value the constructor never sets, so finding it in the copy shows that assignment carries
	// spare over.
	source.spare = 42.5f;
	copy = source;
	EXPECT_EQ(copy.spare, 42.5f);
	EXPECT_EQ(copy.color, colour);
	ExpectVertex(copy.normal, 0, 0, -1);
	ExpectVertex(copy.vertex[2], 0, 1, 0);
}


TEST(GeometryTriangle, IsPointComparesCornersOnly)
{
	const RVTriangle triangle(RVVertex(0, 0, 0), RVVertex(1, 0, 0), RVVertex(0, 1, 0), kWhite);
	EXPECT_TRUE(triangle.IsPoint(RVVertex(0, 0, 0)));
	EXPECT_TRUE(triangle.IsPoint(RVVertex(-0.0f, 0, 0)));
	EXPECT_TRUE(triangle.IsPoint(RVVertex(1, 0, 0)));
	EXPECT_TRUE(triangle.IsPoint(RVVertex(0, 1, 0)));
	// (0, 0, -1) is the normal, not a corner.
	EXPECT_FALSE(triangle.IsPoint(RVVertex(0, 0, -1)));
	// Takes x from one corner and y from another: all three coordinates must match the same
	// corner.
	EXPECT_FALSE(triangle.IsPoint(RVVertex(1, 1, 0)));
}


TEST(GeometryTriangle, MinParAndMaxParTakeTheLaterCornerOnTies)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case
	{
		float y0, y1, y2, min, max;
	};
	// Only y counts; x and z hold other values that would show up if they were used. The results
	// fit a rule where the earlier value stays only if it is strictly smaller (or larger), so a
	// tie or a NaN passes the choice to the later corner. With nan, 3, 4 the NaN drops out at
	// once; with 3, 4, nan it comes last and wins.
	const Case cases[] = {
		{2, -1, 5, -1, 5},
		{5, 2, -1, -1, 5},
		{-1, 5, 2, -1, 5},
		{0.0f, -0.0f, 1, -0.0f, 1},
		{-0.0f, 0.0f, -1, -1, 0.0f},
		{1, 0.0f, -0.0f, -0.0f, 1},
		{nan, 3, 4, 3, 4},
		{3, 4, nan, nan, nan},
	};
	for (const Case& c : cases) {
		const RVTriangle triangle(
			RVVertex(7, c.y0, -2), RVVertex(-9, c.y1, 4), RVVertex(0.5f, c.y2, 1), kWhite);
		// Bits are compared because == would take -0 for 0 and would fail on an expected NaN.
		EXPECT_EQ(Bits(triangle.MinPar()), Bits(c.min)) << c.y0 << " " << c.y1 << " " << c.y2;
		EXPECT_EQ(Bits(triangle.MaxPar()), Bits(c.max)) << c.y0 << " " << c.y1 << " " << c.y2;
	}
}


// Shifting all corners alike leaves the edges, and so the normal, unchanged. Adding the offset to
// the normal too would turn (0, 0, -1) into (1, 2, 2).
TEST(GeometryTriangle, MoveShiftsTheCornersNotTheNormal)
{
	RVTriangle triangle(RVVertex(0, 0, 0), RVVertex(1, 0, 0), RVVertex(0, 1, 0), kWhite);
	triangle.Move(RVVertex(1, 2, 3));
	ExpectVertex(triangle.vertex[0], 1, 2, 3);
	ExpectVertex(triangle.vertex[1], 2, 2, 3);
	ExpectVertex(triangle.vertex[2], 1, 3, 3);
	ExpectVertex(triangle.normal, 0, 0, -1);
}
