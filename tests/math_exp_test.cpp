// math::Exp against MPFR's correctly rounded exp: its constants, the ends of its range, random
// arguments, arguments whose exp lies next to a midpoint, and every exponent of the mesh; and
// where the C library's exp differs, that ours is the correctly rounded one.
#include <gtest/gtest.h>

#include "math/ExpTable.h"
#include "math/Functions.h"
#include "tests/support/mesh_exponents.h"
#include "tests/support/mpfr_reference.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include <mpfr.h>

namespace {

using test::CorrectlyRounded;


std::uint64_t
bits(double value)
{
	return std::bit_cast<std::uint64_t>(value);
}


double
correct_exp(double x)
{
	return CorrectlyRounded(mpfr_exp, x);
}


// Arguments over the whole range and in its parts: uniform, of every magnitude from 2^-60
// to 2^10 with either sign, and where the result is subnormal.
double
random_argument(std::mt19937_64& random)
{
	switch (random() % 3) {
		case 0:
			return std::uniform_real_distribution<double>(-746, 710)(random);
		case 1: {
			const double magnitude = std::ldexp(
				std::uniform_real_distribution<double>(1, 2)(random), (int)(random() % 70) - 60);
			return random() % 2 == 0 ? magnitude : -magnitude;
		}
		default:
			return std::uniform_real_distribution<double>(-745.2, -708.3)(random);
	}
}


// |sum of the parts - exact| / exact.
double
relative_error(std::initializer_list<double> parts, mpfr_srcptr exact)
{
	mpfr_t difference;
	mpfr_init2(difference, 256);
	mpfr_neg(difference, exact, MPFR_RNDN);
	for (double part : parts)
		mpfr_add_d(difference, difference, part, MPFR_RNDN);
	mpfr_div(difference, difference, exact, MPFR_RNDN);
	const double error = std::fabs(mpfr_get_d(difference, MPFR_RNDN));
	mpfr_clear(difference);
	return error;
}


// The double nearest to ln(2^e), and the two doubles on either side of it.
std::vector<double>
next_to_log_of_power_of_two(long e)
{
	mpfr_t value;
	mpfr_init2(value, 256);
	mpfr_set_ui_2exp(value, 1, e, MPFR_RNDN);
	mpfr_log(value, value, MPFR_RNDN);
	const double nearest = mpfr_get_d(value, MPFR_RNDN);
	mpfr_clear(value);
	const double below = std::nextafter(nearest, -1e9);
	const double above = std::nextafter(nearest, 1e9);
	return {std::nextafter(below, -1e9), below, nearest, above, std::nextafter(above, 1e9)};
}

} // namespace


TEST(MathExp, ConstantsAreTheRoundedValues)
{
	mpfr_t exact;
	mpfr_init2(exact, 256);

	// Every entry of the table is normalised and within 2^-103 of 2^(j / 512).
	for (int j = 0; j < math::kExpTableSize; j++) {
		const math::DoubleDouble entry = math::kExpTable[j];
		EXPECT_EQ(entry.hi + entry.lo, entry.hi) << "j = " << j;
		mpfr_set_si(exact, j, MPFR_RNDN);
		mpfr_div_ui(exact, exact, math::kExpTableSize, MPFR_RNDN);
		mpfr_exp2(exact, exact, MPFR_RNDN);
		EXPECT_LE(relative_error({entry.hi, entry.lo}, exact), 0x1p-103) << "j = " << j;
	}

	// ln 2 / 512 in parts of which k times the first two is exact for |k| < 2^20.
	for (double part : {math::kLn2Part1, math::kLn2Part2}) {
		const std::uint64_t significand
			= (bits(part) & (((std::uint64_t)1 << 52) - 1)) | (std::uint64_t)1 << 52;
		EXPECT_GE(std::countr_zero(significand), 20) << part;
	}
	mpfr_const_log2(exact, MPFR_RNDN);
	mpfr_div_ui(exact, exact, math::kExpTableSize, MPFR_RNDN);
	EXPECT_LE(relative_error({math::kLn2Part1, math::kLn2Part2, math::kLn2Part3}, exact), 0x1p-120);
	mpfr_ui_div(exact, 1, exact, MPFR_RNDN);
	EXPECT_EQ(math::kExpTableSizeOverLn2, mpfr_get_d(exact, MPFR_RNDN));
	mpfr_clear(exact);
}


TEST(MathExp, EndsOfTheRangeAreCorrectlyRounded)
{
	constexpr double kLargest = 0x1.62e42fefa39efp+9;
	constexpr double kMin = std::numeric_limits<double>::denorm_min();
	std::vector<double> arguments = {0.0, -0.0, kMin, -kMin, 0x1p-54, -0x1p-54, 0x1p-53, -0x1p-53,
		1, -1, kLargest, std::nextafter(kLargest, 0.0), -745.2, -746};
	// Where the result overflows, leaves the normal range, and rounds to the smallest
	// subnormal or to 0.
	for (long e : {1024L, -1022L, -1074L, -1075L}) {
		for (double x : next_to_log_of_power_of_two(e))
			arguments.push_back(x);
	}
	for (double x : arguments)
		EXPECT_EQ(bits(math::Exp(x)), bits(correct_exp(x))) << std::hexfloat << x;

	const double infinity = std::numeric_limits<double>::infinity();
	EXPECT_EQ(math::Exp(std::nextafter(kLargest, infinity)), infinity);
	EXPECT_EQ(math::Exp(1e300), infinity);
	EXPECT_EQ(math::Exp(infinity), infinity);
	EXPECT_EQ(bits(math::Exp(std::nextafter(-746.0, -infinity))), bits(0.0));
	EXPECT_EQ(bits(math::Exp(-1e300)), bits(0.0));
	EXPECT_EQ(bits(math::Exp(-infinity)), bits(0.0));
	EXPECT_TRUE(std::isnan(math::Exp(std::numeric_limits<double>::quiet_NaN())));
}


TEST(MathExp, RandomArgumentsAreCorrectlyRounded)
{
	std::mt19937_64 random(1);
	for (int i = 0; i < 200000; i++) {
		const double x = random_argument(random);
		ASSERT_EQ(bits(math::Exp(x)), bits(correct_exp(x))) << std::hexfloat << x;
	}
}


// exp(x) for x = RN(ln y), y a midpoint between doubles next to 1, is within |x| / 4 of an ulp
// of y: for |x| below 2^-10 or so, nearer than the fast path can decide.
TEST(MathExp, ArgumentsNextToMidpointsAreCorrectlyRounded)
{
	mpfr_t midpoint;
	mpfr_init2(midpoint, 256);
	for (int magnitude = 0; magnitude < 52; magnitude++) {
		for (std::uint64_t m : {(std::uint64_t)1 << magnitude, ((std::uint64_t)3 << magnitude) / 2,
				 ((std::uint64_t)7 << magnitude) / 4}) {
			// Above 1, where ulps are 2^-52, and below, where they are 2^-53.
			for (int side : {1, -1}) {
				mpfr_set_ui(midpoint, 2 * m + 1, MPFR_RNDN);
				mpfr_mul_2si(midpoint, midpoint, side > 0 ? -53 : -54, MPFR_RNDN);
				if (side < 0)
					mpfr_ui_sub(midpoint, 1, midpoint, MPFR_RNDN);
				else
					mpfr_add_ui(midpoint, midpoint, 1, MPFR_RNDN);
				mpfr_log(midpoint, midpoint, MPFR_RNDN);
				const double x = mpfr_get_d(midpoint, MPFR_RNDN);
				EXPECT_EQ(bits(math::Exp(x)), bits(correct_exp(x))) << std::hexfloat << x;
			}
		}
	}
	mpfr_clear(midpoint);

	// x for which 1 + x is a midpoint itself: only x^2 / 2 decides.
	for (int n = 1; n < 64; n += 2) {
		for (double x : {n * 0x1p-53, -n * 0x1p-54}) {
			for (double near : {std::nextafter(x, -1.0), x, std::nextafter(x, 1.0)})
				EXPECT_EQ(bits(math::Exp(near)), bits(correct_exp(near))) << std::hexfloat << near;
		}
	}
}


// The C library's exp is not correctly rounded everywhere, and differs from one C library to
// another; where it differs from ours, ours is the correctly rounded value.
TEST(MathExp, WhereTheCLibraryDiffersOursIsCorrectlyRounded)
{
	std::mt19937_64 random(2);
	const int count = 4000000;
	int differ = 0;
	for (int i = 0; i < count; i++) {
		const double x = random_argument(random);
		const double ours = math::Exp(x);
		if (bits(ours) == bits(std::exp(x)))
			continue;
		differ++;
		ASSERT_EQ(bits(ours), bits(correct_exp(x))) << std::hexfloat << x;
	}
	std::printf("The C library's exp differs from the correctly rounded value for %d of %d "
				"random arguments.\n",
		differ, count);
}


TEST(MathExp, EveryMeshExponentIsCorrectlyRounded)
{
	int count = 0;
	int differ = 0;
	for (int detail = 1; detail <= 10; detail++) {
		for (double x : test::MeshExponents(detail)) {
			const double ours = math::Exp(x);
			ASSERT_EQ(bits(ours), bits(correct_exp(x))) << std::hexfloat << x;
			differ += bits(ours) != bits(std::exp(x));
			count++;
		}
	}
	EXPECT_EQ(count, 237660);
	std::printf("The C library's exp differs from the correctly rounded value for %d of the %d "
				"mesh exponents.\n",
		differ, count);
}
