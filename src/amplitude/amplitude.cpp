// gsl_Am(u, k): the Jacobi amplitude am(u | k^2).
// Forwarding to GSL for sn, cn (gsl_sf_elljac_e) and the quarter period K
// (gsl_sf_ellint_Kcomp_e); the amplitude from them, and the one modulus
// GSL rounds to 1, are our own.
//
// Regions, in the order the code tries them (amplitude() in amplitude.h):
//
//   test               method (file)                       accuracy             cost
//   u or k NaN         NaN                                 exact                no GSL call
//   |k| = 1 - 2^-53    descending Landen transformation    2e-16                2.3 us, no GSL
//                      (landen.h)                                               call
//   |k| > 1            GSL's domain error: NaN             exact                one elljac call
//   k^2 < 2 eps        u (GSL's sn, cn are sin u, cos u)   0.21 local ulps      one elljac call
//   1 - k^2 < 2 eps    atan2(sn, cn) = asin(tanh u)        1.8 local ulps       one elljac call
//   K not a success    NaN (not met for |k| < 1)           -                    elljac and K
//   |u / 2K| >= 2^52   the secular part (u / 2K) pi        only it is           elljac and K
//                                                          meaningful
//   otherwise          n pi + atan2((-1)^n sn, (-1)^n cn), 28 local ulps to     elljac and K:
//                      n = round(u / 2K) (amplitude.h)     |k| = 0.9; GSL's     240 ns at
//                                                          sn, cn: 6e-10 to     u = 1.2, k = 0.7
//                                                          |k| = 1 - 2^-40
//
// Accuracy from make accuracy (docs/accuracy.md), costs from make bench
// (docs/benchmarks.md).
#include "amplitude.h"

#include "plugin.h"

MATHPHYS_EXPORT value gsl_Am(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Am>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const double u = mathphys::real_arg(arg[0]);
    const double k = mathphys::real_arg(arg[1]);
    return mathphys::result(mathphys::amplitude(u, k));
}
