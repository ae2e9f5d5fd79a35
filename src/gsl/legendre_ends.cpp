// P_n^m(x) for n > 2^30, 1 <= m < n, 0 < |x| < 1, near the ends x = +-1
// where the expansion in the degree (legendre_large.cpp) does not converge,
// 2 n sqrt(1 - x^2) < 8 (m^2 + 1600): for orders above 16384 at n = 2^30
// that is every x.
//
// Method.  x < 0 is reflected, P_n^m(-x) = (-1)^(n+m) P_n^m(x), so that
// x = cos t with 0 < t < pi/2.  With nu = n + 1/2 and mu^2 = m^2 - 1/4,
// w(t) = sqrt(sin t) P_n^m(cos t) solves exactly
//     w'' + (nu^2 - mu^2 / sin^2 t) w = 0.
//
//   m <= 4096: the Bessel form.  Since 1/sin^2 t = 1/t^2 + 1/3 + t^2/15 + ...,
//       the same equation with 1/t^2 alone and nu^2 lowered by mu^2/3,
//       k = sqrt(nu^2 - mu^2/3), is solved by sqrt(t) J_m(k t); matching the
//       behaviour at t = 0 (P_n^m ~ (-1)^m (n+m)!/((n-m)! 2^m m!) t^m) gives
//           P_n^m(cos t) = (-1)^m C sqrt(t / sin t) J_m(k t),
//           ln C = ln((n+m)!/((n-m)! k^m))
//                = m ln nu - m (4m^2 - 1) / (24 nu^2) + O(m^5 / nu^4),
//       the O term below 2^-60.  What remains of the equation,
//       mu^2 (t^2/15 + ...), moves the phase by about m^2 t^3 / (90 k): here
//       t < 4 (m^2 + 1600) / n <= 1/16, so below 4e-8 rad, and in the
//       relative size of the value by about m^2 t^4 / 60 where k t < m.
//       J_m is the plug-in's own (GSL's Jn, or Debye's expansion where GSL's
//       phase fails, as gsl_Jn takes them).  The value is formed through its
//       logarithm, so that it is the infinity of its sign where it is beyond
//       the double range (every x once m > 35 at these degrees) and finite
//       where it is not, within the error of J (1e-15 from Debye's expansion,
//       up to 3.5e-14 measured from GSL's Jn at these orders).  Where J_m
//       underflows (k t far below m >= 260) the value is +-inf: there
//       (n + m)!/(n - m)! k^-m J_m(k t) ~ (nu k t / 2)^m / m! with
//       nu k t / 2 >= 2^33 (t >= 2^-26.5 for |x| < 1).
//   m > 4096: the value is beyond the double range at every such x, and only
//       its sign is needed.  Its smallest size is at t = 2^-26.5 (x = 1 -
//       2^-53), where it is (n + m)!/((n - m)! 2^m m!) sin^m t to within a
//       factor e^(-n^2 t^2 / (4 (m + 1))) ~ 1; that is at least 2^91939
//       (n = 2^30 + 1, m = 4097; the bound grows with m and n), and towards
//       t = pi/2 the solution only grows in size, so no double x can come
//       within 2^-1024 of a zero of it either.  The sign:
//         n - m <= 2^16: the scaled recurrence of legendre_scaled.cpp, exact,
//             at most 2^16 steps (half a millisecond);
//         otherwise the zeros of w by Langer's form: in 0 < t < pi/2 the
//             equation has one turning point, sin t0 = mu/nu; before it
//             w has no zero (the sign of P_n^m near x = 1, (-1)^m), and after
//             it w follows Ai(-z), (2/3) z^(3/2) = F(t), with the phase
//                 F(t) = int_t0^t sqrt(nu^2 - mu^2 / sin^2 u) du
//                      = nu atan2(A, nu x) - mu atan2(A, mu x),
//                 A = sqrt(nu^2 sin^2 t - mu^2) = sqrt((nu s - mu)(nu s + mu)),
//             so that w has as many zeros in (t0, t) as Ai has in (-z, 0):
//             those with (2/3) |a_k|^(3/2) < F.  F needs no angle t, only
//             x and s = sin t, and its rounding, a few 2^-64 nu, stays below
//             1e-9.  Measured against the recurrence at degrees 2000 to
//             2 10^5, the zeros of Langer's form lie within 0.2/m of the
//             true ones in F (about 5e-5 of their spacing pi here), so the
//             sign is wrong only on that fraction of the points next to a
//             zero.
#include <cmath>
#include <numbers>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_bessel.h>

#include "bessel_debye.h"
#include "gsl_call.h"
#include "legendre_large.h"
#include "legendre_scaled.h"

namespace {

// The largest order taken by the Bessel form (see Method).
constexpr int bessel_form_order = 4096;

// Degrees n - m up to which the scaled recurrence gives the sign.
constexpr int recurrence_steps = 1 << 16;

// pi rounded to long double, and pi/4.
constexpr long double pi = std::numbers::pi_v<long double>;
constexpr long double pi_4 = pi / 4.0L;

// (2/3) |a_k|^(3/2) for the first five zeros a_k of the Airy function Ai,
// from mpmath at 128 bits (airyaizero).  Beyond them the asymptotic form
// (2/3) T^(3/2) with T = t^(2/3) (1 + 5/48 t^-2 - 5/36 t^-4),
// t = 3 pi (4k - 1) / 8, is within 1e-8 of it.
constexpr long double airy_phase[] = {
    2.3834466125308274586L, 5.5101955953637083721L, 8.6473576631686009169L,
    11.786842911083274303L, 14.927206774672396734L,
};
constexpr int airy_tabulated = 5;

long double airy_zero_phase(long double k)
{
    if (k <= airy_tabulated)
        return airy_phase[static_cast<int>(k) - 1];
    const long double t = 3.0L * pi * (4.0L * k - 1.0L) / 8.0L;
    const long double u = 1.0L / (t * t);
    const long double e = 1.0L + u * (5.0L / 48.0L - u * (5.0L / 36.0L));
    return (2.0L / 3.0L) * t * e * std::sqrt(e);
}

// J_m(z) for 1 <= m <= bessel_form_order, z > 0 finite, as gsl_Jn takes it:
// Debye's expansion at the long double z itself; GSL's Jn at z rounded to
// double, z_d, moved to z by the first term of Taylor's series,
// J_m'(z_d) (z - z_d) with J_m' = J_(m-1) - (m/z) J_m (the rounding of z
// would otherwise cost up to 2^-53 z of the phase, 2e-13 at z = 2048).
long double bessel_J(int m, long double z)
{
    if (m >= 2 && z > 0x1p11L && m < z) {
        const long double ml = m;
        const long double w = std::sqrt((z - ml) * (z + ml));
        if (mathphys::debye_applies(ml, w))
            return mathphys::debye_J(m, z);
    }
    const auto zd = static_cast<double>(z);
    gsl_sf_result J;
    gsl_sf_result J_below;
    const int status = gsl_sf_bessel_Jn_e(m, zd, &J);
    if (status != GSL_SUCCESS || gsl_sf_bessel_Jn_e(m - 1, zd, &J_below) != GSL_SUCCESS)
        return mathphys::gsl_value(status, J);
    const long double dJ = J_below.val - (static_cast<long double>(m) / zd) * J.val;
    return J.val + dJ * (z - zd);
}

// The Bessel form for 0 < x < 1 (see Method).
double bessel_form(int n, int m, long double x, long double s)
{
    const double parity = (m % 2 != 0) ? -1.0 : 1.0;
    const long double t = std::atan2(s, x);
    const long double nu = n + 0.5L;
    const long double dm = m;
    const long double mu2 = dm * dm - 0.25L;
    const long double k = std::sqrt(nu * nu - mu2 / 3.0L);
    const long double J = bessel_J(m, k * t);
    if (std::fabs(J) < 0x1p-1022L)
        return parity * HUGE_VAL;
    const long double ln_C = dm * std::log(nu) - dm * (4.0L * dm * dm - 1.0L) / (24.0L * nu * nu);
    const long double ln_value = ln_C + 0.5L * std::log(t / s) + std::log(std::fabs(J));
    const double sign = J < 0.0L ? -parity : parity;
    if (ln_value > GSL_LOG_DBL_MAX)
        return sign * HUGE_VAL;
    return sign * static_cast<double>(std::exp(ln_value));
}

// The sign of P_n^m(x) for 0 < x < 1 from the zeros of Langer's form.
double langer_sign(int n, int m, long double x, long double s)
{
    const double parity = (m % 2 != 0) ? -1.0 : 1.0;
    const long double nu = n + 0.5L;
    const long double dm = m;
    const long double mu = std::sqrt(dm * dm - 0.25L);
    const long double A2 = (nu * s - mu) * (nu * s + mu);
    if (A2 <= 0.0L)
        return parity;
    const long double A = std::sqrt(A2);
    const long double F = nu * std::atan2(A, nu * x) - mu * std::atan2(A, mu * x);
    // The zero of index k lies near F = k pi - pi/4: the nearest index, then
    // the side of its zero.
    long double k = std::floor((F + pi_4) / pi + 0.5L);
    if (k >= 1.0L && F < airy_zero_phase(k))
        k -= 1.0L;
    return std::fmod(k, 2.0L) != 0.0L ? -parity : parity;
}

} // namespace

namespace mathphys {

double legendre_near_ends(int n, int m, double x)
{
    // P_n^m(-x) = (-1)^(n+m) P_n^m(x).
    const double reflect = (x < 0.0 && (n - m) % 2 != 0) ? -1.0 : 1.0;
    const long double z = std::fabs(x);
    const long double s = std::sqrt((1.0L - z) * (1.0L + z));
    if (m <= bessel_form_order)
        return reflect * bessel_form(n, m, z, s);
    if (n - m <= recurrence_steps)
        return legendre_scaled(n, m, x);
    return reflect * langer_sign(n, m, z, s) * HUGE_VAL;
}

} // namespace mathphys
