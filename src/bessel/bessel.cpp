// gsl_Jn(n, x): the Bessel function of the first kind J_n(x) of integer
// order.  Forwards to GSL's Jn, with our own methods where GSL is wrong.
//
// Regions, in the order tried, with m = |n|, J_{-n} = (-1)^n J_n and
// J_n(-x) = (-1)^n J_n(x) (accuracy in units of the local magnitude, against
// tests/data/bessel.tsv; cost from make bench):
//
//   test                      method (file)                 accuracy  cost
//   n = INT_MIN or x NaN      NaN                           exact     -
//   x = +-inf                 +0, the limit                 exact     -
//   m >= 2, |x| > 2^11,       Debye's expansion, exact      4 ulps    0.3-0.6 us
//   m < |x|, debye_applies,   offset reduction (debye.h)
//   m^2 <= 2^12 |x|
//   the same, m^2 > 2^12 |x|  the same, delta as a twofold  2 ulps    0.7 us
//                             (debye_twofold.cpp)
//   m >= 46341, x != 0,       Olver's uniform expansion     40 ulps   0.3-0.5 us
//   m^2 - x^2 <= 200 m^(4/3)  (turning_point.cpp)
//   m >= 46341, x != 0        GSL's real-order Jnu (J_n     0         GSL
//                             far below the double range)
//   otherwise                 GSL's Jn, bit for bit         GSL's     GSL
//
// GSL's Jn reduces a negative order by negating it, which overflows for
// INT_MIN; squares the order in int, which overflows from 46341 on; and
// forms the phase of large x in double.  J_0 and J_1 stay with GSL at every
// finite x: they reduce the phase themselves.
#include <climits>
#include <cmath>

#include <gsl/gsl_sf_bessel.h>

#include "bessel/debye.h"
#include "bessel/methods.h"
#include "gsl/call.h"
#include "plugin.h"

namespace {

// A cheap first test: Debye's expansion needs sqrt(x^2 - m^2) >= 2^11, so
// |x| > 2^11.
constexpr double debye_from = 0x1p11;

// Beyond m^2/|x| = 2^12 the phase correction delta, of that size, is carried
// as a twofold: in long double it would carry more than an ulp of the value.
constexpr long double twofold_phase_from = 0x1p12L;

} // namespace

namespace mathphys {

int bessel_large_order(int m, double x, long double *value)
{
    if (bessel_turning_point(m, x, value))
        return GSL_SUCCESS;
    gsl_sf_result J;
    const int status = gsl_sf_bessel_Jnu_e(m, x, &J);
    *value = gsl_value(status, J);
    return status;
}

} // namespace mathphys

MATHPHYS_EXPORT value gsl_Jn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Jn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = mathphys::int_arg(arg[0]);
    const double x = mathphys::real_arg(arg[1]);
    if (n == INT_MIN || std::isnan(x))
        return mathphys::result(mathphys::not_a_number);
    if (std::isinf(x))
        return mathphys::result(0.0);

    const int m = n < 0 ? -n : n;
    const double ax = std::fabs(x);
    // (-1)^m once for a negative order and once for a negative point.
    const bool negate = (m % 2 == 1) && ((n < 0) != (x < 0.0));

    if (m >= 2 && ax > debye_from && m < ax) {
        const long double ml = m;
        const long double xl = ax;
        const long double w = std::sqrt((xl - ml) * (xl + ml));
        if (mathphys::debye_applies(ml, w)) {
            const auto J = static_cast<double>(ml * ml > twofold_phase_from * xl
                                                   ? mathphys::debye_J_twofold(m, ax)
                                                   : mathphys::debye_J(m, ax));
            return mathphys::result(negate ? -J : J);
        }
    }
    // Jnu reports x = 0 as outside its domain; GSL's Jn answers J_n(0) = 0
    // before it squares the order.
    if (m >= mathphys::jn_int_square_limit && x != 0.0) {
        long double J = 0.0L;
        mathphys::bessel_large_order(m, ax, &J);
        const auto v = static_cast<double>(J);
        return mathphys::result(negate ? -v : v);
    }

    gsl_sf_result J;
    const int status = gsl_sf_bessel_Jn_e(n, x, &J);
    return mathphys::result(mathphys::gsl_value(status, J));
}
