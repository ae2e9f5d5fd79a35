// gsl_Lna(n, a, x): the generalised Laguerre polynomial L_n^a(x).
//
// Method.  GSL's gsl_sf_laguerre_n answers, except in the regions below where its
// own algorithm returns plainly wrong values; there the plug-in computes the
// polynomial itself (methods.h):
//   -1 < a < 0, x > 0, n >= 5 : GSL sums the polynomial term by term, from
//       the term x^n / n! down, and the terms cancel: the error passes 1e3
//       ulp near n = 8 and 1e-6 of the value near n = 23, the sum is wrong
//       at every x from n ~ 200, and from n ~ 1000 the top term under- or
//       overflows and GSL returns 0 or NaN.  The three-term recurrence in
//       the degree, the method GSL itself uses for a >= 0, has no such
//       cancellation (laguerre/recurrence.cpp).
//   n > 10^7, a > -1, 0 < x < 2(a + 1) + 4n (outside the series region
//       below) : GSL's large-degree form (the
//       asymptotic 1F1 expansion, which it tries before its recurrence)
//       misses the sign and the size of the polynomial (at n = 10^7 + 1,
//       a = 1/2, x = 100 it gives +2.48e20 where L = -2.48e20; at a = -1/2,
//       x = 100, 7.8e17 where L = 4.9e17): the same recurrence, decided by
//       GSL's own test, evaluated as GSL evaluates it.
//   a > 2^20, x < 0 or (x > 0 and n < 5), n >= 2 : GSL's sum of the
//       hypergeometric series 1F1(-n; a + 1; x) scaled by
//       exp(ln Gamma(a + n + 1) - ln Gamma(a + 1) - ln n!), where the two
//       ln Gamma values of size a ln a cancel: the error passes 1e-9 of the
//       value at a = 2^20, 1e-6 at a ~ 1e9, and from a ~ 1e14 the value is
//       wrong in every digit (L_3^(1e20)(-1) = 1.7e59, GSL 0.17).  The same
//       recurrence; for a > -1 and x < 0 every term of it is positive.
//   (x < 0, a > -1, n > 2^16 is no longer GSL's: see laguerre_outer below.)
//   GSL reports an overflow or underflow, or returns an infinity or NaN:
//       its recurrence meets inf - inf (NaN), its sums report an overflow
//       with the value 0, and its exponential scaling overflows where the
//       value is a double.  The recurrence carries its own binary exponent
//       and so knows the value or, beyond the double range, the sign of the
//       infinity (below a = -1, where it cancels, the series about 0 first
//       where that does not: laguerre/outer.cpp).  At x = 0 (below a = -1) GSL's product itself
//       overflows on the way to a finite value; it is formed again with the exponent kept apart.
//   0 < n x <= (a + 1) / 4, a > -1, n > loop_degree_limit : there GSL's
//       recurrence loses about n^2 eps / 20 of the value (1.7e-5 at
//       n = 2 10^6, a = 2.54, x = 2.2e-308, where L is within 1e-300 of
//       L_n^a(0)).  The closed form at 0 below times the series of the
//       polynomial about 0, whose terms fall by at least 4k (laguerre/near_zero.cpp).
//   n > 2^24, 0 < x < 1, a > -1 (beyond the region above) : inside GSL's
//       large-degree region, where the recurrence in its place would take
//       up to 17 s, a Bessel form of the polynomial (laguerre/bessel_form.cpp).
//   n > 2^16, 0 < x <= 4n + 2a + 2, a > -1 (beyond the regions
//       above) : GSL's recurrence, about 6 ns a step, passes 0.4 ms at
//       n = 2^16 and loses digits (1.5e-7 of the value at n = 1283290,
//       a = 4.01, x = 0.0028, 2e-8 in the oscillation), and in the two
//       regions above GSL's large-degree form is wrong and the recurrence in
//       its place takes up to 20 s.  In time independent of the degree
//       (laguerre/oscillation.cpp): Tricomi's convergent series of Bessel
//       functions J_(a+k)(2 sqrt(N x)), N = n + (a + 1)/2, as far as the
//       majorant of its terms stays below e^24 (x ~ 1758 at n = 2^16, 56000
//       at INT_MAX; every finite value lies there), within 5e-14 of the
//       local magnitude against mpmath (laguerre/tricomi.cpp), for
//       -1 < a <= 256 or 16 a^2 <= n; beyond, where the value is beyond the
//       double range except near its zeros, the infinity of the sign of the
//       Bessel form up to x = 3N and of the Airy form through the turning
//       point for -1 < a <= 64 or 16 a^2 <= n, and for larger a, where the
//       Bessel form's phase drifts by about a^2/n, of the Airy form about
//       the two turning points 2N -+ sqrt((2n + 1)(2n + 2a + 1)).
// Elsewhere the result is GSL's, bit for bit.
//
// Outside the oscillation, before all of the above except the limits at an
// infinite argument and x = 0 (laguerre/outer.cpp, which gives the cases):
//   a > -1, x >= 4n + 2a - 3 : a bound from the recurrence's ratios shows
//       the value beyond the double range wherever it is (at every degree
//       from about 900, and always from 2^16): (-1)^n inf.  (GSL's
//       recurrence overflows there and the plug-in's ran to give the same.)
//   n > 2^16 : GSL's every form takes n steps there (its scaled sum for
//       x < 0, 0.13 s at 2^24, off by 1e-16 n ln n; its recurrence, or its
//       term-by-term sum for a <= -1; seconds at 2^31).  The dominant-term
//       rules of the recurrence, the sign of the band x ~ a of a parameter
//       beyond 2^100, and the series about 0 summed around its largest terms
//       where they have one sign (x < 0 with a > -1; x > 0 with a < -n), or
//       where it ends soon and does not cancel (a <= -1).
// Before GSL: a NaN parameter or point gives NaN (GSL would return 1 at
// n = 0); an infinite parameter or point gives the limit of the leading term
// (a - x)^n / n!; and x = 0 beyond loop_degree_limit takes the closed form of
// laguerre/near_zero.cpp.
#include <cmath>
#include <limits>

#include <gsl/gsl_sf_laguerre.h>

#include "gsl/call.h"
#include "methods.h"
#include "plugin.h"

namespace {

// Parameters above which GSL's scaled hypergeometric sum loses more than
// 1e-9 of the value to the difference of its ln Gamma values.
constexpr double large_parameter = 0x1p20;

// The arguments for which GSL's gsl_sf_laguerre_n takes its term-by-term sum
// with -1 < a < 0, its large-degree form (the tests in GSL's order and
// arithmetic), or its scaled hypergeometric sum with a large parameter or
// degree.
bool gsl_form_unsound(int n, double a, double x)
{
    if (n >= 2 && a > large_parameter && (x < 0.0 || (x > 0.0 && n < 5)))
        return true;
    if (!(x > 0.0 && a > -1.0))
        return false;
    if (a < 0.0 && n >= 5)
        return true;
    return n > 1.0e+07 && x < 2.0 * (a + 1.0) + 4.0 * n;
}

} // namespace

MATHPHYS_EXPORT value gsl_Lna(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Lna>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const double a = RVAL(arg[1]);
    const double x = RVAL(arg[2]);
    if (std::isnan(a) || std::isnan(x))
        return mathphys::result(mathphys::not_a_number);
    if (n >= 1 && (std::isinf(a) || std::isinf(x)))
        return mathphys::result(mathphys::laguerre_at_infinity(n, a, x));
    if (x == 0.0 && n > mathphys::loop_degree_limit)
        return mathphys::result(mathphys::laguerre_at_zero(n, a));
    double outer = 0.0;
    if (mathphys::laguerre_outer(n, a, x, &outer))
        return mathphys::result(outer);
    if (x > 0.0 && a > -1.0 && n > mathphys::loop_degree_limit &&
        static_cast<double>(n) * x <= 0.25 * (a + 1.0))
        return mathphys::result(mathphys::laguerre_near_zero(n, a, x));
    if (mathphys::laguerre_bessel_applies(n, a, x))
        return mathphys::result(mathphys::laguerre_bessel(n, a, x));
    if (mathphys::laguerre_oscillation_applies(n, a, x))
        return mathphys::result(mathphys::laguerre_oscillation(n, a, x));
    if (gsl_form_unsound(n, a, x))
        return mathphys::result(mathphys::laguerre_recurrence(n, a, x));

    gsl_sf_result L;
    const int status = gsl_sf_laguerre_n_e(n, a, x, &L);
    if (status == GSL_EDOM)
        return mathphys::result(mathphys::not_a_number);
    if (status != GSL_SUCCESS || !std::isfinite(L.val)) {
        if (x == 0.0)
            return mathphys::result(mathphys::laguerre_product_at_zero(n, a));
        // Below a = -1 the recurrence cancels where the value is small.
        double series = 0.0;
        if (a <= -1.0 && mathphys::laguerre_series_about_zero(n, a, x, &series))
            return mathphys::result(series);
        return mathphys::result(mathphys::laguerre_recurrence(n, a, x));
    }
    return mathphys::result(L.val);
}
