#include "math/Functions.h"

#include "math/DoubleDouble.h"
#include "math/ExpTable.h"

#include <cfloat>
#include <cstdint>
#include <limits>


namespace math {

namespace {

// The largest x whose exp is finite; exp(-746) is below half the smallest subnormal.
constexpr double kLargest = 0x1.62e42fefa39efp+9;
constexpr double kSmallest = -746;
constexpr int kTableBits = 9;
static_assert(kExpTableSize == 1 << kTableBits);
constexpr double kLn2Parts23 = kLn2Part2 + kLn2Part3;
// 1 / n!, rounded, for the fast path's series of exp(r) - 1 - r.
constexpr double kC3 = kInverseFactorials[3].hi;
constexpr double kC4 = kInverseFactorials[4].hi;
constexpr double kC5 = kInverseFactorials[5].hi;


// value * 2^e, exact for a value below 2 and a normal result.
double
scale(double value, int e)
{
	// 2^1024 is no double; the value is below 1 there.
	if (e > 1023)
		return value * 2 * PowerOfTwo(e - 1);
	return value * PowerOfTwo(e);
}


// The integer nearest to value (|value| < 2^31), as an int and as a double.
int
round_to_integer(double value, double& rounded)
{
#if FLT_EVAL_METHOD == 0
	// Adding 1.5 * 2^52 rounds to an integer, held in the low bits of the sum. Wider registers
	// (x87) would keep a fraction in the sum; there the integer is converted.
	constexpr double kShift = 0x1.8p52;
	const double shifted = value + kShift;
	rounded = shifted - kShift;
	return (int)(std::uint32_t)BitsOf(shifted);
#else
	const int integer = (int)(value + (value < 0 ? -0.5 : 0.5));
	rounded = integer;
	return integer;
#endif
}


// a + b rounded to odd: where the sum is not exact, to the neighbour whose last bit is 1. A
// later rounding to nearest of a sum with it then rounds as if the exact a + b had been there.
double
sum_rounded_to_odd(double a, double b)
{
	const DoubleDouble sum = TwoSum(a, b);
	std::uint64_t bits = BitsOf(sum.hi);
	if (sum.lo != 0 && (bits & 1) == 0)
		bits += (sum.lo > 0) == (sum.hi > 0) ? 1 : -1;
	return DoubleOf(bits);
}


// exp(x) for |x| < 2^-26 is 1 + x + c, c = x^2 / 2 + x^3 / 6 within 2^-104. 1 + x can be a
// midpoint between doubles exactly, where c, far below the last bit of a double-double sum,
// decides: the rest of 1 + x is added to c rounded to odd.
double
exp_near_zero(double x)
{
	const DoubleDouble sum = FastTwoSum(1, x);
	const double c = x * x * (0.5 + x * kC3);
	return sum.hi + sum_rounded_to_odd(sum.lo, c);
}


// exp(x) = 2^(k / 512) * exp(r) as Exp reduces it, every step in double-double: within 2^-101
// relative before the one rounding.
double
accurate_exp(double x, int k)
{
	if (x > -0x1p-26 && x < 0x1p-26)
		return exp_near_zero(x);

	const double kd = k;
	const DoubleDouble r
		= Add(TwoSum(x - kd * kLn2Part1, -(kd * kLn2Part2)), {-(kd * kLn2Part3), 0});
	// The series to r^8 leaves less than 2^-113.
	const DoubleDouble series = Polynomial(kInverseFactorials, r, 9);
	const DoubleDouble y = Multiply(kExpTable[k & (kExpTableSize - 1)], series);

	const int e = k >> kTableBits;
	if (e > -1022 || (e == -1022 && y.hi >= 1))
		return scale(y.hi, e);
	// A subnormal result is a multiple of 2^-1074, of 2^(-1074 - e) before the scaling: adding
	// a power of two whose ulp is that grain rounds y to it in one step.
	const double big = PowerOfTwo(-1022 - e);
	const DoubleDouble sum = TwoSum(big, y.hi);
	const double rounded = (sum.hi + (sum.lo + y.lo)) - big;
	// Both products are exact: each result is representable.
	return rounded * PowerOfTwo(e + 64) * PowerOfTwo(-64);
}

} // namespace


double
Exp(double x)
{
	if (!(x >= kSmallest))
		return x != x ? x + x : 0;
	if (x > kLargest)
		return std::numeric_limits<double>::infinity();

	// x = k ln 2 / 512 + r with |r| < 0.000677, and exp(x) = 2^(k / 512) * exp(r).
	double kd;
	const int k = round_to_integer(x * kExpTableSizeOverLn2, kd);
	// Exact: for k != 0, x and kd * kLn2Part1 are multiples of 2^-63 less than 2^-10 apart.
	const double reduced = x - kd * kLn2Part1;
	// Exact where reduced is the larger term; elsewhere both are below 2^-25, and the pair is
	// within 2^-77 of their difference.
	const DoubleDouble r = FastTwoSum(reduced, -(kd * kLn2Parts23));
	const double r1 = r.hi;
	const double q = r1 * r1 * (0.5 + r1 * (kC3 + r1 * (kC4 + r1 * kC5)));
	const DoubleDouble& t = kExpTable[k & (kExpTableSize - 1)];
	const DoubleDouble high = FastTwoSum(t.hi, t.hi * r1);
	const double low = high.lo + (t.lo + t.hi * (r.lo + q));

	// high.hi + low is within 1.51 * 10^-19 relative of exp(x) / 2^e: the rounding of t.hi * r1
	// and the t.lo * r1 left out, 2^-53 |r1| each. Where that leaves no doubt about the
	// rounding, it is the result; otherwise (about one in 350) the accurate path decides.
	const double bound = high.hi * 0x1p-62;
	const double lower = high.hi + (low - bound);
	const int e = k >> kTableBits;
	if (lower == high.hi + (low + bound) && e >= -1021)
		return scale(lower, e);
	return accurate_exp(x, k);
}

} // namespace math
