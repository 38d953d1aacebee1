// The constants of math::Exp: ln 2 / 512 in three parts, and 2^(j / 512) for j = 0 to 511 in
// double-double, computed by the compiler from those parts.
#ifndef MATH_EXP_TABLE_H
#define MATH_EXP_TABLE_H

#include "math/DoubleDouble.h"

#include <array>

namespace math {

constexpr int kExpTableSize = 512;
constexpr double kExpTableSizeOverLn2 = 0x1.71547652b82fep+9;
// ln 2 / 512 to about 2^-121 relative. The first two parts have at most 33 significant bits, so
// that k times them is exact for |k| < 2^20.
constexpr double kLn2Part1 = 0x1.62e42ffp-10;
constexpr double kLn2Part2 = -0x1.718432a2p-44;
constexpr double kLn2Part3 = 0x1.3c7673007e5edp-78;


// j * ln 2 / 512 for 0 <= j < 2^20.
constexpr DoubleDouble
Ln2Times(int j)
{
	const DoubleDouble sum = TwoSum(j * kLn2Part1, j * kLn2Part2);
	return Add(sum, {j * kLn2Part3, 0});
}


// exp(y) for 0 <= y < 0.7: the Taylor series to y^28 leaves less than 2^-120.
constexpr DoubleDouble
TaylorExp(DoubleDouble y)
{
	return Polynomial(kInverseFactorials, y);
}


constexpr std::array<DoubleDouble, kExpTableSize>
MakeExpTable()
{
	// 2^((16i + m) / 512) = 2^(16i / 512) * 2^(m / 512): 48 series instead of 512 keep the
	// compiler's work small.
	std::array<DoubleDouble, kExpTableSize / 16> coarse{};
	for (int i = 0; i < kExpTableSize / 16; i++)
		coarse[i] = TaylorExp(Ln2Times(16 * i));
	std::array<DoubleDouble, 16> fine{};
	for (int m = 0; m < 16; m++)
		fine[m] = TaylorExp(Ln2Times(m));
	std::array<DoubleDouble, kExpTableSize> table{};
	for (int j = 0; j < kExpTableSize; j++)
		table[j] = Multiply(coarse[j / 16], fine[j % 16]);
	return table;
}


// 2^(j / 512), within 2^-103 relative (a test checks every entry).
inline constexpr std::array<DoubleDouble, kExpTableSize> kExpTable = MakeExpTable();

} // namespace math

#endif
