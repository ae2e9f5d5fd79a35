// gsl_Jn(n, x): the Bessel function of the first kind J_n(x) of integer order.
//
// GSL reduces a negative order by negating it, which overflows an int for
// INT_MIN (and then spends seconds before giving NaN): that order gives NaN
// at once.  A NaN point gives NaN without the call, which would otherwise run
// its continued fraction to the iteration limit.
//
// Method, with m = |n| and J_{-n} = (-1)^n J_n, J_n(-x) = (-1)^n J_n(x):
//   x = +-inf                J_n -> 0: +0 (GSL gives NaN).
//   m >= 2, m < |x|,         Debye's expansion with the phase reduced
//   sqrt(x^2 - m^2) >= 2^11, exactly (bessel/debye.h).  GSL forms the phase
//   outside the turning-     x - (n/2 + 1/4) pi, or Olver's, in double, and
//   point band               loses about |x| 2^-53 of it: measured, 100 to
//                            650 ulps of the amplitude at 1e3 to 4e3 for
//                            orders up to 50 (2e3 to 1.8e4 above 50), 4e-13
//                            relative at 1e4, 1e-8 near 1e9, the sign
//                            wrong from about 1e15.
//   m >= 46341, x != 0,      GSL's real-order Jnu at (m, |x|).
//   elsewhere  GSL's Jn
//                            squares the order in int, which overflows from
//                            46341 on, and then picks an expansion that does
//                            not hold (J_50000(50000) = NaN); Jnu forms it
//                            in double and takes Olver's uniform expansion.
//   otherwise                GSL's Jn, bit for bit.
// m = 0 and 1 stay with GSL's J0 and J1 at every finite x: they reduce the
// phase themselves and are right throughout.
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

// The first order whose square GSL's Jn cannot form in int: 46341^2 > 2^31.
constexpr int int_square_limit = 46341;

} // namespace

MATHPHYS_EXPORT value gsl_Jn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Jn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const double x = RVAL(arg[1]);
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
            const auto J = static_cast<double>(mathphys::debye_J_twofold(m, ax));
            return mathphys::result(negate ? -J : J);
        }
    }
    // Jnu reports x = 0 as outside its domain; GSL's Jn answers J_n(0) = 0
    // before it squares the order.
    if (m >= int_square_limit && x != 0.0) {
        long double t = 0.0L;
        if (mathphys::bessel_turning_point(m, ax, &t)) {
            const auto J = static_cast<double>(t);
            return mathphys::result(negate ? -J : J);
        }
        gsl_sf_result J;
        const double v = mathphys::gsl_value(gsl_sf_bessel_Jnu_e(m, ax, &J), J);
        return mathphys::result(negate ? -v : v);
    }

    gsl_sf_result J;
    const int status = gsl_sf_bessel_Jn_e(n, x, &J);
    return mathphys::result(mathphys::gsl_value(status, J));
}
