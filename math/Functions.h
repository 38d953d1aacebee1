// exp, sin and cos of doubles, rounded to nearest, computed with the same IEEE double operations
// on every platform, so that the module's numbers do not depend on a C library's. Each result
// is an approximation within 2^-100 relative, rounded once: it is the correctly rounded value
// unless the exact one lies within 2^-100 relative of a midpoint between two doubles. A NaN
// argument gives NaN; Exp(+inf) is +inf, Exp(-inf) +0, and Sin and Cos of an infinity NaN, as in
// the C library. Floating-point exception flags and errno are left as they come.
#ifndef MATH_FUNCTIONS_H
#define MATH_FUNCTIONS_H

namespace math {

double Exp(double x);
double Sin(double x);
double Cos(double x);

} // namespace math

#endif
