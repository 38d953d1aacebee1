// Comparisons for values that must come out bit for bit or to every printed
// digit, shared by the geometry and surface tests.
#ifndef TESTS_SUPPORT_EXACT_VALUES_H
#define TESTS_SUPPORT_EXACT_VALUES_H

#include <gtest/gtest.h>

#include "geometry/RVVertex.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>


namespace test {

inline std::uint32_t
Bits(float value)
{
	return std::bit_cast<std::uint32_t>(value);
}


// Seven significant digits, trailing zeros kept.
inline std::string
Digits(float value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%#.7g", (double)value);
	return text;
}


// Bitwise, so that -0 and +0 differ.
inline void
ExpectVertex(const RVVertex& actual, float x, float y, float z)
{
	EXPECT_EQ(Bits(actual.x), Bits(x)) << actual.x << " vs " << x;
	EXPECT_EQ(Bits(actual.y), Bits(y)) << actual.y << " vs " << y;
	EXPECT_EQ(Bits(actual.z), Bits(z)) << actual.z << " vs " << z;
}


// What `print` writes to standard output.
inline std::string
Printed(const std::function<void()>& print)
{
	std::fflush(stdout);
	testing::internal::CaptureStdout();
	print();
	std::fflush(stdout);
	return testing::internal::GetCapturedStdout();
}

} // namespace test

#endif
