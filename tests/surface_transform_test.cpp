// Turning, moving and resetting the surface, the draw mode and SetColor.
#include <gtest/gtest.h>

#include "surface/RVParser.h"
#include "tests/support/exact_values.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::Bits;
using test::Digits;


void
expect_same_bits(const RVVertex& actual, const RVVertex& expected)
{
	test::ExpectVertex(actual, expected.x, expected.y, expected.z);
}


void
expect_near(const RVVertex& actual, const RVVertex& expected, float tolerance)
{
	EXPECT_NEAR(actual.x, expected.x, tolerance);
	EXPECT_NEAR(actual.y, expected.y, tolerance);
	EXPECT_NEAR(actual.z, expected.z, tolerance);
}


bool
is_identity(const RVMatrix& matrix)
{
	for (int i = 0; i < 9; i++) {
		if (Bits(matrix.m[i / 3][i % 3]) != Bits(i % 4 == 0 ? 1.0f : 0.0f))
			return false;
	}
	return true;
}


class SurfaceTransform : public testing::Test
{
protected:
	SurfaceTransform() : surface("", nullptr, 2) {}

	void Mesh(int detail, float amplitude)
	{
		Create(&surface, detail);
		Set(&surface, amplitude);
		original.assign(surface.triangles, surface.triangles + surface.count);
	}

	std::string Printed(void (Vozo::*operation)())
	{
		fflush(stdout);
		testing::internal::CaptureStdout();
		(surface.*operation)();
		fflush(stdout);
		return testing::internal::GetCapturedStdout();
	}

	Vozo surface;
	std::vector<RVTriangle> original;
};

} // namespace


TEST_F(SurfaceTransform, RoteerByZeroChangesNothing)
{
	Mesh(2, 1);
	surface.Roteer(0, 0, 0);
	for (int i = 0; i < surface.count; i++) {
		const RVTriangle& triangle = surface.triangles[i];
		EXPECT_TRUE(triangle.normal == original[i].normal) << i;
		for (int k = 0; k < 3; k++)
			EXPECT_TRUE(triangle.vertex[k] == original[i].vertex[k]) << i << "/" << k;
	}
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(surface.orientation.m[i / 3][i % 3], i % 4 == 0 ? 1.0f : 0.0f);
}


TEST_F(SurfaceTransform, SaverTiltOfTheFlatMesh)
{
	Mesh(1, 0);
	surface.Roteer(-15, 10, 0);

	const char* const rows[3][3] = {{"0.9848077", "0.000000", "-0.1736482"},
		{"-0.04494346", "0.9659258", "-0.2548870"}, {"0.1677313", "0.2588190", "0.9512512"}};
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			EXPECT_EQ(Digits(surface.orientation.m[r][c]), rows[r][c]) << r << ", " << c;
	}

	for (int i = 0; i < surface.count; i++) {
		const RVVertex& normal = surface.triangles[i].normal;
		EXPECT_EQ(Digits(normal.x), "-0.1677313") << i;
		EXPECT_EQ(Digits(normal.y), "-0.2588190") << i;
		EXPECT_EQ(Digits(normal.z), "-0.9512512") << i;
	}
	const RVVertex& corner = surface.triangles[0].vertex[0];
	EXPECT_EQ(Digits(corner.x), "-0.9398643");
	EXPECT_EQ(Digits(corner.y), "-0.9659258");
	EXPECT_EQ(Digits(corner.z), "0.4285352");

	// The orientation keeps growing: a second tilt makes it R * R.
	RVMatrix twice = surface.orientation;
	twice = twice * surface.orientation;
	surface.Roteer(-15, 10, 0);
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(Bits(surface.orientation.m[i / 3][i % 3]), Bits(twice.m[i / 3][i % 3]));
}


TEST_F(SurfaceTransform, HalfTurnAboutXTurnsTheMeshAway)
{
	Mesh(1, 0);
	surface.Roteer(180, 0, 0);
	for (int i = 0; i < surface.count; i++) {
		const RVVertex& normal = surface.triangles[i].normal;
		EXPECT_EQ(normal.z, 1.0f) << i;
		char text[32];
		snprintf(text, sizeof(text), "%.2g", std::fabs((double)normal.y));
		EXPECT_STREQ(text, "8.7e-08") << i;
	}
}


TEST_F(SurfaceTransform, RoteerTurnsAboutThePosition)
{
	Mesh(1, 0.5f);
	const RVVertex offset(0.5f, -0.25f, 2);
	surface.Move(offset);
	expect_same_bits(*surface.position, offset);

	surface.Roteer(0, 0, 90);
	RVMatrix rotation;
	rotation.MakeRotateZ(90);
	for (int i = 0; i < surface.count; i++) {
		for (int k = 0; k < 3; k++) {
			RVVertex expected = original[i].vertex[k] + offset - offset;
			expected *= rotation;
			expect_same_bits(surface.triangles[i].vertex[k], expected + offset);
		}
		RVVertex normal = original[i].normal;
		expect_same_bits(surface.triangles[i].normal, normal * rotation);
	}
	expect_same_bits(*surface.position, offset);
}


TEST_F(SurfaceTransform, MoveAndMoveBackRestoreCornersAndPosition)
{
	Mesh(2, 1);
	const RVVertex offset(0.3f, -1.7f, 2.9f);
	surface.Move(offset);
	for (int i = 0; i < surface.count; i++)
		expect_same_bits(surface.triangles[i].vertex[1], original[i].vertex[1] + offset);
	RVVertex back = offset;
	back.Inverse();
	surface.Move(back);
	EXPECT_TRUE(*surface.position == RVVertex(0, 0, 0));
	for (int i = 0; i < surface.count; i++) {
		expect_same_bits(surface.triangles[i].normal, original[i].normal);
		for (int k = 0; k < 3; k++)
			expect_near(surface.triangles[i].vertex[k], original[i].vertex[k], 3e-7f);
	}
}


TEST_F(SurfaceTransform, BeginPositionUndoesRotationsAndMoves)
{
	Mesh(2, 1);
	surface.Roteer(30, 0, 0);
	surface.Move(RVVertex(1, 2, 3));
	surface.Roteer(0, 45, 0);
	surface.BeginPosition();

	expect_same_bits(*surface.position, RVVertex(0, 0, 0));
	EXPECT_TRUE(is_identity(surface.orientation));
	for (int i = 0; i < surface.count; i++) {
		expect_near(surface.triangles[i].normal, original[i].normal, 1e-6f);
		for (int k = 0; k < 3; k++)
			expect_near(surface.triangles[i].vertex[k], original[i].vertex[k], 1e-6f);
	}
}


TEST_F(SurfaceTransform, SetModeAcceptsOnlyZeroToThree)
{
	struct Case
	{
		int value;
		int32 expected;
	};
	const Case cases[]
		= {{0, 0}, {3, 3}, {4, 3}, {1, 1}, {-1, 1}, {INT_MIN, 1}, {2, 2}, {INT_MAX, 2}};
	for (const Case& c : cases) {
		surface.SetMode(c.value);
		EXPECT_EQ(surface.mode, c.expected) << c.value;
	}
}


TEST_F(SurfaceTransform, InvalidModeIsReportedAtEveryDraw)
{
	for (int mode : {7, -1, 4}) {
		Vozo invalid("", nullptr, mode);
		Create(&invalid, 1);
		EXPECT_EQ(invalid.mode, mode);
		fflush(stdout);
		testing::internal::CaptureStdout();
		invalid.Draw();
		invalid.Draw();
		fflush(stdout);
		EXPECT_EQ(
			testing::internal::GetCapturedStdout(), "Invalid draw mode...\nInvalid draw mode...\n");
	}
	// Calculate is the empty preparation step of mode 3.
	Mesh(1, 1);
	EXPECT_EQ(Printed(&Vozo::Calculate), "");
}


TEST_F(SurfaceTransform, SetColorKeepsTheLowBitsAndTheAlpha)
{
	rgb_color color = {9, 9, 9, 17};
	SetColor(color, 256, -1, 300);
	EXPECT_EQ(color, (rgb_color{0, 255, 44, 17}));
	SetColor(color, 1, 2, 255);
	EXPECT_EQ(color, (rgb_color{1, 2, 255, 17}));
}
