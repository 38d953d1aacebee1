// exp, sin and cos of a double correctly rounded, from MPFR at 256 bits, for the tests of
// math/ (a double rounding would need an exact value within 2^-256 of a midpoint).
#ifndef TESTS_SUPPORT_MPFR_REFERENCE_H
#define TESTS_SUPPORT_MPFR_REFERENCE_H

#include <mpfr.h>

namespace test {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);


inline double
CorrectlyRounded(MpfrFunction function, double x)
{
	mpfr_t value;
	mpfr_init2(value, 256);
	mpfr_set_d(value, x, MPFR_RNDN);
	function(value, value, MPFR_RNDN);
	const double result = mpfr_get_d(value, MPFR_RNDN);
	mpfr_clear(value);
	return result;
}

} // namespace test

#endif
