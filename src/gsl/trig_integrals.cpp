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
#include <cmath>
#include <limits>

#include <gsl/gsl_sf_expint.h>

#include "gsl_call.h"
#include "plugin.h"

MATHPHYS_EXPORT value gsl_Si(int nargs, const value *arg, void *)
{
    const mathphys::boundary guard;
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Si>(nargs, arg))
        return mathphys::rejected();
    const double x = RVAL(arg[0]);
    if (x == 0.0)
        return mathphys::result(0.0);

    gsl_sf_result r;
    const double s = mathphys::gsl_value(gsl_sf_Si_e(std::fabs(x), &r), r);
    return mathphys::result(x > 0.0 ? s : -s);
}

MATHPHYS_EXPORT value gsl_Ci(int nargs, const value *arg, void *)
{
    const mathphys::boundary guard;
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Ci>(nargs, arg))
        return mathphys::rejected();
    const double x = RVAL(arg[0]);
    if (x == 0.0)
        return mathphys::result(-std::numeric_limits<double>::infinity());

    gsl_sf_result r;
    const double s = mathphys::gsl_value(gsl_sf_Ci_e(std::fabs(x), &r), r);
    return mathphys::result(s);
}

MATHPHYS_EXPORT value gsl_Ati(int nargs, const value *arg, void *)
{
    const mathphys::boundary guard;
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Ati>(nargs, arg))
        return mathphys::rejected();
    const double x = RVAL(arg[0]);
    if (x == 0.0)
        return mathphys::result(0.0);

    gsl_sf_result r;
    const int status = gsl_sf_atanint_e(x, &r);
    return mathphys::result(mathphys::gsl_value(status, r));
}
