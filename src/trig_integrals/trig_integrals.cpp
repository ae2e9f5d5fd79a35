// gsl_Si(x), gsl_Ci(x), gsl_Ati(x): the sine, cosine and arctangent integrals
//   Si(x)  = int_0^x sin(t)/t dt              (odd)
//   Ci(x)  = -int_x^inf cos(t)/t dt, of |x|    (taken even, real part only)
//   Ati(x) = int_0^x arctan(t)/t dt           (odd)
//
// An argument of exactly zero (either sign) is answered without GSL: Si and
// Ati are +0 there, and Ci, which tends to -inf like gamma + ln|x|, is -inf.
// The test is an equality with 0, which a NaN fails: a NaN goes to GSL,
// which gives NaN back.  Si and Ci hand GSL |x|; Si restores the sign by
// negating for every x that is not greater than 0, so Si(-x) = -Si(x) bit
// for bit and a NaN stays NaN.
//
// Method, beyond GSL:
//   |x| = inf        Si = +-pi/2 and Ci = +0, the limits (GSL gives NaN).
//   Ci, |x| >= 2^31  the auxiliary functions f and g of the cosine integral
//                    from their asymptotic series, with sin and cos of x
//                    reduced exactly; below 2^31 GSL is within a few ulps
//                    of the local magnitude 1/x and is kept.
//   Si, finite x     GSL throughout: it takes sin and cos of x from the C
//                    library, which reduces every double exactly, and stays
//                    within one ulp of pi/2 up to DBL_MAX.
#include <cmath>
#include <limits>
#include <numbers>

#include <gsl/gsl_sf_expint.h>

#include "cosine_integral.h"
#include "gsl/call.h"
#include "plugin.h"

namespace {

// From 2^31 on GSL forms sin x and cos x with its own reduction, which
// loses the argument: about half the results are off by up to 1.7e-7 of
// 1/x at 2^31, beyond 1.7e10 they are garbage (Ci(1e19) = -2.89), and from
// 5e38 they are infinite or NaN.
constexpr double ci_asymptotic_from = 0x1p31;

} // namespace

MATHPHYS_EXPORT value gsl_Si(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Si>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const double x = RVAL(arg[0]);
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
    const double x = RVAL(arg[0]);
    if (x == 0.0)
        return mathphys::result(-std::numeric_limits<double>::infinity());
    const double ax = std::fabs(x);
    // Ci tends to 0 as |x| grows, through both signs: +0 at the limit.
    if (std::isinf(ax))
        return mathphys::result(0.0);
    if (ax >= ci_asymptotic_from)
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
    const double x = RVAL(arg[0]);
    if (x == 0.0)
        return mathphys::result(0.0);

    gsl_sf_result r;
    const int status = gsl_sf_atanint_e(x, &r);
    return mathphys::result(mathphys::gsl_value(status, r));
}
