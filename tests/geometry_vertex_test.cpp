// RVVertex: operators that change their left operand, the zero rules, the
// rounding of length and normalisation, and the printers' texts.
#include <gtest/gtest.h>

#include "geometry/RVVertex.h"
#include "tests/support/exact_values.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace {

using test::Bits;
using test::ExpectVertex;
using test::Printed;


} // namespace


TEST(GeometryVertex, DefaultIsZeroAndEqualityIgnoresTheSignOfZero)
{
	// The defaulted vertex is compared with zeros here before the tests below lean on it. Changing
	// -0.0f to 0 must not make two vertices differ.
	ExpectVertex(RVVertex(), 0, 0, 0);
	EXPECT_TRUE(RVVertex() == RVVertex(0, 0, 0));
	EXPECT_TRUE(RVVertex() == RVVertex(-0.0f, 0, 0));
	// 1e-45f is not rounded to zero: it becomes the smallest positive float, about 1.4e-45.
	// Equality therefore has no tolerance, however small the difference.
	EXPECT_FALSE(RVVertex() == RVVertex(0, 0, 1e-45f));

	// NaN is unequal even to itself, so a shortcut that compares addresses or raw memory would
	// break this case.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const RVVertex withNan(1, nan, 2);
	EXPECT_FALSE(withNan == withNan);
}


TEST(GeometryVertex, CrossProductLeavesBothOperands)
{
	struct Case
	{
		RVVertex a, b, expected;
	};
	// The first two rows swap the operands and so flip the sign. Last row: x = 2*6 - 3*5 = -3, y =
	// 3*4 - 1*6 = 6, z = 1*5 - 2*4 = -3.
	const Case cases[] = {
		{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
		{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
		{{2, 0, 0}, {0, 0, 3}, {0, -6, 0}},
		{{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
	};
	for (const Case& c : cases) {
		const RVVertex a = c.a;
		const RVVertex b = c.b;
		const RVVertex product = a * b;
		ExpectVertex(product, c.expected.x, c.expected.y, c.expected.z);
		ExpectVertex(a, c.a.x, c.a.y, c.a.z);
		ExpectVertex(b, c.b.x, c.b.y, c.b.z);
	}
}


TEST(GeometryVertex, PlusAndMinusMakeNewVectorsCompoundOperatorsChangeTheLeft)
{
	RVVertex a(1, 2, 3);
	const RVVertex b(10, 20, 30);
	ExpectVertex(a + b, 11, 22, 33);
	ExpectVertex(a - b, -9, -18, -27);
	// Has to come before the += below, which is meant to change a.
	ExpectVertex(a, 1, 2, 3);

	a += b;
	ExpectVertex(a, 11, 22, 33);
	ExpectVertex(b, 10, 20, 30);
	a -= b;
	ExpectVertex(a, 1, 2, 3);

	// The product with a float changes a as well.
	RVVertex c = a * 2;
	ExpectVertex(c, 2, 4, 6);
	ExpectVertex(a, 2, 4, 6);
	// The product with a float returns its left operand itself, not a copy. The factor 1 keeps a
	// at 2, 4, 6, so that 0.5 then brings back 1, 2, 3.
	EXPECT_EQ(&(a * 1), &a);
	a *= 0.5f;
	ExpectVertex(a, 1, 2, 3);
}


TEST(GeometryVertex, DivisionByZeroOfEitherSignGivesPositiveZero)
{
	// Plain float division by 0.0f would give -inf, inf and inf for these components; the
	// operator's zero rule replaces all three with 0.
	for (float zero : {0.0f, -0.0f}) {
		RVVertex a(-1, 5, std::numeric_limits<float>::infinity());
		EXPECT_EQ(&(a /= zero), &a);
		ExpectVertex(a, 0, 0, 0);
	}
	RVVertex a(1, -3, 5);
	a /= 2;
	ExpectVertex(a, 0.5f, -1.5f, 2.5f);

	// NaN does not equal zero, so the zero rule does not apply and NaN reaches every component.
	RVVertex b(1, 2, 3);
	b /= std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(std::isnan(b.x) && std::isnan(b.y) && std::isnan(b.z));
}


TEST(GeometryVertex, NormalizeRoundsTheLengthToFloatFirst)
{
	struct Case
	{
		RVVertex in;
		float length;
		RVVertex out;
	};
	// A vertex of length zero stays zero, where 0 / 0 would give NaN.
	const Case cases[] = {
		{{3, 4, 0}, 5, {0.6000000238418579f, 0.800000011920929f, 0}},
		{{1, 1, 1}, 1.7320507764816284f,
			{0.5773502588272095f, 0.5773502588272095f, 0.5773502588272095f}},
		{{0, 0, 0}, 0, {0, 0, 0}},
		{{-0.0f, 0, -0.0f}, 0, {0, 0, 0}},
		{{0, -2, 0}, 2, {0, -1, 0}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Bits(c.in.Length()), Bits(c.length));

		RVVertex self = c.in;
		self.Normalize();
		ExpectVertex(self, c.out.x, c.out.y, c.out.z);

		// The nines show that nothing of the old value is left when the result comes from another
		// vertex.
		RVVertex other(9, 9, 9);
		other.Normalize(c.in);
		ExpectVertex(other, c.out.x, c.out.y, c.out.z);
	}

	// Normalising from itself reads the argument before it is overwritten.
	RVVertex v(3, 4, 0);
	v.Normalize(v);
	ExpectVertex(v, 0.6000000238418579f, 0.800000011920929f, 0);
}


TEST(GeometryVertex, DotProductInverseAndSet)
{
	RVVertex a(1, 2, 3);
	// 1*4 + 2*(-5) + 3*6 = 12.
	EXPECT_EQ(a.Sproduct(RVVertex(4, -5, 6)), 12.0f);
	ExpectVertex(a, 1, 2, 3);

	// Sums at double precision: 2^24 + 1 - 2^24 is 1, not 0.
	EXPECT_EQ(RVVertex(16777216, 1, -16777216).Sproduct(RVVertex(1, 1, 1)), 1.0f);

	// Negating 0 gives -0, while subtracting it from 0 would give +0.
	RVVertex zero;
	zero.Inverse();
	ExpectVertex(zero, -0.0f, -0.0f, -0.0f);
	a.Inverse();
	ExpectVertex(a, -1, -2, -3);
	a.Set(7, 8, 9);
	ExpectVertex(a, 7, 8, 9);
}


TEST(GeometryVertex, PrintersWriteTheirExactTexts)
{
	// The uneven spacing, a blank before each colon but none after "y :", is part of the expected
	// text.
	EXPECT_EQ(
		Printed([] { RVVertex(1, 2, 3).Print(); }), "x : 1.000000\ty :2.000000\tz : 3.000000\n");
	EXPECT_EQ(Printed([] { RVVertex(3, 4, 0).Printlength(); }), "lengte 5.000000\n");
	EXPECT_EQ(Printed([] { RVVertex(-0.5f, 0, 1e6f).Print(); }),
		"x : -0.500000\ty :0.000000\tz : 1000000.000000\n");
}
