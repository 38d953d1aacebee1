// The face mesh: the height function's worked values, the grid of Create and
// Set, and that Set gives exactly what evaluating every corner would.
#include <gtest/gtest.h>

#include "surface/RVParser.h"
#include "tests/support/exact_values.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using test::Bits;
using test::Digits;


const rgb_color kWhite = {255, 255, 255, 255};


// Compares whole records byte by byte, `spare` included. Unlike a comparison of floats, this tells
// 0 from -0 and accepts a NaN that has the same bits.
bool
same_record(const RVTriangle& left, const RVTriangle& right)
{
	return std::memcmp(&left, &right, sizeof(RVTriangle)) == 0;
}


// The mesh as its definition reads: every corner of every triangle evaluated
// on its own with Function.
std::vector<RVTriangle>
literal_mesh(int n, float amplitude)
{
	const float step = (float)(0.2 / n);
	auto grid = [&](int i) { return (float)((double)step * i - 1); };
	auto point = [&](int i, int j) {
		return RVVertex(grid(i), grid(j), Function(grid(i), grid(j), amplitude));
	};
	std::vector<RVTriangle> mesh;
	// r counts cells along x and d along y. Two triangles for each of the 10n x 10n cells make 200
	// n^2, and cell (r, d) starts at index 2 * (10n * r + d).
	for (int r = 0; r < 10 * n; r++) {
		for (int d = 0; d < 10 * n; d++) {
			// The pair splits the cell along the diagonal from (r + 1, d) to (r, d + 1), whose two
			// ends occur in both triangles.
			mesh.emplace_back(point(r, d), point(r + 1, d), point(r, d + 1), kWhite);
			mesh.emplace_back(point(r + 1, d), point(r + 1, d + 1), point(r, d + 1), kWhite);
		}
	}
	return mesh;
}


// Grid line i of a mesh of detail n, read back from the triangles.
float
grid_x(const Vozo& surface, int n, int i)
{
	if (i < 10 * n)
		return surface.triangles[2 * 10 * n * i].vertex[0].x;
	return surface.triangles[2 * 10 * n * (i - 1)].vertex[1].x;
}


float
grid_y(const Vozo& surface, int n, int j)
{
	if (j < 10 * n)
		return surface.triangles[2 * j].vertex[0].y;
	return surface.triangles[2 * (j - 1)].vertex[2].y;
}

} // namespace


TEST(SurfaceMesh, FunctionGivesTheFaceHeights)
{
	struct Case
	{
		float x, y, amplitude;
		const char* digits;
	};
	// The rows at x = -0.2 and 0.2 agree, while those at y = -0.25 and 0.25 differ: swapping two
	// coordinates would show. The last row is the first scaled by 0.05.
	const Case cases[] = {
		{0, 0, 1, "0.9396116"},
		{0, -0.25f, 1, "0.6387995"},
		{0, 0.25f, 1, "0.6288131"},
		{-0.2f, -0.25f, 1, "0.4541499"},
		{0.2f, -0.25f, 1, "0.4541499"},
		{0, 0.2f, 1, "0.6560631"},
		{0, 0.5f, 1, "0.6997584"},
		{1, 1, 1, "0.01985747"},
		{-1, -1, 1, "0.05397820"},
		{0, 0, 0.05f, "0.04698058"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Digits(Function(c.x, c.y, c.amplitude)), c.digits)
			<< "h(" << c.x << ", " << c.y << ", " << c.amplitude << ")";
	}

	// Either zero must give +0 exactly. A -0 would pass a comparison of floats, but would change
	// the records that other tests compare by their bytes.
	for (float amplitude : {0.0f, -0.0f}) {
		for (float x : {-1.0f, 0.0f, 0.2f, 0.9f}) {
			EXPECT_EQ(Bits(Function(x, -0.25f, amplitude)), 0u);
			EXPECT_EQ(Bits(Function(x, 0.5f, amplitude)), 0u);
		}
	}
}


TEST(SurfaceMesh, NewSurfaceHasNoMeshYet)
{
	// Any address that is not null will do, as the test compares the pointer and does not look
	// behind it.
	RVBuffer* const buffer = reinterpret_cast<RVBuffer*>(0x1000);
	const Vozo surface("", buffer, 2);
	EXPECT_EQ(surface.triangles, nullptr);
	EXPECT_EQ(surface.count, 0);
	EXPECT_EQ(surface.buffer, buffer);
	EXPECT_EQ(surface.mode, 2);
	// i % 4 == 0 picks entries 0, 4 and 8, the diagonal of the 3 x 3 matrix, so a new surface has
	// the identity as its orientation.
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(surface.orientation.m[i / 3][i % 3], i % 4 == 0 ? 1.0f : 0.0f);
	ASSERT_NE(surface.position, nullptr);
	EXPECT_TRUE(*surface.position == RVVertex(0, 0, 0));
}


TEST(SurfaceMesh, DetailOneFlatMeshIsTheWorkedExample)
{
	Vozo surface("", nullptr, 2);
	Create(&surface, 1);
	ASSERT_EQ(surface.count, 200);

	// Five steps of the rounded step overshoot 0.
	const char* const lines[11]
		= {"-1.000000", "-0.8000000", "-0.6000000", "-0.4000000", "-0.2000000", "1.490116e-08",
			"0.2000000", "0.4000000", "0.6000000", "0.8000000", "1.000000"};
	for (int i = 0; i <= 10; i++) {
		EXPECT_EQ(Digits(grid_x(surface, 1, i)), lines[i]) << i;
		EXPECT_EQ(Digits(grid_y(surface, 1, i)), lines[i]) << i;
	}

	struct Corner
	{
		const char* x;
		const char* y;
	};
	struct Case
	{
		int index;
		Corner corners[3];
	};
	// Triangles 0 and 1 fill the first cell, 2 opens the next cell along y, and 20 the first cell
	// of the next row along x. This fixes both the order of the cells and that of the corners.
	const Case cases[] = {
		{0, {{"-1.000000", "-1.000000"}, {"-0.8000000", "-1.000000"}, {"-1.000000", "-0.8000000"}}},
		{1,
			{{"-0.8000000", "-1.000000"}, {"-0.8000000", "-0.8000000"},
				{"-1.000000", "-0.8000000"}}},
		{2,
			{{"-1.000000", "-0.8000000"}, {"-0.8000000", "-0.8000000"},
				{"-1.000000", "-0.6000000"}}},
		{20,
			{{"-0.8000000", "-1.000000"}, {"-0.6000000", "-1.000000"},
				{"-0.8000000", "-0.8000000"}}},
	};
	for (const Case& c : cases) {
		for (int k = 0; k < 3; k++) {
			const RVVertex& corner = surface.triangles[c.index].vertex[k];
			EXPECT_EQ(Digits(corner.x), c.corners[k].x) << c.index << "/" << k;
			EXPECT_EQ(Digits(corner.y), c.corners[k].y) << c.index << "/" << k;
		}
	}

	// Create alone leaves a flat white mesh. Zeros are compared by their bits, so that a -0 in a
	// height or a normal fails.
	for (int i = 0; i < surface.count; i++) {
		const RVTriangle& triangle = surface.triangles[i];
		EXPECT_EQ(Bits(triangle.normal.x), 0u) << i;
		EXPECT_EQ(Bits(triangle.normal.y), 0u) << i;
		EXPECT_EQ(triangle.normal.z, -1.0f) << i;
		for (const RVVertex& corner : triangle.vertex)
			EXPECT_EQ(Bits(corner.z), 0u) << i;
		EXPECT_EQ(triangle.color, kWhite) << i;
	}
}


TEST(SurfaceMesh, GridEndsShortOfOneForFinerMeshes)
{
	struct Case
	{
		int detail;
		const char* last;
	};
	// The rounding of the step decides the end. For detail 5 the float step is just below 0.04,
	// and 50 of them fall short of 2 by about 4e-8, enough to round to the float below 1. For
	// detail 1 the excess is too small to leave 1.
	const Case cases[] = {{1, "1.000000"}, {2, "1.000000"}, {5, "0.9999999"}, {10, "0.9999999"}};
	for (const Case& c : cases) {
		Vozo surface("", nullptr, 2);
		Create(&surface, c.detail);
		ASSERT_EQ(surface.count, 200 * c.detail * c.detail);
		EXPECT_EQ(Bits(grid_x(surface, c.detail, 0)), Bits(-1.0f));
		EXPECT_EQ(Digits(grid_x(surface, c.detail, 10 * c.detail)), c.last) << c.detail;
		EXPECT_EQ(Digits(grid_y(surface, c.detail, 10 * c.detail)), c.last) << c.detail;
	}

	Vozo surface("", nullptr, 2);
	Create(&surface, 5);
	EXPECT_EQ(Digits(grid_x(surface, 5, 25)), "-2.235174e-08");
	EXPECT_EQ(Digits(grid_y(surface, 5, 25)), "-2.235174e-08");
}


TEST(SurfaceMesh, SetMatchesFunctionAtEveryCorner)
{
	for (int detail : {1, 2, 5}) {
		Vozo surface("", nullptr, 2);
		Create(&surface, detail);
		for (float amplitude : {0.0f, -0.0f, 0.05f, 0.35f, 1.0f, -0.75f, 3e37f}) {
			// The same mesh is set again for each amplitude, so values left over from the one
			// before would show as well.
			Set(&surface, amplitude);
			const std::vector<RVTriangle> expected = literal_mesh(detail, amplitude);
			ASSERT_EQ((size_t)surface.count, expected.size());
			int mismatches = 0;
			for (int i = 0; i < surface.count; i++) {
				// The counter goes up for each record that differs, but just the first three are
				// reported one by one, which keeps a broken mesh from flooding the log.
				if (!same_record(surface.triangles[i], expected[i]) && mismatches++ < 3)
					ADD_FAILURE() << "detail " << detail << ", amplitude " << amplitude
								  << ", triangle " << i;
			}
			EXPECT_EQ(mismatches, 0);
		}
	}
}


TEST(SurfaceMesh, NeighbouringTrianglesShareTheirCornersBitwise)
{
	const int n = 3;
	Vozo surface("", nullptr, 2);
	Create(&surface, n);
	Set(&surface, 1);
	auto same = [](const RVVertex& p, const RVVertex& q) {
		return Bits(p.x) == Bits(q.x) && Bits(p.y) == Bits(q.y) && Bits(p.z) == Bits(q.z);
	};
	for (int r = 0; r < 10 * n; r++) {
		for (int d = 0; d < 10 * n; d++) {
			// With n = 3, cell (1, 2) starts at 2 * (30 + 2) = 64.
			const int k = 2 * (10 * n * r + d);
			const RVTriangle& first = surface.triangles[k];
			const RVTriangle& second = surface.triangles[k + 1];
			EXPECT_TRUE(same(first.vertex[1], second.vertex[0])) << r << ", " << d;
			EXPECT_TRUE(same(first.vertex[2], second.vertex[2])) << r << ", " << d;
			// The next cell along y starts two triangles on; the last cell of a row has no such
			// neighbour, and k + 2 would belong to the next row.
			if (d + 1 < 10 * n) {
				EXPECT_TRUE(same(first.vertex[2], surface.triangles[k + 2].vertex[0]))
					<< r << ", " << d;
			}
			if (r + 1 < 10 * n) {
				// A row holds 20n triangles, so this is the cell with the same d one step further
				// along x: from 64 to 124 for n = 3.
				const RVTriangle& across = surface.triangles[k + 20 * n];
				EXPECT_TRUE(same(first.vertex[1], across.vertex[0])) << r << ", " << d;
			}
		}
	}
}


TEST(SurfaceMesh, SetRegeneratesWhateverWasDoneInBetween)
{
	Vozo surface("", nullptr, 2);
	Create(&surface, 2);
	Set(&surface, 0.65f);
	const std::vector<RVTriangle> before(surface.triangles, surface.triangles + surface.count);

	// These calls touch corners, normals, a colour and `spare`. Set has to write all of them anew,
	// because the comparison below covers the whole record.
	surface.Roteer(-15, 10, 0);
	surface.Move(RVVertex(1, 2, 3));
	SetColor(surface.triangles[7].color, 1, 2, 3);
	surface.triangles[9].spare = 5;
	Set(&surface, 0.65f);

	for (int i = 0; i < surface.count; i++)
		EXPECT_TRUE(same_record(surface.triangles[i], before[i])) << i;
}


TEST(SurfaceMesh, DetailSignAndRangeEdges)
{
	Vozo surface("", nullptr, 2);
	Create(&surface, 0);
	EXPECT_EQ(surface.count, 0);
	// With no triangles there is nothing to compare; the test is that both calls return.
	Set(&surface, 1);
	surface.Roteer(-15, 10, 0);

	// A negative detail makes the same mesh as its magnitude.
	Create(&surface, -3);
	ASSERT_EQ(surface.count, 1800);
	Set(&surface, 0.5f);
	Vozo positive("", nullptr, 2);
	Create(&positive, 3);
	Set(&positive, 0.5f);
	for (int i = 0; i < surface.count; i++)
		EXPECT_TRUE(same_record(surface.triangles[i], positive.triangles[i])) << i;

	// Counts beyond int32 wrap: 200 x 65536^2 is 0 modulo 2^32, and
	// 200 x 4000^2 wraps negative; both leave an empty mesh.
	Create(&surface, 65536);
	EXPECT_EQ(surface.count, 0);
	Create(&surface, 4000);
	// 200 x 4000^2 is 3,200,000,000, which as an int32 is -1,094,967,296. The expected value is
	// computed unsigned, where wrapping is defined; overflow of a signed int is not.
	EXPECT_EQ(surface.count, (int32)(200u * 4000u * 4000u));
	EXPECT_LT(surface.count, 0);
	// A negative count has to act as an empty mesh in each of these calls, so a loop over the
	// triangles must compare with the signed count.
	Set(&surface, 1);
	surface.Roteer(1, 2, 3);
	surface.Move(RVVertex(1, 1, 1));
	surface.BeginPosition();
}
