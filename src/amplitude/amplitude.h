// The Jacobi amplitude am(u | k^2), the angle phi with
// sin phi = sn(u | k^2), cos phi = cn(u | k^2) that grows continuously with u:
// am(u + 2K) = am(u) + pi, K the quarter period (the complete elliptic
// integral of the first kind for the modulus k).  The algorithm of the export
// gsl_Am (amplitude.cpp), with no records.
//
// Method.  One call of gsl_sf_elljac_e gives sn and cn for the parameter
// m = k^2 (so k and -k agree bit for bit).  With q = u / 2K and the whole
// number of half turns n = round(q), u lies within K of 2nK, so am(u) - n pi
// lies in [-pi/2, pi/2]; that angle has sine (-1)^n sn and cosine (-1)^n cn,
// and atan2 of the two returns it.  Near u = (2n + 1)K, where either n may be
// chosen, the angle is near +pi/2 or -pi/2, far from atan2's cut at pi, so
// both choices give the same continuous value.  The sum n pi + angle is
// formed in long double and narrowed once.
//
// GSL's own limits of the parameter are followed, so that am agrees with the
// sn and cn it returns:
//   m < 2 eps       : GSL gives sin u and cos u; am = u (the true amplitude
//                     differs from u by less than m |u| / 4, under an ulp).
//   |k| = 1 - 2^-53 : the nearest double below 1, whose square rounds into
//                     GSL's hyperbolic limit below although its K is
//                     finite: am by the descending Landen transformation
//                     (amplitude/landen.h), without GSL.
//   1 - m < 2 eps   : GSL gives tanh u and 1 / cosh u (k = +-1); K is
//                     infinite and am is asin(tanh u), formed as
//                     atan2(sn, cn) for accuracy near +-pi/2.
//   |k| > 1         : GSL's domain error; the result is NaN.
// Once |q| reaches 2^52 neighbouring doubles u lie a period or more apart and
// only the secular part q pi of am is meaningful; it is returned (and gives
// +-inf for infinite u).  A NaN argument or modulus gives NaN without the
// call, which would otherwise return sin u for a NaN modulus.
#ifndef MATHPHYS_SRC_AMPLITUDE_AMPLITUDE_H
#define MATHPHYS_SRC_AMPLITUDE_AMPLITUDE_H

#include <cmath>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_ellint.h>
#include <gsl/gsl_sf_elljac.h>

#include "gsl/call.h"
#include "landen.h"

namespace mathphys {

// am(u | k^2), from the GSL linked into the program that includes this.
inline double amplitude(double u, double k)
{
    constexpr long double pi_l = 3.141592653589793238462643383279502884L;
    constexpr double limit_circular = 2.0 * GSL_DBL_EPSILON;
    constexpr double limit_hyperbolic = 2.0 * GSL_DBL_EPSILON;
    constexpr double whole_turns = 4503599627370496.0; // 2^52

    if (std::isnan(u) || std::isnan(k))
        return not_a_number;
    if (std::fabs(k) == last_modulus_below_one)
        return amplitude_landen(u);

    const double m = k * k;
    double sn = 0.0, cn = 0.0, dn = 0.0;
    if (gsl_sf_elljac_e(u, m, &sn, &cn, &dn) != GSL_SUCCESS)
        return not_a_number; // |k| > 1
    if (m < limit_circular)
        return u;
    if (1.0 - m < limit_hyperbolic)
        return std::atan2(sn, cn);

    gsl_sf_result K;
    if (gsl_sf_ellint_Kcomp_e(std::fabs(k), GSL_PREC_DOUBLE, &K) != GSL_SUCCESS)
        return not_a_number;
    const double q = u / (2.0 * K.val);
    if (!(std::fabs(q) < whole_turns))
        return static_cast<double>(q * pi_l);

    const double n = std::round(q);
    const double flip = (std::fmod(n, 2.0) != 0.0) ? -1.0 : 1.0;
    const double angle = std::atan2(flip * sn, flip * cn);
    const long double am = static_cast<long double>(n) * pi_l + angle;
    return static_cast<double>(am);
}

} // namespace mathphys

#endif
