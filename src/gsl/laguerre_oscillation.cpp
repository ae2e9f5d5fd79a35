// L_n^a(x) for degrees beyond GSL's loop inside the oscillation,
// n > 2^16, 0 < x <= 4N, N = n + (a + 1)/2, and -1 < a <= 64 or
// 16 a^2 <= n (laguerre_oscillation_parameter: a up to 1024 at 2^24, 11585
// at INT_MAX): the regions in order, each in time independent of the degree.
// (Beyond that bound the sign forms' phase error, about a^2/n, grows
// towards a half-period, and the recurrence still answers.)
//
// Method.
//   Tricomi's series holds (its majorant at most e^24, x up to about
//       (288 sqrt(N))^(2/3), 1758 at n = 2^16, 56000 at INT_MAX) : the
//       series of Bessel functions of laguerre_tricomi.cpp, within 5e-14 of
//       the local magnitude.  Every finite value of the region lies here:
//       the envelope of L is e^(x/2) x^(-a/2 - 1/4) N^(a/2 - 1/4) / sqrt(pi)
//       in size, above e^(x/2 - 65) for -1 < a <= 64, x <= 4N and n < 2^31,
//       and at the series' end x/2 - 65 > 814 at every degree, far beyond
//       e^709.78; for a > 64 its factor (N/x)^(a/2) is at least 2^-a, and
//       a ln 2 <= 0.18 sqrt(n) stays below x/2 - 800 at the series' end
//       (x ~ 43 N^(1/3)) at every degree.
//   beyond, x <= 3N : only the sign is left to find (|L| is the envelope
//       times |cos| of a phase, beyond the double range except within
//       e^-100 of a zero).  The Bessel form of laguerre_bessel.cpp (the
//       Liouville transformation onto Bessel's equation of order a), whose
//       phase 2N (phi + sin phi cos phi) is uniform in a up to a fixed
//       fraction of the turning point: the infinity of the sign of its J_a,
//       or near a zero, where its value is still finite, that value.
//   3N < x <= 4N : the turning point, where the Bessel form fails (its
//       factor 1/sqrt(cos phi) grows without bound).  The sign of the Airy
//       form, L ~ (-1)^n (positive factor) Ai(-z), with
//       (2/3) z^(3/2) = theta = 2N (acos sqrt t - sqrt(t (1 - t))), t = x/(4N)
//       (the same phase as the Bessel form's, theta = N pi - w): GSL's Ai for
//       z <= 40 and, above, the first two terms of its expansion,
//       sign(cos(theta - pi/4) + 5/(72 theta) sin(theta - pi/4)), with
//       theta reduced exactly by sincosl.  The value is the infinity of that
//       sign (|L| > e^(2N - 11 - 32 ln N) near 4N).
// The sign forms are measured against the exact recurrence at n = 65537 to
// 262145 (tests/data/laguerre.tsv, region sign); a sign can be wrong only
// within the phase error of the leading form of a zero (see there).  For
// a > 64 they had the signs of the recurrence (mpmath, 256 and 320 bits) at
// every one of 55 random points at n = 65537 for a = 96 to 512 and 21 at
// n = 262145 for a = 256 to 1024, far beyond the bound 16 a^2 <= n taken;
// Tricomi's series there was within 1.3e-14 of the local magnitude at its
// finite values (a up to 192) and had the right signs beyond.
#include <cmath>
#include <numbers>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_airy.h>

#include "gsl_call.h"
#include "laguerre.h"

namespace {

constexpr double infinity = HUGE_VAL;
// Beyond this argument Ai(-z) is taken from its expansion.
constexpr long double airy_expansion_from = 40.0L;

// The sign of L_n^a(x) near the turning point, 3N < x <= 4N, as an infinity.
double airy_sign(int n, double a, double x)
{
    const long double N = static_cast<long double>(n) + (static_cast<long double>(a) + 1.0L) / 2.0L;
    const long double t = std::fmin(1.0L, static_cast<long double>(x) / (4.0L * N));
    const long double r = std::sqrt(t);
    const long double theta = 2.0L * N * (std::acos(r) - r * std::sqrt(1.0L - t));
    const long double z = std::cbrt(1.5L * theta * 1.5L * theta);
    double ai_sign = 1.0;
    if (z <= airy_expansion_from) {
        gsl_sf_result ai;
        if (gsl_sf_airy_Ai_e(-static_cast<double>(z), GSL_PREC_DOUBLE, &ai) != GSL_SUCCESS)
            return mathphys::laguerre_recurrence(n, a, x);
        ai_sign = ai.val < 0.0 ? -1.0 : 1.0;
    } else {
        long double s = 0.0L;
        long double c = 0.0L;
        sincosl(theta - std::numbers::pi_v<long double> / 4.0L, &s, &c);
        ai_sign = c + (5.0L / (72.0L * theta)) * s < 0.0L ? -1.0 : 1.0;
    }
    return (n % 2 == 0 ? ai_sign : -ai_sign) * infinity;
}

} // namespace

namespace mathphys {

bool laguerre_oscillation_applies(int n, double a, double x)
{
    return n > loop_degree_limit && x > 0.0 && laguerre_oscillation_parameter(n, a) &&
           static_cast<long double>(x) <=
               4.0L * static_cast<long double>(n) + 2.0L * static_cast<long double>(a) + 2.0L;
}

double laguerre_oscillation(int n, double a, double x)
{
    if (laguerre_tricomi_applies(n, a, x))
        return laguerre_tricomi(n, a, x);
    const long double N = static_cast<long double>(n) + (static_cast<long double>(a) + 1.0L) / 2.0L;
    if (static_cast<long double>(x) <= 3.0L * N)
        return laguerre_bessel(n, a, x);
    return airy_sign(n, a, x);
}

} // namespace mathphys
