// RVMatrix: the rotations' rounded angles, the two product orders, the zero
// rule, transposition, the vector and triangle products and the printer.
#include <gtest/gtest.h>

#include "geometry/RVMatrix.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "tests/support/exact_values.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using test::Bits;
using test::ExpectVertex;
using test::Printed;


// The float nearest to pi/2 lies slightly above it, so the cosine of 90 degrees comes out as this
// tiny negative number instead of 0. The expected matrices are compared bit for bit and need
// exactly this value.
const float kCos90 = -4.371138828673793e-08f;


// Takes the elements row by row: value i goes to row i / 3 and column i % 3, so the sixth one (i =
// 5, m12) lands in m[1][2].
RVMatrix
make_matrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
	float m22)
{
	RVMatrix matrix;
	const float values[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
	for (int i = 0; i < 9; i++)
		matrix.m[i / 3][i % 3] = values[i];
	return matrix;
}


// Compares bits rather than values, so 0 and -0 count as different. An expected matrix must
// therefore carry the right sign on its zeros.
void
expect_matrix(const RVMatrix& actual, const RVMatrix& expected)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_EQ(Bits(actual.m[r][c]), Bits(expected.m[r][c]))
				<< "m[" << r << "][" << c << "] = " << actual.m[r][c] << ", expected "
				<< expected.m[r][c];
		}
	}
}


const RVMatrix kIdentity = make_matrix(1, 0, 0, 0, 1, 0, 0, 0, 1);

} // namespace


TEST(GeometryMatrix, ConstructionAndResetGiveTheIdentity)
{
	expect_matrix(RVMatrix(), kIdentity);
	RVMatrix matrix = make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
	matrix.Reset();
	expect_matrix(matrix, kIdentity);
	EXPECT_EQ(Printed([] { RVMatrix().Print(); }),
		"1.000000  0.000000  0.000000\n"
		"0.000000  1.000000  0.000000\n"
		"0.000000  0.000000  1.000000\n\n\n");
}


TEST(GeometryMatrix, RotationsUseTheFloatAngle)
{
	struct Case
	{
		const char* name;
		void (RVMatrix::*make)(float);
		RVMatrix& (RVMatrix::*makeMe)(float);
		float angle;
		RVMatrix expected;
	};
	const float cos30 = 0.8660253882408142f;
	const float cos15 = 0.9659258127212524f;
	// This is the sine of -15 degrees, so it is already negative. The Y case below puts -sin15 in
	// row 0, which makes that element positive, the opposite sign to the 30 degree case.
	const float sin15 = -0.258819043636322f;
	// Rows hold the images of the axes, since vectors multiply from the left: row 0 of "Z 90" is
	// (cos, sin, 0), where (1, 0, 0) ends up. Each case runs through both the void method and the
	// one that returns its own matrix.
	const Case cases[] = {
		{"Z 90", &RVMatrix::MakeRotateZ, &RVMatrix::MakeMeRotateZ, 90,
			make_matrix(kCos90, 1, 0, -1, kCos90, 0, 0, 0, 1)},
		{"X 90", &RVMatrix::MakeRotateX, &RVMatrix::MakeMeRotateX, 90,
			make_matrix(1, 0, 0, 0, kCos90, 1, 0, -1, kCos90)},
		// -sin of 0 is -0, which compares equal to the identity's 0.
		{"X 0", &RVMatrix::MakeRotateX, &RVMatrix::MakeMeRotateX, 0,
			make_matrix(1, 0, 0, 0, 1, 0, 0, -0.0f, 1)},
		{"Y 30", &RVMatrix::MakeRotateY, &RVMatrix::MakeMeRotateY, 30,
			make_matrix(cos30, 0, -0.5f, 0, 1, 0, 0.5f, 0, cos30)},
		{"Y -15", &RVMatrix::MakeRotateY, &RVMatrix::MakeMeRotateY, -15,
			make_matrix(cos15, 0, -sin15, 0, 1, 0, sin15, 0, cos15)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The previous contents play no part.
		RVMatrix matrix = make_matrix(5, 5, 5, 5, 5, 5, 5, 5, 5);
		(matrix.*c.make)(c.angle);
		expect_matrix(matrix, c.expected);

		RVMatrix other = make_matrix(5, 5, 5, 5, 5, 5, 5, 5, 5);
		EXPECT_EQ(&(other.*c.makeMe)(c.angle), &other);
		expect_matrix(other, c.expected);
	}

	// Compared with == here, because expect_matrix would reject the -0 in m[2][1].
	RVMatrix none;
	none.MakeRotateX(0);
	for (int i = 0; i < 9; i++)
		EXPECT_EQ(none.m[i / 3][i % 3], kIdentity.m[i / 3][i % 3]);
}


TEST(GeometryMatrix, ProductAndCompoundProductMultiplyInOppositeOrders)
{
	RVMatrix rx;
	rx.MakeRotateX(90);
	RVMatrix rz;
	rz.MakeRotateZ(90);

	// The product is written into the left operand and returned by reference, so a copy of rx is
	// used and rx stays intact for the later checks.
	RVMatrix a = rx;
	const RVMatrix b = rz;
	RVMatrix& product = a * b;
	EXPECT_EQ(&product, &a);
	expect_matrix(b, rz);
	// rx * rz, each element summed from 0 at double precision.
	const float c = kCos90;
	// A product of two floats is exact in double, so the cast rounds only once. It gives m[1][1]:
	// row (0, c, 1) times column (1, c, 0) is c * c.
	const float cc = (float)((double)c * c);
	expect_matrix(a, make_matrix(c, 1, 0, -c, cc, 1, 1, -c, c));

	// The compound form puts the right operand first: swapped becomes rz * rx, not rx * rz. Its
	// first row is (c, 1, 0) * rx = (c, c, 1), where the plain product above starts with (c, 1,
	// 0).
	RVMatrix swapped = rx;
	EXPECT_EQ(&(swapped *= b), &swapped);
	RVMatrix expected = rz;
	expect_matrix(swapped, expected * rx);
	expect_matrix(swapped, make_matrix(c, c, 1, -1, cc, c, 0, -1, c));

	// The old elements feed every element of a * a.
	RVMatrix square = make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(&(square * square), &square);
	// The second element is 1*2 + 2*5 + 3*8 = 36. Had the first result, 30, already replaced the
	// 1, it would be 30*2 + 10 + 24 = 94.
	expect_matrix(square, make_matrix(30, 36, 42, 66, 81, 96, 102, 126, 150));
}


TEST(GeometryMatrix, ElementWiseAndScalarOperators)
{
	// The steps build on each other, since even the plain + and - change a. All values are small
	// integers, which floats hold exactly, so the bitwise comparison is fair.
	RVMatrix a = make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const RVMatrix b = make_matrix(9, 8, 7, 6, 5, 4, 3, 2, 1);
	EXPECT_EQ(&(a + b), &a);
	expect_matrix(a, make_matrix(10, 10, 10, 10, 10, 10, 10, 10, 10));
	EXPECT_EQ(&(a - b), &a);
	expect_matrix(a, make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9));
	a += 1;
	expect_matrix(a, make_matrix(2, 3, 4, 5, 6, 7, 8, 9, 10));
	a -= 2;
	expect_matrix(a, make_matrix(0, 1, 2, 3, 4, 5, 6, 7, 8));
	a *= 2;
	expect_matrix(a, make_matrix(0, 2, 4, 6, 8, 10, 12, 14, 16));
	a /= 2;
	expect_matrix(a, make_matrix(0, 1, 2, 3, 4, 5, 6, 7, 8));
	expect_matrix(b, make_matrix(9, 8, 7, 6, 5, 4, 3, 2, 1));
}


TEST(GeometryMatrix, DivisionByZeroGivesTheIdentityDivisionByMatrixOnlyPrints)
{
	for (float zero : {0.0f, -0.0f}) {
		RVMatrix a = make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
		EXPECT_EQ(&(a /= zero), &a);
		expect_matrix(a, kIdentity);
	}

	RVMatrix a = make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const RVMatrix b = make_matrix(2, 2, 2, 2, 2, 2, 2, 2, 2);
	// Printed returns the caught text, so the lambda passes the operator's result out through this
	// pointer.
	RVMatrix* result = nullptr;
	EXPECT_EQ(Printed([&] { result = &(a / b); }), "Ik ben nog niet geimplementeerd...");
	EXPECT_EQ(result, &a);
	expect_matrix(a, make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9));
	expect_matrix(b, make_matrix(2, 2, 2, 2, 2, 2, 2, 2, 2));
}


TEST(GeometryMatrix, TransposeAndInverse)
{
	const RVMatrix original = make_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const RVMatrix transposed = make_matrix(1, 4, 7, 2, 5, 8, 3, 6, 9);

	RVMatrix a = original;
	a.Transponeer();
	expect_matrix(a, transposed);
	// The matrix 1 to 9 has determinant 0 and thus no true inverse, yet Invert turns the transpose
	// back into the original: it transposes. That equals inverting only for orthogonal matrices
	// such as rotations.
	a.Invert();
	expect_matrix(a, original);
	EXPECT_EQ(&a.Getransponeerde(), &a);
	expect_matrix(a, transposed);
	EXPECT_EQ(&a.Inverted(), &a);
	expect_matrix(a, original);

	// A rotation times its transpose is the identity within float rounding.
	RVMatrix rotation;
	rotation.MakeRotateX(-15);
	RVMatrix ry;
	ry.MakeRotateY(10);
	// The product has already changed rotation, so this assigns the matrix to itself.
	rotation = rotation * ry;
	RVMatrix inverse = rotation;
	inverse.Invert();
	rotation = rotation * inverse;
	// The tolerance of 1e-7 admits the float just below 1 (about 6e-8 away) but not the one just
	// above it (about 1.2e-7 away).
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			EXPECT_NEAR(rotation.m[r][c], r == c ? 1 : 0, 1e-7) << r << ", " << c;
	}
}


TEST(GeometryMatrix, VectorTimesMatrixChangesTheVector)
{
	RVVertex a(1.5f, -2.25f, 3.125f);
	const RVVertex b = a * RVMatrix();
	ExpectVertex(b, 1.5f, -2.25f, 3.125f);

	RVMatrix rx;
	rx.MakeRotateX(90);
	RVVertex up(0, 1, 0);
	// (0, 1, 0) picks out row 1 of the matrix, (0, cos, sin). The multiplication stores it in up
	// as well as returning it, hence the two equal checks.
	const RVVertex turned = up * rx;
	ExpectVertex(turned, 0, kCos90, 1);
	ExpectVertex(up, 0, kCos90, 1);

	RVVertex compound(0, 1, 0);
	EXPECT_EQ(&(compound *= rx), &compound);
	ExpectVertex(compound, 0, kCos90, 1);

	// Multiplying by A then B equals one multiplication by A * B here.
	RVMatrix rz;
	rz.MakeRotateZ(90);
	RVVertex twice(1, 0, 0);
	twice *= rx;
	twice *= rz;
	RVMatrix both = rx;
	both = both * rz;
	RVVertex once(1, 0, 0);
	once *= both;
	ExpectVertex(twice, once.x, once.y, once.z);
}


TEST(GeometryMatrix, TriangleRoteerTurnsCornersAndNormal)
{
	const rgb_color white = {255, 255, 255, 255};
	RVTriangle triangle(RVVertex(0, 0, 0), RVVertex(1, 0, 0), RVVertex(0, 1, 0), white);
	ExpectVertex(triangle.normal, 0, 0, -1);
	RVMatrix rz;
	rz.MakeRotateZ(90);
	triangle.Roteer(rz);
	// The origin keeps a positive zero: its x is 0 * kCos90 + 0 * -1 + 0 * 0 = -0 + -0 + 0 = 0.
	ExpectVertex(triangle.vertex[0], 0, 0, 0);
	ExpectVertex(triangle.vertex[1], kCos90, 1, 0);
	ExpectVertex(triangle.vertex[2], -1, kCos90, 0);
	// (0, 0, -1): x is the sum -0 + -0 + -0.
	ExpectVertex(triangle.normal, -0.0f, 0, -1);
}
