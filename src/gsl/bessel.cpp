// gsl_Jn(n, x): the Bessel function of the first kind J_n(x) of integer order.
//
// GSL reduces a negative order by negating it, which overflows an int for
// INT_MIN (and then spends seconds before giving NaN): that order gives NaN
// at once.  A NaN point gives NaN without the call, which would otherwise run
// its continued fraction to the iteration limit.
#include <climits>
#include <cmath>

#include <gsl/gsl_sf_bessel.h>

#include "gsl_call.h"
#include "plugin.h"

MATHPHYS_EXPORT value gsl_Jn(int nargs, const value *arg, void *)
{
    const mathphys::boundary guard;
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Jn>(nargs, arg))
        return mathphys::rejected();
    const int n = IVAL(arg[0]);
    const double x = RVAL(arg[1]);
    if (n == INT_MIN || std::isnan(x))
        return mathphys::result(mathphys::not_a_number);

    gsl_sf_result J;
    const int status = gsl_sf_bessel_Jn_e(n, x, &J);
    return mathphys::result(mathphys::gsl_value(status, J));
}
