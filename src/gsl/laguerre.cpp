// gsl_Lna(n, a, x): the generalised Laguerre polynomial L_n^a(x).
//
// Method.  GSL's gsl_sf_laguerre_n answers, except in four regions where its
// own algorithm returns plainly wrong values; there the plug-in computes the
// polynomial itself (laguerre.h):
//   -1 < a < 0, x > 0, n >= 5 : GSL sums the polynomial term by term, from
//       the term x^n / n! down, and the terms cancel: the error passes 1e3
//       ulp near n = 8 and 1e-6 of the value near n = 23, the sum is wrong
//       at every x from n ~ 200, and from n ~ 1000 the top term under- or
//       overflows and GSL returns 0 or NaN.  The three-term recurrence in
//       the degree, the method GSL itself uses for a >= 0, has no such
//       cancellation (laguerre_recurrence.cpp).
//   n > 10^7, a > -1, 0 < x < 2(a + 1) + 4n : GSL's large-degree form (the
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
//   GSL reports an overflow or underflow, or returns an infinity or NaN:
//       its recurrence meets inf - inf (NaN), its sums report an overflow
//       with the value 0, and its exponential scaling overflows where the
//       value is a double.  The recurrence carries its own binary exponent
//       and so knows the value or, beyond the double range, the sign of the
//       infinity.  At x = 0 (below a = -1) GSL's product itself overflows on
//       the way to a finite value; it is formed again with the exponent kept
//       apart.
// Elsewhere the result is GSL's, bit for bit.
//
// Before GSL: a NaN parameter or point gives NaN (GSL would return 1 at
// n = 0); an infinite parameter or point gives the limit of the leading term
// (a - x)^n / n!; and x = 0 beyond loop_degree_limit takes the closed form of
// laguerre_zero.cpp.
#include <cmath>

#include <gsl/gsl_sf_laguerre.h>

#include "gsl_call.h"
#include "laguerre.h"
#include "plugin.h"

namespace {

// Parameters above which GSL's scaled hypergeometric sum loses more than
// 1e-9 of the value to the difference of its ln Gamma values.
constexpr double large_parameter = 0x1p20;

// The arguments for which GSL's gsl_sf_laguerre_n takes its term-by-term sum
// with -1 < a < 0, its large-degree form (the tests in GSL's order and
// arithmetic), or its scaled hypergeometric sum with a large parameter.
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
    const int n = IVAL(arg[0]);
    const double a = RVAL(arg[1]);
    const double x = RVAL(arg[2]);
    if (std::isnan(a) || std::isnan(x))
        return mathphys::result(mathphys::not_a_number);
    if (n >= 1 && (std::isinf(a) || std::isinf(x)))
        return mathphys::result(mathphys::laguerre_at_infinity(n, a, x));
    if (x == 0.0 && n > mathphys::loop_degree_limit)
        return mathphys::result(mathphys::laguerre_at_zero(n, a));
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
