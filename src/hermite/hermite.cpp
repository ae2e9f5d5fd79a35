// Hn(n, x): the Hermite polynomial H_n(x), physicists' normalisation.
// Native: our own code in x87 long double, no GSL; only the final store
// narrows to double.
//
// Regions, in the order the code tries them: hermite() in hermite.h, then,
// where the recurrence has overflowed, hermite_overflow() in overflow.h.
//
//   test                  method (file)                  accuracy            cost
//   n = 0, n = 1, n < 0   1, 2x, 0 (hermite.h)           exact               a few compares
//   no NaN, or x NaN      the three-term recurrence      0.7 local ulps to   3 ns a pass, n - 1
//                         (hermite.h)                    n = 50, 13 to       passes, to the
//                                                        n = 1000            first NaN past 64
//   x = +-inf             the leading term 2^n x^n       exact               a few compares
//   x = +-0               the closed form at 0           exact (0 or inf)    a few compares
//   x^2 >= 2n + 1         beyond the largest zero:       sign exact          a few compares
//                         sign(x)^n inf
//   x^2 (2n + 1) < 2.25   before the first zero: the     sign exact          a few compares
//                         sign at 0 (Sturm comparison)
//   n > 8192              the asymptotic phase           sign exact; NaN     0.2-0.4 us
//                         (overflow.h)                   within n 2^-58 +
//                                                        0.05 / xi^3 rad
//   otherwise             the scaled recurrence          sign exact; NaN     4 ns a pass,
//                         (overflow.h)                   within 2^-30 of     33 us at 8192
//                                                        the amplitude
//
// Accuracy from make accuracy (docs/accuracy.md), where "sign exact" means
// the infinity of the true sign of a value beyond the double range; costs
// from make bench (docs/benchmarks.md), the raw column.  The recurrence's
// first NaN comes by pass 2958 (hermite.h), so every degree up to INT_MAX
// costs at most some 9 us before the region of the overflow.
#include "hermite.h"

#include "plugin.h"

MATHPHYS_EXPORT value Hn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::Hn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = mathphys::int_arg(arg[0]);
    const long double x = mathphys::real_arg(arg[1]);
    return mathphys::result(static_cast<double>(mathphys::hermite(n, x)));
}
