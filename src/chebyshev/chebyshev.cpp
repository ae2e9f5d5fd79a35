// Tn(n, x): the Chebyshev polynomial of the first kind T_n(x).
// The algorithm and its Method are in chebyshev.h.
#include "chebyshev.h"

#include "plugin.h"

MATHPHYS_EXPORT value Tn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::Tn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const double x = RVAL(arg[1]);
    return mathphys::result(static_cast<double>(mathphys::chebyshev(n, x)));
}
