// C(x), S(x): the Fresnel cosine and sine integrals
//     C(x) = int_0^x cos(pi t^2 / 2) dt,   S(x) = int_0^x sin(pi t^2 / 2) dt.
// The algorithm and its Method are in fresnel.h.
#include "fresnel.h"

#include "plugin.h"

MATHPHYS_EXPORT value C(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::C>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const long double xi = RVAL(arg[0]);
    return mathphys::result(static_cast<double>(mathphys::fresnel_c(xi)));
}

MATHPHYS_EXPORT value S(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::S>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const long double xi = RVAL(arg[0]);
    return mathphys::result(static_cast<double>(mathphys::fresnel_s(xi)));
}
