// L_n^(-1)(x) for x > 0 and 2 <= n <= 2^16, from the polynomial of parameter 1
// one degree lower.
//
// GSL takes its term-by-term sum for a <= -1, and at a = -1 the terms cancel
// as they do for -1 < a < 0 (laguerre/recurrence.cpp), but GSL reports
// success: L_50^(-1)(30) comes back as -5.8e9 where it is 1.5e5, and
// L_200^(-1)(5) as 4.3e7 where it is 0.081.
//
// Method.  (n + a choose n - k) at a = -1 is (n - 1 choose k - 1) and vanishes
// at k = 0, so that
//     L_n^(-1)(x) = sum_(k=1..n) (n - 1 choose k - 1) (-x)^k / k!
//                 = -(x/n) L_(n-1)^1(x),
// an exact identity.  L_(n-1)^1 comes from the plug-in's extended recurrence
// (laguerre/recurrence.cpp: parameter 1 > -1, no cancellation, a few n 2^-64
// of the local magnitude, where GSL's own recurrence in double loses up to
// 4e-12 near x = 0 at n ~ 400); the factor -(x/n) costs one rounding more.
#include "methods.h"

namespace mathphys {

double laguerre_minus_one(int n, double x)
{
    const long double below = laguerre_recurrence(n - 1, 1.0, x);
    return static_cast<double>(-(static_cast<long double>(x) / static_cast<long double>(n)) *
                               below);
}

} // namespace mathphys
