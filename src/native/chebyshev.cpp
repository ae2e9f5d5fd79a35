// Tn(n, x): the Chebyshev polynomial of the first kind T_n(x).
//
// Method:
//   |x| <= 1, or x NaN : T_n(x) = cos(n * arccos x), in long double: the
//                        product n * acosl(x) is rounded once and passed to
//                        cosl.  A NaN point gives NaN.
//   |x| > 1            : arccos has no real value there, but T_n is a
//                        polynomial: T_n(x) = cosh(n * arccosh |x|), negated
//                        for x < -1 and odd n.  Degree 0 gives 1 at every such
//                        point, infinities included (0 * arccosh(inf) would be
//                        NaN); T_n(+inf) = +inf for n != 0.
// A negative degree gives the value of its absolute value, since both
// cos and cosh are even; n = INT_MIN converts to long double exactly.
#include <cmath>

#include "plugin.h"

MATHPHYS_EXPORT value Tn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::Tn>(nargs, arg))
        return mathphys::rejected();
    const int n = IVAL(arg[0]);
    const double x = RVAL(arg[1]);
    const long double xl = x;
    const long double nl = n;

    long double t;
    if (!(std::fabs(x) > 1.0)) {
        t = cosl(nl * acosl(xl));
    } else if (n == 0) {
        t = 1.0L;
    } else {
        t = coshl(nl * acoshl(fabsl(xl)));
        if (x < -1.0 && n % 2 != 0)
            t = -t;
    }
    return mathphys::result(static_cast<double>(t));
}
