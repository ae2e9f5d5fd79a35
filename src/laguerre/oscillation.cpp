// L_n^a(x) for degrees beyond GSL's loop inside the oscillation,
// n > 2^16, 0 < x <= 4N, N = n + (a + 1)/2, a > -1: the regions in order,
// each in time independent of the degree and of a.  GSL's recurrence there,
// about 6 ns a step, passes 0.4 ms at n = 2^16 and loses digits (1.5e-7 of
// the value at n = 1283290, a = 4.01, x = 0.0028, 2e-8 in the oscillation);
// its large-degree form beyond 10^7 is wrong (laguerre/recurrence.cpp), and
// the recurrence in its place would take up to 20 s.
//
// Method.
//   Tricomi's series holds (-1 < a <= 256 or 16 a^2 <= n, its majorant at
//       most e^24, x up to about (288 sqrt(N))^(2/3), 1758 at n = 2^16,
//       56000 at INT_MAX) : the series of Bessel functions of
//       laguerre/tricomi.cpp, within 5e-14 of the local magnitude.  Every
//       finite value of the whole region lies here: the envelope of L is
//       e^(x/2) x^(-a/2 - 1/4) N^(a/2 - 1/4) / sqrt(pi) in size, above
//       e^(x/2 - 65) for -1 < a <= 64, x <= 4N and n < 2^31, and at the
//       series' end x/2 - 65 > 814 at every degree, far beyond e^709.78; for
//       64 < a with 16 a^2 <= n its factor (N/x)^(a/2) is at least 2^-a, and
//       a ln 2 <= 0.18 sqrt(n) stays below x/2 - 800 at the series' end
//       (x ~ 43 N^(1/3)) at every degree.  For a > 64 with 16 a^2 > n see the
//       last region.
//   -1 < a <= 64 or 16 a^2 <= n (laguerre_oscillation_parameter), beyond the
//       series, x <= 3N : only the sign is left to find (|L| is the envelope
//       times |cos| of a phase, beyond the double range except within
//       e^-100 of a zero).  The Bessel form of laguerre/bessel_form.cpp (the
//       Liouville transformation onto Bessel's equation of order a), whose
//       phase 2N (phi + sin phi cos phi) is uniform in a up to a fixed
//       fraction of the turning point: the infinity of the sign of its J_a,
//       or near a zero, where its value is still finite, that value.
//   the same parameters, 3N < x <= 4N : the turning point, where the Bessel
//       form fails (its factor 1/sqrt(cos phi) grows without bound).  The
//       sign of the Airy form, L ~ (-1)^n (positive factor) Ai(-z), with
//       (2/3) z^(3/2) = theta = 2N (acos sqrt t - sqrt(t (1 - t))), t = x/(4N)
//       (the same phase as the Bessel form's, theta = N pi - w): GSL's Ai for
//       z <= 40 and, above, the first two terms of its expansion,
//       sign(cos(theta - pi/4) + 5/(72 theta) sin(theta - pi/4)), with
//       theta reduced exactly by sincosl.  The value is the infinity of that
//       sign (|L| > e^(2N - 11 - 32 ln N) near 4N).
//   a > 64 with 16 a^2 > n, beyond the series : the Bessel form's phase
//       error, about a^2/n, would grow towards a half-period; the term
//       (1 - a^2)/(4x^2) of the equation of u = e^(-x/2) x^((a+1)/2) L,
//           u'' + (N/x + (1 - a^2)/(4x^2) - 1/4) u = 0,
//       is kept whole instead.  With Langer's a^2 in place of a^2 - 1 the
//       coefficient is (x - p)(q - x)/(4x^2), with turning points
//       p, q = 2N -+ S, S^2 = (2n + 1)(2n + 2a + 1), p q = a^2, and u, which
//       vanishes at 0 and at infinity, follows Ai(-z) from either turning
//       point: L ~ (positive factor) Ai(-z_p) and ~ (-1)^n (positive
//       factor) Ai(-z_q), (2/3) z^(3/2) the phase from p or to q,
//           Phi_p(x) = (2n + 1) alpha + D,  Phi_q(x) = (2n + 1) (pi/2 - alpha) - D,
//           alpha = atan2(sqrt(x - p), sqrt(q - x)),
//           D = R/2 - a asin(R / ((sqrt p + sqrt q) sqrt x)),  R^2 = (x - p)(q - x),
//       in closed form; Phi_p + Phi_q = (n + 1/2) pi exactly, so the two
//       agree between p and q, and the nearer turning point's is taken.  D
//       is formed so that no two terms of the size of a cancel (x - a is
//       exact where x ~ a, and x - p = S + (x - a - 2n - 1) keeps its
//       digits), so that the phase carries a few 2^-64 n of rounding: at
//       most 1.8e-9 rad at INT_MAX and 2.4e-14 at 2^16 + 1, for a from 100
//       to 1e31 (64 random points between p and q, the code's arithmetic
//       against the same closed form in mpmath at 300 bits); beyond
//       a = 2^100 laguerre/outer.cpp has taken the band.  Left of p u has
//       no zero (it is convex where the coefficient is negative, and starts
//       at 0): +inf; right of q (-1)^n inf.  Every value here is beyond the double range except
//       within e^-100 of a zero: the smallest envelope, at x ~ a, is e^833
//       at a = 256, n = 2^16 + 44, and grows with a and n (the envelope of
//       the first region with the normalisation Gamma(n + a + 1) / (pi n!),
//       scanned over degrees 2^16 to 2^31, a from the bound to 10^12 a, and
//       x from the series' end or p to q).
// The sign forms are measured against the exact recurrence at n = 65537 to
// 262145 (tests/data/laguerre.tsv, region sign); a sign can be wrong only
// within the phase error of the leading form of a zero (see there).
// The Airy form about the two turning points had the signs of the
// recurrence in mpmath (256 and 320 bits) at all 153 rows of the region
// turning (n = 65537 to 4194305, a from the bound to 7e11; and at 700 more
// random points of n = 65537 to 262145 checked the same way); its phase at
// 24 true zeros (tools/laguerre_phase_error.py: n = 65537 and 262145,
// a = 70 to 1e8, a fraction 0.02 to 0.97 of the way from p to q) was off by
// at most 7e-5 rad, and by 1.5e-4 rad next to q: a sign can be wrong only
// that near a zero, 5e-5 of the spacing pi of the zeros.
#include <cmath>
#include <numbers>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_airy.h>

#include "gsl/call.h"
#include "methods.h"

namespace {

constexpr double infinity = HUGE_VAL;
// Beyond this argument Ai(-z) is taken from its expansion.
constexpr long double airy_expansion_from = 40.0L;

// The sign of Ai(-z), (2/3) z^(3/2) = theta >= 0: GSL's Ai for z <= 40 and,
// above, the first two terms of its expansion,
// sign(cos(theta - pi/4) + 5/(72 theta) sin(theta - pi/4)), with theta
// reduced exactly by sincosl; 0 where GSL fails.
int airy_sign(long double theta)
{
    const long double z = std::cbrt(1.5L * theta * 1.5L * theta);
    if (z <= airy_expansion_from) {
        gsl_sf_result ai;
        if (gsl_sf_airy_Ai_e(-static_cast<double>(z), GSL_PREC_DOUBLE, &ai) != GSL_SUCCESS)
            return 0;
        return ai.val < 0.0 ? -1 : 1;
    }
    long double s = 0.0L;
    long double c = 0.0L;
    sincosl(theta - std::numbers::pi_v<long double> / 4.0L, &s, &c);
    return c + (5.0L / (72.0L * theta)) * s < 0.0L ? -1 : 1;
}

// The sign of L_n^a(x) near the turning point, 3N < x <= 4N, as an infinity.
double turning_point_sign(int n, double a, double x)
{
    const long double N = static_cast<long double>(n) + (static_cast<long double>(a) + 1.0L) / 2.0L;
    const long double t = std::fmin(1.0L, static_cast<long double>(x) / (4.0L * N));
    const long double r = std::sqrt(t);
    const long double theta = 2.0L * N * (std::acos(r) - r * std::sqrt(1.0L - t));
    const int ai_sign = airy_sign(theta);
    if (ai_sign == 0)
        return mathphys::laguerre_recurrence(n, a, x);
    return (n % 2 == 0 ? ai_sign : -ai_sign) * infinity;
}

// asin(z) - z for 0 <= z < 1/2 by its series z^3/6 + 3 z^5/40 + ..., whose
// terms fall at least fourfold: to the last bit of the difference, where
// asinl(z) - z would keep only 2^-64 z of it.
long double asin_excess(long double z)
{
    const long double z2 = z * z;
    long double term = 0.5L * z * z2; // (2k)! / (4^k (k!)^2) z^(2k+1), k = 1
    long double sum = 0.0L;
    for (int k = 1; k < 64; ++k) {
        const long double add = term / (2.0L * k + 1.0L);
        sum += add;
        if (add < 0x1p-66L * sum)
            break;
        term *= z2 * (2.0L * k + 1.0L) / (2.0L * k + 2.0L);
    }
    return sum;
}

// The sign of L_n^a(x) between and beyond the two turning points, as an
// infinity (see Method).
double two_turning_point_sign(int n, double a, double x)
{
    const long double la = a;
    const long double lx = x;
    const long double m = 2.0L * static_cast<long double>(n) + 1.0L;
    // S = (q - p)/2, d = x - (p + q)/2; x - a is exact where x ~ a.
    const long double S = std::sqrt(m * (m + 2.0L * la));
    const long double d = (lx - la) - m;
    const long double left = S + d;  // x - p
    const long double right = S - d; // q - x
    const bool odd = n % 2 != 0;
    if (left <= 0.0L)
        return infinity;
    if (right <= 0.0L)
        return odd ? -infinity : infinity;
    const long double q = la + m + S;
    const long double p = la * la / q; // p q = a^2, without the cancellation of a + m - S
    const long double rp = std::sqrt(p);
    const long double rq = std::sqrt(q);
    const long double rx = std::sqrt(lx);
    const long double R = std::sqrt(left * right);
    const long double z = R / ((rp + rq) * rx);
    // D = R/2 - a asin z, as R ((sqrt p + sqrt q) sqrt x - 2a) / (2 (sqrt p + sqrt q) sqrt x)
    // with (sqrt p + sqrt q) sqrt x - 2a = (x - a) + R^2 / ((sqrt x + sqrt p)(sqrt x + sqrt q)),
    // less a (asin z - z): each piece of the size of the phase, not of a.
    const long double excess = z < 0.5L ? asin_excess(z) : std::asin(z) - z;
    const long double gap = (lx - la) + R * R / ((rx + rp) * (rx + rq));
    const long double D = R * gap / (2.0L * (rp + rq) * rx) - la * excess;
    const long double phi_left = m * std::atan2(std::sqrt(left), std::sqrt(right)) + D;
    const long double phi_right = m * std::atan2(std::sqrt(right), std::sqrt(left)) - D;
    const bool from_p = phi_left <= phi_right;
    const int sign = from_p ? airy_sign(std::fmax(phi_left, 0.0L))
                            : (odd ? -1 : 1) * airy_sign(std::fmax(phi_right, 0.0L));
    if (sign == 0)
        return mathphys::laguerre_recurrence(n, a, x);
    return sign * infinity;
}

} // namespace

namespace mathphys {

bool laguerre_oscillation_applies(int n, double a, double x)
{
    return n > loop_degree_limit && x > 0.0 && a > -1.0 &&
           static_cast<long double>(x) <=
               4.0L * static_cast<long double>(n) + 2.0L * static_cast<long double>(a) + 2.0L;
}

double laguerre_oscillation(int n, double a, double x)
{
    if (laguerre_tricomi_applies(n, a, x))
        return laguerre_tricomi(n, a, x);
    if (!laguerre_oscillation_parameter(n, a))
        return two_turning_point_sign(n, a, x);
    const long double N = static_cast<long double>(n) + (static_cast<long double>(a) + 1.0L) / 2.0L;
    if (static_cast<long double>(x) <= 3.0L * N)
        return laguerre_bessel(n, a, x);
    return turning_point_sign(n, a, x);
}

} // namespace mathphys
