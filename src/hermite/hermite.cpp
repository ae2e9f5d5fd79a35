// Hn(n, x): the Hermite polynomial H_n(x), physicists' normalisation.
// The algorithm and its Method are in hermite.h.
#include "hermite.h"

#include "plugin.h"

MATHPHYS_EXPORT value Hn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::Hn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const long double x = RVAL(arg[1]);
    return mathphys::result(static_cast<double>(mathphys::hermite(n, x)));
}
