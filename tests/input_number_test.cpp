#include <gtest/gtest.h>

#include "input/RVFile.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>


namespace {

struct FloatCase
{
	const char* text;
	float expected;
};


// Bit for bit, so that -0 and 0 differ and every rounding step shows.
void
expect_same_float(float actual, float expected, const char* text)
{
	EXPECT_EQ(std::bit_cast<uint32_t>(actual), std::bit_cast<uint32_t>(expected))
		<< "text \"" << text << "\": got " << actual << ", expected " << expected;
}

} // namespace


TEST(InputNumber, StrToFloatReadsTheSystemsDecimalFormat)
{
	const FloatCase cases[] = {
		{"12.5", 12.5f},
		{"-3", -3.0f},
		{"007", 7.0f},
		{"12.", 12.0f},
		{"-0.25", -0.25f},
		{"3.14159", 3.14159f},
		{"0.000000001", 1e-9f},
		{"123456789", 123456789.0f},
		// The exponent always moves the point to the left, whatever its sign.
		{"1.5e-03", 0.0015f},
		{"1.5e+03", 0.0015f},
		{"12e-03", 0.012f},
		{"-2E-01", -0.2f},
		// Scanning goes on after the exponent's two digits.
		{"1e-035", 0.015f},
		{"2.5x-011", 0.251f},
	};
	for (const FloatCase& c : cases)
		expect_same_float(StrToFloat(c.text), c.expected, c.text);
}


TEST(InputNumber, StrToFloatMakesTextThatDoesNotStartWithADigitZeroWithTheSignItHad)
{
	const FloatCase cases[] = {
		{"", 0.0f},
		{"abc", 0.0f},
		{".5", 0.0f},
		{"+5", 0.0f},
		{"-abc", -0.0f},
		{"-", -0.0f},
		{"-.5", -0.0f},
	};
	for (const FloatCase& c : cases)
		expect_same_float(StrToFloat(c.text), c.expected, c.text);
}


TEST(InputNumber, StrToFloatIgnoresAnExponentCutShortByTheEnd)
{
	const FloatCase cases[] = {
		{"1e", 1.0f},
		{"1e-", 1.0f},
		{"1e-0", 1.0f},
		{"-2e", -2.0f},
		{"1.5e-0", 1.5f},
		{"-0e-", -0.0f},
		{"4.", 4.0f},
		{"4.e", 4.0f},
	};
	for (const FloatCase& c : cases)
		expect_same_float(StrToFloat(c.text), c.expected, c.text);
}


TEST(InputNumber, StrToFloatWrapsTheDivisorLikeInt32BeyondNinePlaces)
{
	// 10^10 wraps to 1410065408 and 10^12 to -727379968; from 10^32 on it is 0.
	const float inf = std::numeric_limits<float>::infinity();
	const FloatCase cases[] = {
		{"1e-10", static_cast<float>(1.0 / 1410065408)},
		{"3.e-12", static_cast<float>(3.0 / -727379968)},
		{"1e-40", inf},
		{"-1e-40", -inf},
		// Exponent "digits" below '0' make the count of places negative: divisor 1.
		{"7e-//", 7.0f},
	};
	for (const FloatCase& c : cases)
		expect_same_float(StrToFloat(c.text), c.expected, c.text);
	EXPECT_TRUE(std::isnan(StrToFloat("0e-40")));
}


TEST(InputNumber, StrToIntReadsAnOptionalMinusAndDigitsUpToTheFirstOtherCharacter)
{
	const struct
	{
		const char* text;
		int expected;
	} cases[] = {
		{"42", 42},
		{"-42", -42},
		{"12x5", 12},
		{"12.9", 12},
		{"007", 7},
		{"x1", 0},
		{"-", 0},
		{"+5", 0},
		{"", 0},
		{"2147483647", INT_MAX},
		{"-2147483648", INT_MIN},
		// Outside int32 the value wraps.
		{"2147483648", INT_MIN},
		{"4294967297", 1},
		{"-4294967295", 1},
	};
	for (const auto& c : cases)
		EXPECT_EQ(StrToInt(c.text), c.expected) << "text \"" << c.text << "\"";
}


TEST(InputNumber, PowMultipliesTheBaseExponentTimesWrappingLikeInt32)
{
	const struct
	{
		int base;
		int exponent;
		int expected;
	} cases[] = {
		{10, 3, 1000},
		{-2, 3, -8},
		{7, 0, 1},
		{7, -2, 1},
		{3, 4, 81},
		{0, 0, 1},
		{0, 5, 0},
		{10, 9, 1000000000},
		{10, 10, 1410065408},
		{2, 31, INT_MIN},
		{2, 32, 0},
		{-1, INT_MAX, -1},
		{10, INT_MAX, 0},
		{5, INT_MIN, 1},
	};
	for (const auto& c : cases)
		EXPECT_EQ(pow(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;

	// The same as multiplying step by step for a long odd power.
	uint32_t product = 1;
	for (int i = 0; i < 100001; i++)
		product *= 3u;
	EXPECT_EQ(pow(3, 100001), static_cast<int>(product));
}


TEST(InputNumber, DotAndDigitAcceptExactlyThePointAndTheTenDigits)
{
	for (int code = CHAR_MIN; code <= CHAR_MAX; code++) {
		const char c = static_cast<char>(code);
		EXPECT_EQ(Digit(c), c >= '0' && c <= '9') << "code " << code;
		EXPECT_EQ(Dot(c), c == '.') << "code " << code;
	}
}
