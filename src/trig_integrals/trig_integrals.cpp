// gsl_Si(x), gsl_Ci(x), gsl_Ati(x): the sine, cosine and arctangent integrals
//   Si(x)  = int_0^x sin(t)/t dt              (odd)
//   Ci(x)  = -int_x^inf cos(t)/t dt, of |x|    (taken even, real part only)
//   Ati(x) = int_0^x arctan(t)/t dt           (odd)
// Forwarding to GSL (gsl_sf_Si_e, gsl_sf_Ci_e, gsl_sf_atanint_e), with our
// own answers at 0, at the infinities and for Ci from |x| = 2^31 on.
//
// Regions, in the order the code tries them:
//
//   function  test          method (file)                     accuracy          cost
//   Si        x = +-0       +0                                exact             no GSL call
//             x = +-inf     +-pi/2, the limits (GSL: NaN)     nearest double    no GSL call
//             otherwise     GSL of |x|, negated unless x > 0  1.3 local ulps    30-180 ns
//   Ci        x = +-0       -inf, the limit of gamma + ln|x|  exact             no GSL call
//             x = +-inf     +0, the limit (GSL: NaN)          exact             no GSL call
//             |x| >= 2^31   the asymptotic series of the      0.5 local ulps    220 ns
//                           auxiliary functions
//                           (cosine_integral.h)
//             otherwise     GSL of |x|                        3.1 local ulps    36-240 ns
//   Ati       x = +-0       +0                                exact             no GSL call
//             otherwise     GSL                               1.8 local ulps    58 ns at 2.5
//
// Accuracy from make accuracy (docs/accuracy.md), costs (the raw column,
// without the boundary's 8 ns) from make bench (docs/benchmarks.md).  The
// tests for 0 are equalities, which a NaN fails: a NaN goes to GSL, which
// gives NaN back.  Si and Ci hand GSL |x|, so Si(-x) = -Si(x) and
// Ci(-x) = Ci(x) bit for bit.  Si stays GSL's up to DBL_MAX: GSL takes its
// sine and cosine from the C library there, which reduces every double
// exactly.
#include <cmath>
#include <limits>
#include <numbers>

#include <gsl/gsl_sf_expint.h>

#include "cosine_integral.h"
#include "gsl/call.h"
#include "plugin.h"

MATHPHYS_EXPORT value gsl_Si(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Si>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const double x = mathphys::real_arg(arg[0]);
    if (x == 0.0)
        return mathphys::result(0.0);
    // Si tends to pi/2 as x grows; the nearest double, negated for -inf.
    if (std::isinf(x))
        return mathphys::result(x > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0);

    gsl_sf_result r;
    const double s = mathphys::gsl_value(gsl_sf_Si_e(std::fabs(x), &r), r);
    return mathphys::result(x > 0.0 ? s : -s);
}

MATHPHYS_EXPORT value gsl_Ci(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Ci>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const double x = mathphys::real_arg(arg[0]);
    if (x == 0.0)
        return mathphys::result(-std::numeric_limits<double>::infinity());
    const double ax = std::fabs(x);
    // Ci tends to 0 as |x| grows, through both signs: +0 at the limit.
    if (std::isinf(ax))
        return mathphys::result(0.0);
    if (ax >= mathphys::ci_asymptotic_from)
        return mathphys::result(mathphys::ci_asymptotic(ax));

    gsl_sf_result r;
    const double s = mathphys::gsl_value(gsl_sf_Ci_e(ax, &r), r);
    return mathphys::result(s);
}

MATHPHYS_EXPORT value gsl_Ati(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Ati>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const double x = mathphys::real_arg(arg[0]);
    if (x == 0.0)
        return mathphys::result(0.0);

    gsl_sf_result r;
    const int status = gsl_sf_atanint_e(x, &r);
    return mathphys::result(mathphys::gsl_value(status, r));
}
