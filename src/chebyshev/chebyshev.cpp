// Tn(n, x): the Chebyshev polynomial of the first kind T_n(x).
// Native: our own code in x87 long double, no GSL; only the final store
// narrows to double.
//
// Regions, in the order the code tries them (chebyshev() in chebyshev.h):
//
//   test                 method                          accuracy                cost
//   |x| <= 1, or NaN     cos(n acos x)                   0.25 local ulps to      220-260 ns
//                                                        |n| = 100, 5 to 10^4;
//                                                        3.7e-10 of it beyond
//   |x| > 1, n = 0       1 (infinities included)         exact                   a few ns
//   |x| > 1              cosh(n acosh |x|), (-1)^n for   0.8 local ulps at       130 ns
//                        x < -1                          every degree
//
// Accuracy from make accuracy (docs/accuracy.md): on [-1, 1] the product
// n acos x, rounded once in long double, carries |n| 2^-64 of phase, which
// is what the large degrees show.  Costs from make bench
// (docs/benchmarks.md).  A negative degree takes the value of its absolute
// value.
#include "chebyshev.h"

#include "plugin.h"

MATHPHYS_EXPORT value Tn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::Tn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = mathphys::int_arg(arg[0]);
    const double x = mathphys::real_arg(arg[1]);
    return mathphys::result(static_cast<double>(mathphys::chebyshev(n, x)));
}
