// Double-double arithmetic: a value held as the unevaluated sum hi + lo of two doubles, good to
// about 106 bits. Every step is one IEEE double operation rounded to nearest, so the results are
// the same wherever doubles are evaluated as doubles (no x87 extended precision, no contraction
// into fused multiply-adds). The functions are constexpr so that tables can be computed by the
// compiler with the same operations.
#ifndef MATH_DOUBLE_DOUBLE_H
#define MATH_DOUBLE_DOUBLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace math {

struct DoubleDouble
{
	double hi;
	double lo;
};


// a + b exactly, when a is 0 or |a| >= |b|.
constexpr DoubleDouble
FastTwoSum(double a, double b)
{
	const double sum = a + b;
	return {sum, b - (sum - a)};
}


// a + b exactly.
constexpr DoubleDouble
TwoSum(double a, double b)
{
	const double sum = a + b;
	const double bPart = sum - a;
	const double aPart = sum - bPart;
	return {sum, (a - aPart) + (b - bPart)};
}


// a * b exactly (Dekker), for |a| and |b| below 2^995 and no underflow in the parts: each
// factor is split into halves of 26 bits, whose products are exact.
constexpr DoubleDouble
TwoProduct(double a, double b)
{
	constexpr double kSplitter = 134217729.0; // 2^27 + 1
	const double aScaled = kSplitter * a;
	const double aHigh = aScaled - (aScaled - a);
	const double aLow = a - aHigh;
	const double bScaled = kSplitter * b;
	const double bHigh = bScaled - (bScaled - b);
	const double bLow = b - bHigh;
	const double product = a * b;
	const double error = ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
	return {product, error};
}


// Relative error below 2^-104, also when the terms cancel (3 * 2^-106 for this sequence, by
// Joldes, Muller and Popescu).
constexpr DoubleDouble
Add(DoubleDouble a, DoubleDouble b)
{
	const DoubleDouble high = TwoSum(a.hi, b.hi);
	const DoubleDouble low = TwoSum(a.lo, b.lo);
	const DoubleDouble sum = FastTwoSum(high.hi, high.lo + low.hi);
	return FastTwoSum(sum.hi, sum.lo + low.lo);
}


// Relative error at most 2^-103: the cross terms and their sum are rounded, lo * lo is left out.
constexpr DoubleDouble
Multiply(DoubleDouble a, DoubleDouble b)
{
	const DoubleDouble product = TwoProduct(a.hi, b.hi);
	return FastTwoSum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}


constexpr DoubleDouble
Divide(DoubleDouble a, double b)
{
	const double quotient = a.hi / b;
	const DoubleDouble product = TwoProduct(quotient, b);
	const double remainder = ((a.hi - product.hi) - product.lo) + a.lo;
	return FastTwoSum(quotient, remainder / b);
}


// c[0] + x * (c[1] + x * (... + x * c[terms - 1])), by Horner's rule.
template <std::size_t N>
constexpr DoubleDouble
Polynomial(const std::array<DoubleDouble, N>& c, DoubleDouble x, std::size_t terms = N)
{
	DoubleDouble sum = c[terms - 1];
	for (std::size_t i = terms - 1; i-- > 0;)
		sum = Add(Multiply(sum, x), c[i]);
	return sum;
}


// A double's bits and back; by copy rather than std::bit_cast, which some of the C++
// libraries that build the module lack (emscripten's of Debian 12).
inline std::uint64_t
BitsOf(double value)
{
	std::uint64_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}


inline double
DoubleOf(std::uint64_t bits)
{
	double value;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}


// 2^e for -1022 <= e <= 1023.
inline double
PowerOfTwo(int e)
{
	return DoubleOf((std::uint64_t)(e + 1023) << 52);
}


// 1 / n! for n = 0 to 28, each one division after the one before: 1 / n! is good to about
// n * 2^-106, which the small terms of a series that use the large n make negligible.
inline constexpr std::array<DoubleDouble, 29> kInverseFactorials = [] {
	std::array<DoubleDouble, 29> value{};
	value[0] = {1, 0};
	for (std::size_t n = 1; n < value.size(); n++)
		value[n] = Divide(value[n - 1], (double)n);
	return value;
}();

} // namespace math

#endif
