// C(x), S(x): the Fresnel cosine and sine integrals
//     C(x) = int_0^x cos(pi t^2 / 2) dt,   S(x) = int_0^x sin(pi t^2 / 2) dt.
// Native: our own code in x87 long double, no GSL; only the final store
// narrows to double.
//
// Regions of x = |xi|, in the order the code tries them (fresnel() in
// fresnel.h, which sets the sign of xi at the end), the same for C and S:
//
//   test             method (fresnel.h)           accuracy                  cost
//   x >= 5           asymptotic series of the     0.5 local ulps to 20,     220-320 ns
//                    auxiliary functions;         0.8 to 10^3; then the
//                    +inf: 1/2                    phase (pi/2) x^2: 2e-10
//                                                 beyond 10^8
//   2.5 < x < 5      Miller's backward            0.43 local ulps           560-1120 ns
//                    recurrence of j_k(xp)
//   x = 0            +0 for both signs of zero    exact                     no series
//   otherwise        power series (NaN too)       0.5 local ulps            85-280 ns
//
// Accuracy from make accuracy (docs/accuracy.md); beyond x = 10^3 the
// rounding of x^2 in the phase, (pi/2) x^2 2^-64 radian against the
// oscillation's amplitude 1/(pi x), is the size of what is measured.
// Costs from make bench (docs/benchmarks.md).
#include "fresnel.h"

#include "plugin.h"

MATHPHYS_EXPORT value C(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::C>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const long double xi = mathphys::real_arg(arg[0]);
    return mathphys::result(static_cast<double>(mathphys::fresnel_c(xi)));
}

MATHPHYS_EXPORT value S(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::S>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const long double xi = mathphys::real_arg(arg[0]);
    return mathphys::result(static_cast<double>(mathphys::fresnel_s(xi)));
}
