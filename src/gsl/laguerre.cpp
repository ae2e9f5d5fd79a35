// gsl_Lna(n, a, x): the generalised Laguerre polynomial L_n^a(x).
//
// Method.  GSL's gsl_sf_laguerre_n answers, except in five regions where its
// own algorithm returns plainly wrong values; there the plug-in computes the
// polynomial itself (laguerre.h):
//   -1 < a < 0, x > 0, n >= 5 : GSL sums the polynomial term by term, from
//       the term x^n / n! down, and the terms cancel: the error passes 1e3
//       ulp near n = 8 and 1e-6 of the value near n = 23, the sum is wrong
//       at every x from n ~ 200, and from n ~ 1000 the top term under- or
//       overflows and GSL returns 0 or NaN.  The three-term recurrence in
//       the degree, the method GSL itself uses for a >= 0, has no such
//       cancellation (laguerre_recurrence.cpp).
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
//   x < 0, a > -1, 2^20 < n <= 2^24 : the same scaled sum, whose logarithm
//       ln Gamma(a + n + 1) - ln Gamma(a + 1) - ln n! cancels n ln n: the
//       error is about 1e-16 n ln n of the value (1e-8 at n = 2^24 + 1,
//       a = 1/2, x = -1e-6).  The same recurrence.  (Beyond 2^24 GSL's sum,
//       a little faster than the extended recurrence (0.13 s and 0.15 s at
//       n = 2^24 + 1), is kept: its error reaches 1e-6 near n ~ 5e8.)
//   GSL reports an overflow or underflow, or returns an infinity or NaN:
//       its recurrence meets inf - inf (NaN), its sums report an overflow
//       with the value 0, and its exponential scaling overflows where the
//       value is a double.  The recurrence carries its own binary exponent
//       and so knows the value or, beyond the double range, the sign of the
//       infinity.  At x = 0 (below a = -1) GSL's product itself overflows on
//       the way to a finite value; it is formed again with the exponent kept
//       apart.
//   0 < n x <= (a + 1) / 4, a > -1, n > loop_degree_limit : there GSL's
//       recurrence loses about n^2 eps / 20 of the value (1.7e-5 at
//       n = 2 10^6, a = 2.54, x = 2.2e-308, where L is within 1e-300 of
//       L_n^a(0)).  The closed form at 0 below times the series of the
//       polynomial about 0, whose terms fall by at least 4k (laguerre_zero.cpp).
//   n > 2^24, 0 < x < 1, a > -1 (beyond the region above) : inside GSL's
//       large-degree region, where the recurrence in its place would take
//       up to 17 s, a Bessel form of the polynomial (laguerre_bessel.cpp).
//   n > 2^16, -1 < a <= 64, 0 < x <= 4n + 2a + 2 (beyond the regions
//       above) : GSL's recurrence, about 6 ns a step, passes 0.4 ms at
//       n = 2^16 and loses digits (1.5e-7 of the value at n = 1283290,
//       a = 4.01, x = 0.0028, 2e-8 in the oscillation), and in the two
//       regions above GSL's large-degree form is wrong and the recurrence in
//       its place takes up to 20 s.  In time independent of the degree
//       (laguerre_oscillation.cpp): Tricomi's convergent series of Bessel
//       functions J_(a+k)(2 sqrt(N x)), N = n + (a + 1)/2, as far as the
//       majorant of its terms stays below e^24 (x ~ 1758 at n = 2^16, 56000
//       at INT_MAX; every finite value lies there), within 5e-14 of the
//       local magnitude against mpmath (laguerre_tricomi.cpp); beyond, where
//       the value is beyond the double range except near its zeros, the
//       infinity of the sign of the Bessel form up to x = 3N and of the Airy
//       form through the turning point.
// Elsewhere the result is GSL's, bit for bit.
//
// Beyond degree 2^24, where each of GSL's loops and the recurrence take a
// tenth of a second to seconds, two cheap bounds first settle the arguments
// at which the value is certainly beyond the double range (for a > -1), so
// that no loop runs only to overflow:
//   x >= 1.1 (4n + 2a + 3) : every zero of L_n^a lies below 4n + 2a + 9/4, so
//       L_n^a(x) = ((-1)^n / n!) prod (x - x_i) has the sign (-1)^n and a
//       size of at least (0.4 n)^n / n! > 1.08^n / (e sqrt n): (-1)^n inf.
//   x < 0 : every term is positive and the one of index k is at least
//       (n - 1 choose k - 1) |x|^k / k!; at k ~ sqrt(n |x|), near the largest
//       term, a logarithm above 720 (the double range ends at e^709.78)
//       gives +inf.
//
// Before GSL: a NaN parameter or point gives NaN (GSL would return 1 at
// n = 0); an infinite parameter or point gives the limit of the leading term
// (a - x)^n / n!; and x = 0 beyond loop_degree_limit takes the closed form of
// laguerre_zero.cpp.
#include <cmath>
#include <limits>

#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_sf_laguerre.h>

#include "gsl_call.h"
#include "laguerre.h"
#include "plugin.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Parameters above which GSL's scaled hypergeometric sum loses more than
// 1e-9 of the value to the difference of its ln Gamma values.
constexpr double large_parameter = 0x1p20;

// Degrees above which GSL's scaled sum at x < 0 loses more than 1e-9 of the
// value to the difference of its logarithms.
constexpr int large_degree = 1 << 20;

// The arguments for which GSL's gsl_sf_laguerre_n takes its term-by-term sum
// with -1 < a < 0, its large-degree form (the tests in GSL's order and
// arithmetic), or its scaled hypergeometric sum with a large parameter or
// degree.
bool gsl_form_unsound(int n, double a, double x)
{
    if (n >= 2 && a > large_parameter && (x < 0.0 || (x > 0.0 && n < 5)))
        return true;
    if (x < 0.0 && a > -1.0 && n > large_degree && n <= mathphys::loop_degree_limit << 8)
        return true;
    if (!(x > 0.0 && a > -1.0))
        return false;
    if (a < 0.0 && n >= 5)
        return true;
    return n > 1.0e+07 && x < 2.0 * (a + 1.0) + 4.0 * n;
}

// Degrees from which the value is first tested against the bounds above.
constexpr int long_loop_degree = 1 << 24;
// Beyond e^720 a value is certainly above the largest double, e^709.78, even
// with the rounding of the logarithms that bound it.
constexpr double beyond_double_log = 720.0;

// The value's infinity where the bounds above show it to be beyond the double
// range (n > long_loop_degree, -1 < a, a and x finite); 0 where they do not.
double certain_overflow(int n, double a, double x)
{
    const double dn = n;
    if (x >= 1.1 * (4.0 * dn + 2.0 * a + 3.0))
        return n % 2 == 0 ? infinity : -infinity;
    if (x < 0.0) {
        const double k = std::fmin(dn, std::fmax(1.0, std::floor(std::sqrt(dn * -x))));
        const auto uk = static_cast<unsigned int>(k);
        gsl_sf_result choose, fact;
        if (gsl_sf_lnchoose_e(static_cast<unsigned int>(n) - 1U, uk - 1U, &choose) != GSL_SUCCESS ||
            gsl_sf_lnfact_e(uk, &fact) != GSL_SUCCESS)
            return 0.0;
        if (choose.val + k * std::log(-x) - fact.val > beyond_double_log)
            return infinity;
    }
    return 0.0;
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
    if (x > 0.0 && a > -1.0 && n > mathphys::loop_degree_limit &&
        static_cast<double>(n) * x <= 0.25 * (a + 1.0))
        return mathphys::result(mathphys::laguerre_near_zero(n, a, x));
    if (n > long_loop_degree && a > -1.0) {
        const double beyond = certain_overflow(n, a, x);
        if (beyond != 0.0)
            return mathphys::result(beyond);
    }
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
    if (status != GSL_SUCCESS || !std::isfinite(L.val))
        return mathphys::result(x == 0.0 ? mathphys::laguerre_product_at_zero(n, a)
                                         : mathphys::laguerre_recurrence(n, a, x));
    return mathphys::result(L.val);
}
