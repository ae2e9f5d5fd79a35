// The cosine integral at large arguments, from the asymptotic series of its
// auxiliary functions.
#ifndef MATHPHYS_SRC_TRIG_INTEGRALS_COSINE_INTEGRAL_H
#define MATHPHYS_SRC_TRIG_INTEGRALS_COSINE_INTEGRAL_H

#include <cmath>

namespace mathphys {

// From 2^31 on GSL's gsl_sf_Ci_e forms sin x and cos x with its own
// reduction, which loses the argument: about half the results are off by up
// to 1.7e-7 of 1/x at 2^31, beyond 1.7e10 they are garbage
// (Ci(1e19) = -2.89), and from 5e38 they are infinite or NaN.  Below 2^31
// GSL is within a few ulps of the local magnitude 1/x and is kept.
constexpr double ci_asymptotic_from = 0x1p31;

// Ci(x) = f(x) sin x - g(x) cos x for x >= 2^31 (DLMF 6.2(ii)), with
//   f(x) ~ (1/x)   (1 - 2!/x^2 + 4!/x^4 - ...),
//   g(x) ~ (1/x^2) (1 - 3!/x^2 + 5!/x^4 - ...)      (DLMF 6.12(ii)).
// At x >= 2^31, 1/x^2 <= 2^-62: the second terms are below 2^-59 of the
// first and the third below 2^-117, beneath the long double's 2^-64, so two
// terms of each series are exact to working precision and the truncation
// error is below the first neglected term.  The long double sinl and cosl
// reduce every double exactly, so the result is within about one ulp of the
// local magnitude 1/x, also where Ci is near a zero.  1/x stays normal in
// long double up to DBL_MAX, and the single narrowing rounds a subnormal
// result once.
inline double ci_asymptotic(double ax)
{
    const long double x = ax;
    const long double r = 1.0L / x;
    const long double r2 = r * r;
    const long double f = r * (1.0L - 2.0L * r2);
    const long double g = r2 * (1.0L - 6.0L * r2);
    long double sn = 0.0L;
    long double cn = 0.0L;
    sincosl(x, &sn, &cn);
    return static_cast<double>(f * sn - g * cn);
}

} // namespace mathphys

#endif
