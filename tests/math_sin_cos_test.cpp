// math::Sin and math::Cos against MPFR's correctly rounded values: special arguments, random
// doubles of every magnitude, floats (the module's angles are floats) among them those nearest to
// a multiple of pi / 2, and the rotation angles; and where the C library differs, that ours is
// the correctly rounded value.
#include <gtest/gtest.h>

#include "math/Functions.h"
#include "tests/support/mpfr_reference.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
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


// Both functions of x are the correctly rounded values.
void
expect_correctly_rounded(double x)
{
	EXPECT_EQ(bits(math::Sin(x)), bits(CorrectlyRounded(mpfr_sin, x)))
		<< "sin " << std::hexfloat << x;
	EXPECT_EQ(bits(math::Cos(x)), bits(CorrectlyRounded(mpfr_cos, x)))
		<< "cos " << std::hexfloat << x;
}


// A finite double of any exponent, either sign.
double
random_double(std::mt19937_64& random)
{
	const std::uint64_t value = random();
	const std::uint64_t exponent = (value >> 52 & 0x7ff) % 0x7ff;
	return std::bit_cast<double>((value & ~((std::uint64_t)0x7ff << 52)) | exponent << 52);
}

} // namespace


TEST(MathSinCos, SpecialArgumentsAreCorrectlyRounded)
{
	const double kMax = std::numeric_limits<double>::max();
	const double kMin = std::numeric_limits<double>::denorm_min();
	const double kPi = 3.141592653589793;
	const double kQuarterPi = 0x1.921fb54442d18p-1;
	const std::vector<double> arguments = {kMin, 0x1p-1022, 0x1p-30, std::nextafter(0x1p-27, 0.0),
		0x1p-27, 0x1p-26, std::nextafter(kQuarterPi, 0.0), kQuarterPi,
		std::nextafter(kQuarterPi, 1.0), kPi / 2, kPi, 2 * kPi, 1e22, 0x1p1023, kMax,
		// The nearest a double comes to a multiple of pi / 2, about 2^-61 away.
		0x1.6ac5b262ca1ffp+849};
	for (double x : arguments) {
		expect_correctly_rounded(x);
		expect_correctly_rounded(-x);
	}

	EXPECT_EQ(bits(math::Sin(0.0)), bits(0.0));
	EXPECT_EQ(bits(math::Sin(-0.0)), bits(-0.0));
	EXPECT_EQ(math::Cos(0.0), 1.0);
	EXPECT_EQ(math::Cos(-0.0), 1.0);
	for (double x : {std::numeric_limits<double>::infinity(),
			 -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
		EXPECT_TRUE(std::isnan(math::Sin(x))) << x;
		EXPECT_TRUE(std::isnan(math::Cos(x))) << x;
	}
}


TEST(MathSinCos, RandomArgumentsAreCorrectlyRounded)
{
	std::mt19937_64 random(1);
	for (int i = 0; i < 50000; i++) {
		// Of every magnitude, and in the few turns around 0.
		const double x = i % 2 == 0 ? random_double(random)
									: std::uniform_real_distribution<double>(-20, 20)(random);
		expect_correctly_rounded(x);
		if (HasFailure())
			return;
	}
}


// The module's angles are floats; below are those nearest to a multiple of pi / 2, where the
// reduction keeps the fewest bits, and a sample of all the others.
TEST(MathSinCos, FloatsAreCorrectlyRounded)
{
	for (float x : {0x1.f37c8ap+95f, 0x1.47d0fep+34f, 0x1.f9cbe2p+7f, 0x1.32ede2p+85f,
			 0x1.628d4cp+40f, 0x1.921fb6p+0f, 0x1.921fb6p+1f, 0x1.fffffep+127f}) {
		expect_correctly_rounded(x);
		expect_correctly_rounded(-x);
	}

	int checked = 0;
	for (std::uint64_t pattern = 0; pattern < 0x100000000; pattern += 4093) {
		const float x = std::bit_cast<float>((std::uint32_t)pattern);
		if (!std::isfinite(x))
			continue;
		// The C library is mostly right; only where it differs is MPFR asked.
		if (bits(math::Sin(x)) != bits(std::sin((double)x))) {
			ASSERT_EQ(bits(math::Sin(x)), bits(CorrectlyRounded(mpfr_sin, x))) << x;
		}
		if (bits(math::Cos(x)) != bits(std::cos((double)x))) {
			ASSERT_EQ(bits(math::Cos(x)), bits(CorrectlyRounded(mpfr_cos, x))) << x;
		}
		checked++;
	}
	EXPECT_GT(checked, 1000000);
}


// The radians of every whole degree of a turn either way, as the matrix forms them; the saver
// turns by -15, 10 and 0.
TEST(MathSinCos, RotationAnglesAreCorrectlyRounded)
{
	int differ = 0;
	for (int degrees = -360; degrees <= 360; degrees++) {
		const float radians = (float)(3.141592653589793 * degrees / 180);
		expect_correctly_rounded(radians);
		differ += bits(math::Sin(radians)) != bits(std::sin((double)radians));
		differ += bits(math::Cos(radians)) != bits(std::cos((double)radians));
	}
	std::printf("The C library's sin and cos differ from the correctly rounded values for %d of "
				"the 1442 whole-degree angles.\n",
		differ);
}


TEST(MathSinCos, WhereTheCLibraryDiffersOursIsCorrectlyRounded)
{
	std::mt19937_64 random(2);
	const int count = 1000000;
	int differ = 0;
	for (int i = 0; i < count; i++) {
		const double x = i % 2 == 0 ? random_double(random)
									: std::uniform_real_distribution<double>(-20, 20)(random);
		if (bits(math::Sin(x)) != bits(std::sin(x))) {
			differ++;
			ASSERT_EQ(bits(math::Sin(x)), bits(CorrectlyRounded(mpfr_sin, x)))
				<< std::hexfloat << x;
		}
		if (bits(math::Cos(x)) != bits(std::cos(x))) {
			differ++;
			ASSERT_EQ(bits(math::Cos(x)), bits(CorrectlyRounded(mpfr_cos, x)))
				<< std::hexfloat << x;
		}
	}
	std::printf("The C library's sin and cos differ from the correctly rounded values for %d of "
				"%d random arguments each.\n",
		differ, count);
}
