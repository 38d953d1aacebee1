// Exp, Sin and Cos of every double in the input (eight bytes each, in the machine's order) are
// MPFR's correctly rounded values: the long sweep beside the tests' random arguments.
#include "math/Functions.h"
#include "tests/support/mpfr_reference.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <mpfr.h>

namespace {

void
check(const char* name, double (*ours)(double), test::MpfrFunction reference, double x)
{
	const double value = ours(x);
	const double expected = test::CorrectlyRounded(reference, x);
	const bool bothNaN = value != value && expected != expected;
	if (!bothNaN && std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(expected)) {
		std::fprintf(stderr, "%s(%a) = %a, correctly rounded %a\n", name, x, value, expected);
		std::abort();
	}
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	for (size_t offset = 0; offset + sizeof(double) <= size; offset += sizeof(double)) {
		double x;
		std::memcpy(&x, data + offset, sizeof(double));
		check("Exp", math::Exp, mpfr_exp, x);
		check("Sin", math::Sin, mpfr_sin, x);
		check("Cos", math::Cos, mpfr_cos, x);
	}
	return 0;
}
