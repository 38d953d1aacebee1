#include "math/Functions.h"

#include "math/DoubleDouble.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>


namespace math {

namespace {

// 2 / pi in binary: word i holds bits 32i + 1 to 32i + 32 after the point, as far as the
// largest double needs.
constexpr std::uint32_t kTwoOverPi[] = {0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
	0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c,
	0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b,
	0xbdf9283b, 0x1ff897ff, 0xde05980f, 0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66,
	0x9e5fea2d, 0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046,
	0xfc7b6bab, 0xf0cfbc20, 0x9af4361d, 0xa9e39161};
constexpr int kTwoOverPiWords = sizeof(kTwoOverPi) / sizeof(kTwoOverPi[0]);

constexpr DoubleDouble kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
// Rounded down, so that every argument up to it is within pi / 4.
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

// The product of the significand with the window of 2 / pi: ten words of 2 / pi, two of the
// significand.
constexpr int kWindowWords = 10;
constexpr int kProductWords = kWindowWords + 2;
// The product's bit of one quarter turn (see reduce_quarter_turns).
constexpr int kUnitBit = 32 * kWindowWords - 2;


// (-1)^n / (2n + first)! for n = 0 to N - 1.
template <std::size_t N>
constexpr std::array<DoubleDouble, N>
alternating_series(int first)
{
	std::array<DoubleDouble, N> series{};
	for (std::size_t n = 0; n < N; n++) {
		const DoubleDouble term = kInverseFactorials[2 * n + first];
		series[n] = n % 2 == 0 ? term : DoubleDouble{-term.hi, -term.lo};
	}
	return series;
}


// sin a / a and cos a as series in a^2: for |a| <= pi / 4 they leave less than 2^-112.
constexpr std::array<DoubleDouble, 14> kSinSeries = alternating_series<14>(1);
constexpr std::array<DoubleDouble, 15> kCosSeries = alternating_series<15>(0);


// x = quadrant * pi / 2 + angle, modulo 2 pi.
struct Reduced
{
	int quadrant;
	DoubleDouble angle;
};


// Bits first to first + 31 of 2 / pi, bit 1 being the first after the point; the bits of its
// integer part (first < 1) are zeros.
std::uint32_t
two_over_pi_bits(int first)
{
	const int index = first - 1;
	if (index < 0)
		return index <= -32 ? 0 : kTwoOverPi[0] >> -index;
	const int word = index / 32;
	const int shift = index % 32;
	const std::uint32_t high = word < kTwoOverPiWords ? kTwoOverPi[word] : 0;
	const std::uint32_t low = word + 1 < kTwoOverPiWords ? kTwoOverPi[word + 1] : 0;
	return shift == 0 ? high : high << shift | low >> (32 - shift);
}


// 64 bits of the number held least significant word first in words, from bit first on; bits
// below 0 are zeros.
std::uint64_t
bits_from(const std::uint32_t (&words)[kProductWords], int first)
{
	const auto at
		= [&](int i) -> std::uint64_t { return i >= 0 && i < kProductWords ? words[i] : 0; };
	const int word = first >> 5;
	const int shift = first & 31;
	const std::uint64_t low = at(word) | at(word + 1) << 32;
	return shift == 0 ? low : low >> shift | at(word + 2) << (64 - shift);
}


// For a finite x > pi / 4, x = m 2^e with m the 53-bit significand, and x * 2 / pi is taken
// modulo 4 quarter turns: the bits of 2 / pi before bit e - 1 add multiples of 4 to it, so the
// integer product of m with the 320 bits from bit e - 1 on holds the quadrant and the fraction
// to 2^-265, with bit kUnitBit worth one quarter turn. No double comes nearer than about 2^-61
// quarter turns to a multiple of pi / 2, so the angle keeps at least 200 bits, of which it
// takes 106: within 2^-102 relative after the product with pi / 2.
Reduced
reduce_quarter_turns(double x)
{
	const std::uint64_t bits = BitsOf(x);
	const std::uint64_t significand
		= (bits & (((std::uint64_t)1 << 52) - 1)) | (std::uint64_t)1 << 52;
	const int e = (int)(bits >> 52) - 1075;

	std::uint32_t window[kWindowWords];
	for (int i = 0; i < kWindowWords; i++)
		window[i] = two_over_pi_bits(e - 1 + 32 * (kWindowWords - 1 - i));
	const std::uint32_t factor[2]
		= {(std::uint32_t)significand, (std::uint32_t)(significand >> 32)};
	std::uint32_t product[kProductWords] = {};
	for (int j = 0; j < 2; j++) {
		std::uint64_t carry = 0;
		for (int i = 0; i < kWindowWords; i++) {
			const std::uint64_t sum = (std::uint64_t)factor[j] * window[i] + product[i + j] + carry;
			product[i + j] = (std::uint32_t)sum;
			carry = sum >> 32;
		}
		product[kWindowWords + j] = (std::uint32_t)carry;
	}

	const int unitWord = kUnitBit / 32;
	const int unitShift = kUnitBit % 32;
	Reduced reduced;
	reduced.quadrant = (int)(product[unitWord] >> unitShift);
	// The fraction alone; from one half on, the angle is negative, from the next quadrant.
	product[unitWord] &= (1u << unitShift) - 1;
	const bool negative = (product[unitWord] >> (unitShift - 1)) != 0;
	if (negative) {
		std::uint64_t carry = 1;
		for (int i = 0; i <= unitWord; i++) {
			const std::uint64_t sum = (std::uint64_t)(std::uint32_t)~product[i] + carry;
			product[i] = (std::uint32_t)sum;
			carry = sum >> 32;
		}
		product[unitWord] &= (1u << unitShift) - 1;
		reduced.quadrant++;
	}
	reduced.quadrant &= 3;

	int top = unitWord;
	while (top > 0 && product[top] == 0)
		top--;
	const int leading = 32 * top + 31 - std::countl_zero(product[top]);
	const std::uint64_t mask = ((std::uint64_t)1 << 53) - 1;
	const double high
		= (double)(bits_from(product, leading - 52) & mask) * PowerOfTwo(leading - 52 - kUnitBit);
	const double low
		= (double)(bits_from(product, leading - 105) & mask) * PowerOfTwo(leading - 105 - kUnitBit);
	reduced.angle = Multiply(FastTwoSum(high, low), kHalfPi);
	if (negative)
		reduced.angle = {-reduced.angle.hi, -reduced.angle.lo};
	return reduced;
}


// sin(x + turns * pi / 2): sin x for 0 turns, cos x for 1.
double
sin_of_quarter_turns(double x, int turns)
{
	// NaN for a NaN or an infinity.
	if (x - x != 0)
		return x - x;
	const double magnitude = x < 0 ? -x : x;
	// sin x rounds to x and cos x to 1.
	if (magnitude < 0x1p-27)
		return turns == 0 ? x : 1;

	const Reduced reduced
		= magnitude <= kQuarterPi ? Reduced{0, {magnitude, 0}} : reduce_quarter_turns(magnitude);
	const int quadrant = reduced.quadrant + turns;
	const DoubleDouble square = Multiply(reduced.angle, reduced.angle);
	double value = quadrant % 2 == 0 ? Multiply(reduced.angle, Polynomial(kSinSeries, square)).hi
									 : Polynomial(kCosSeries, square).hi;
	if (quadrant & 2)
		value = -value;
	// sin is odd, cos even.
	return x < 0 && turns == 0 ? -value : value;
}

} // namespace


double
Sin(double x)
{
	return sin_of_quarter_turns(x, 0);
}


double
Cos(double x)
{
	return sin_of_quarter_turns(x, 1);
}

} // namespace math
