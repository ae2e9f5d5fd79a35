// gsl_Am(u, k): the Jacobi amplitude am(u | k^2).
// The algorithm and its Method are in amplitude.h.
#include "amplitude.h"

#include "plugin.h"

MATHPHYS_EXPORT value gsl_Am(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Am>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const double u = RVAL(arg[0]);
    const double k = RVAL(arg[1]);
    return mathphys::result(mathphys::amplitude(u, k));
}
