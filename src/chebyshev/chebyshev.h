// The Chebyshev polynomial of the first kind T_n(x): the algorithm of the
// export Tn (chebyshev.cpp), with no records.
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
#ifndef MATHPHYS_SRC_CHEBYSHEV_CHEBYSHEV_H
#define MATHPHYS_SRC_CHEBYSHEV_CHEBYSHEV_H

#include <cmath>

#include "plugin.h" // the x87 format check

namespace mathphys {

// T_n(x) in long double; the caller narrows it to double once, at the store.
inline long double chebyshev(int n, double x)
{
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
    return t;
}

} // namespace mathphys

#endif
