// P_n^m(x) for n > 2^30, 1 <= m < n, 0 < |x| < 1, near the ends x = +-1
// where the expansion in the degree (legendre/large_degree.cpp) does not converge,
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
//         n - m <= 2^16: the scaled recurrence of legendre/scaled.cpp, exact,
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
//
// The same forms serve degrees beyond 2^17 steps of GSL's recurrence
// (legendre.cpp, region 4):
//   The Bessel form with Liouville's variable.  Beyond 1/t^2 + 1/3 the
//       cosecant leaves G(t) = 1/sin^2 t - 1/t^2 - 1/3 = t^2/15 + ...; the
//       variable zeta = t - a int_0^t G, a = mu^2 / (2 k^2), takes it into the
//       Bessel equation to first order in a, and
//           P_n^m(cos t) = (-1)^m C sqrt(zeta / (zeta' sin t)) J_m(k zeta),
//           k^2 = nu^2 - mu^2/3 - 2 mu^4 / (45 k^2) + mu^2 / (30 k^2),
//       C = (n + m)!/((n - m)! k^m) through Stirling's series (in 1/nu to
//       B_7 where m is small against nu, about the midpoint otherwise).
//       Measured against the terminating series at 200 bits (degrees 300 to
//       10^4, orders 0 to 35, t from 1e-4 to 0.4) the form holds to about
//       6e-5 (m t)^4 / nu^2 and 1e-13 wherever t <= 1/4 and
//       (m t)^2 <= 4e-5 nu, its reach below 2^30.  Its phase k zeta takes
//       t = atan2(sin t, x) in long double, 2^-64 t: that moves it by
//       2^-64 nu t, and the form answers only where the expansion in the
//       degree does not converge, nu t < 4 (m^2 + 1600) about, which at the
//       orders with finite values (m <= 60 beyond 2^17) is below 1e-15; over
//       the 149 rows of tests/data/large_degree.tsv where it answers, at
//       most 2.1e-16 against a measured error of 6.5e-14 (that of J_m), so
//       that t stays in long double here, as in Langer's phase F below,
//       which only settles a sign.  Where k zeta <= sqrt(m + 1)
//       J_m comes from its power series in logarithms (the terms fall by at
//       least 4 each), so that a J_m below the double range still gives a
//       value; where J_m underflows beyond that, m >= 300 and the value
//       (at least e^(7.9 m) there, nu >= 2^17, m <= 0.034 nu) is beyond the
//       double range: (-1)^m inf.
//   The recurrence in the order, beyond the Bessel form's reach in m inside
//       the oscillation (nu sin t >= 2 m), where neither solution dominates:
//           P_n^(k+1) = -2 k cot t P_n^k - (n + k)(n - k + 1) P_n^(k-1),
//       from the Bessel form at the largest m0 it reaches and m0 - 1, at most
//       2^16 steps, in long double with a shared binary exponent (measured:
//       1e-15 of the local magnitude at degrees 2^17 to 2^19).
//   The infinity of the sign elsewhere: inside the oscillation the envelope
//       is sqrt(2/pi) sqrt((n + m)!/(n - m)!) (nu^2 sin^2 t - mu^2)^(-1/4)
//       (Liouville-Green); where that is beyond the double range by e^5, or
//       where the Bessel value at the edge of its reach t_B < t, before the
//       turning point, is (w = sqrt(sin t) P grows while it is convex, and
//       its maxima beyond the turning point fall by at most nu^(1/6)), the
//       value is the infinity of its sign, from Langer's form as below.
#include <cmath>
#include <numbers>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_bessel.h>

#include "bessel/debye.h"
#include "bessel/methods.h"
#include "gsl/call.h"
#include "methods.h"
#include "scaled.h"

namespace {

// The largest order taken by the Bessel form (see Method).
constexpr int bessel_form_order = 4096;

// The reach of the Bessel form at lower degrees (see Method): t <= 1/4 and
// (m t)^2 <= 4e-5 (n + 1/2).
constexpr long double max_bessel_angle = 0.25L;
constexpr long double bessel_order_angle = 4e-5L;

// The margin, in the logarithm, of the overflow rule (see Method).
constexpr long double overflow_margin = 5.0L;

// The most steps of the recurrence in the order (see Method).
constexpr long double order_steps = 1 << 16;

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

// J_k(z_d) for k >= 1 and z_d > 0 in double, into *J: GSL's Jn below order
// 46341; from there on, where GSL's Jn is NaN, as gsl_Jn takes it
// (bessel/methods.h).  The GSL status.
int bessel_J_at_double(int k, double zd, long double *J)
{
    if (k >= mathphys::jn_int_square_limit)
        return mathphys::bessel_large_order(k, zd, J);
    gsl_sf_result r;
    const int status = gsl_sf_bessel_Jn_e(k, zd, &r);
    *J = mathphys::gsl_value(status, r);
    return status;
}

// J_m(z) for m >= 1, z > 0 finite, as gsl_Jn takes it:
// Debye's expansion at the long double z itself; otherwise J_m at z rounded
// to double, z_d, moved to z by the first term of Taylor's series,
// J_m'(z_d) (z - z_d) with J_m' = J_(m-1) - (m/z) J_m (the rounding of z
// would otherwise cost up to 2^-53 z of the phase, 2e-13 at z = 2048).
// J_m(z_d) is GSL's Jn below order 46341, and beyond, where GSL's Jn is NaN
// (it squares the order in int), gsl_Jn's own forms.
long double bessel_J(int m, long double z)
{
    if (m >= 2 && z > 0x1p11L && m < z) {
        const long double ml = m;
        const long double w = std::sqrt((z - ml) * (z + ml));
        if (mathphys::debye_applies(ml, w))
            return mathphys::debye_J(m, z);
    }
    const auto zd = static_cast<double>(z);
    long double J_m = 0.0L;
    long double J_below = 0.0L;
    const int status = bessel_J_at_double(m, zd, &J_m);
    if (status != GSL_SUCCESS || bessel_J_at_double(m - 1, zd, &J_below) != GSL_SUCCESS)
        return J_m;
    const long double dJ = J_below - (static_cast<long double>(m) / zd) * J_m;
    return J_m + dJ * (z - zd);
}

// 1/sin^2 t - 1/t^2 - 1/3 and its integral from 0, by their Taylor series
// (the next terms, 1382 t^10 / 58046625 and its integral, are below 2^-64 of
// the sums for t <= 1/4, the largest t the Bessel form takes).
long double cosecant_excess(long double t)
{
    const long double u = t * t;
    return u * (1.0L / 15.0L +
                u * (2.0L / 189.0L +
                     u * (1.0L / 675.0L + u * (2.0L / 10395.0L + u * (1382.0L / 58046625.0L)))));
}

long double cosecant_excess_integral(long double t)
{
    const long double u = t * t;
    return t * u *
           (1.0L / 45.0L +
            u * (2.0L / 945.0L +
                 u * (1.0L / 4725.0L + u * (2.0L / 93555.0L + u * (1382.0L / 638512875.0L)))));
}

// ln((n + m)! / (n - m)!) - 2 m ln nu, nu = n + 1/2, n - m > 2^16.
// Where m is small against nu, Stirling's series in 1/nu,
//     -sum over odd j >= 3 of 2 B_j(m + 1/2) / (j (j - 1) nu^(j-1)),
// the Bernoulli polynomials B_j(m + 1/2) odd in m, to j = 7: its first
// omitted term, about m (m/nu)^8 / 36, is below 2^-66 where that is taken.
// Otherwise (orders a sizeable fraction of the degree, where the series in
// 1/nu converges slowly or not at all) Stirling's series about the midpoint,
// ln Gamma(z + 1/2) = z ln z - z + ln sqrt(2 pi) - 1/(24 z) + 7/(2880 z^3),
// at z = nu + m and z = nu - m (both above 2^16, the next term below 2^-80):
//     (nu + m) ln(1 + m/nu) - (nu - m) ln(1 - m/nu) - 2m
//     - (1/(nu + m) - 1/(nu - m)) / 24 + 7 (1/(nu + m)^3 - 1/(nu - m)^3) / 2880,
// with ln(1 - m/nu) from the quotient (nu - m)/nu (exact to 2^-64) beyond
// m = nu/2, where log1p of the rounded m/nu would lose 2^-64 nu/(nu - m).
long double factorial_ratio_excess(long double nu, long double dm)
{
    const long double q = 1.0L / (nu * nu);
    const long double r = dm / nu;
    const long double r4 = (r * r) * (r * r);
    if (dm * (r4 * r4) < 36.0L * 0x1p-66L) {
        const long double m2 = dm * dm;
        const long double B3 = dm * (m2 - 0.25L);
        const long double B5 = dm * (m2 * (m2 - 5.0L / 6.0L) + 7.0L / 48.0L);
        const long double B7 = dm *
                               (m2 * (m2 * (m2 - 7.0L / 4.0L) + 49.0L / 48.0L) - 31.0L / 192.0L);
        return -q * (B3 / 3.0L + q * (B5 / 10.0L + q * (B7 / 21.0L)));
    }
    const long double above = nu + dm;
    const long double below = nu - dm;
    const long double ln_below = dm <= 0.5L * nu ? std::log1p(-r) : std::log(below / nu);
    const long double inv_above = 1.0L / above;
    const long double inv_below = 1.0L / below;
    return above * std::log1p(r) - below * ln_below - 2.0L * dm - (inv_above - inv_below) / 24.0L +
           7.0L * (inv_above * inv_above * inv_above - inv_below * inv_below * inv_below) / 2880.0L;
}

// ln |P_n^m(x)| and its sign by the Bessel form for 0 < x < 1 (see Method),
// with the Condon-Shortley phase; false where J_m underflows.
bool bessel_log(int n, int m, long double x, long double s, long double *ln_value, double *sign)
{
    const double parity = (m % 2 != 0) ? -1.0 : 1.0;
    const long double t = std::atan2(s, x);
    const long double nu = n + 0.5L;
    const long double dm = m;
    const long double mu2 = dm * dm - 0.25L;
    const long double k0_2 = nu * nu - mu2 / 3.0L;
    // The Liouville variable zeta(t) = t - a int_0^t G, G the cosecant excess,
    // to first order in a = mu^2 / (2 k^2), and the wave number it leaves:
    // k^2 = nu^2 - mu^2/3 - 2 mu^4 / (45 k^2) + mu^2 / (30 k^2) (the second
    // term from the constant that zeta's mu^2/zeta^2 leaves, the third from
    // its Schwarzian derivative).
    const long double a = mu2 / (2.0L * k0_2);
    const long double zeta = t - a * cosecant_excess_integral(t);
    const long double dzeta = 1.0L - a * cosecant_excess(t);
    const long double k2_minus_nu2 = -mu2 / 3.0L - 2.0L * mu2 * mu2 / (45.0L * k0_2) +
                                     mu2 / (30.0L * k0_2);
    const long double k = std::sqrt(nu * nu + k2_minus_nu2);
    const long double kz = k * zeta;
    long double ln_J = 0.0L;
    double sign_J = 1.0;
    if (kz * kz <= dm + 1.0L) {
        // J_m(z) = (z/2)^m / m! sum_j (-z^2/4)^j / (j! (m + 1)_j): with
        // z^2 <= m + 1 the ratio of terms is at most 1/4 and the sum lies in
        // [3/4, 1], so that its logarithm holds where J_m itself underflows.
        const long double u = -0.25L * kz * kz;
        long double term = 1.0L;
        long double sum = 1.0L;
        for (int j = 1; j < 64 && std::fabs(term) > 0x1p-66L; ++j) {
            term *= u / (static_cast<long double>(j) * (dm + j));
            sum += term;
        }
        int sign_of_gamma = 0;
        ln_J = dm * std::log(0.5L * kz) - lgammal_r(dm + 1.0L, &sign_of_gamma) + std::log(sum);
    } else {
        const long double J = bessel_J(m, kz);
        // GSL's Jn answers NaN, with a success status, for orders far above
        // the argument, where J_m underflows (J_47248(3826.5)): a NaN below
        // the turning point kz < m is such an underflow.
        if (std::fabs(J) < 0x1p-1022L || (std::isnan(J) && kz < dm)) {
            // Below J's first maximum, with z^2 > m + 1: the value is beyond
            // the double range (see Method), with the sign (-1)^m.
            *ln_value = HUGE_VALL;
            *sign = parity;
            return true;
        }
        ln_J = std::log(std::fabs(J));
        sign_J = J < 0.0L ? -1.0 : 1.0;
    }
    // ln C = ln((n + m)! / (n - m)!) - m ln k: the ratio of factorials
    // 2 m ln nu + factorial_ratio_excess, and m ln k = m ln nu + (m/2) ln(k^2/nu^2).
    const long double q = 1.0L / (nu * nu);
    const long double ln_C = dm * std::log(nu) - 0.5L * dm * std::log1p(k2_minus_nu2 * q) +
                             factorial_ratio_excess(nu, dm);
    *ln_value = ln_C + 0.5L * std::log(zeta / (dzeta * s)) + ln_J;
    *sign = sign_J * parity;
    return true;
}

// e^ln_value with its sign, the infinity of the sign beyond the double range.
// The Bessel form for 0 < x < 1 beyond 2^30: where J_m underflows the value
// is the infinity of the sign (see Method).
double bessel_form(int n, int m, long double x, long double s)
{
    long double ln_value = 0.0L;
    double sign = 1.0;
    if (!bessel_log(n, m, x, s, &ln_value, &sign))
        return ((m % 2 != 0) ? -1.0 : 1.0) * HUGE_VAL;
    return mathphys::value_from_log(ln_value, sign);
}

// The order recurrence (see Method) from m0 - 1 and m0 up to m, at 0 < x < 1.
bool order_recurrence(int n, int m, int m0, long double x, long double s, double *value)
{
    long double ln_below = 0.0L;
    long double ln_at = 0.0L;
    double sign_below = 1.0;
    double sign_at = 1.0;
    if (!bessel_log(n, m0 - 1, x, s, &ln_below, &sign_below) ||
        !bessel_log(n, m0, x, s, &ln_at, &sign_at) || std::isinf(ln_below) || std::isinf(ln_at))
        return false;
    // Significands with a shared binary exponent e (ln 2 e <= the larger
    // logarithm), rescaled by 2^-8192 when the newer passes 2^8192.
    const long double ln2 = 0x1.62e42fefa39ef358p-1L;
    const long double top = std::fmax(ln_below, ln_at);
    long double e = std::floor(top / ln2);
    long double p_below = sign_below * std::exp(ln_below - e * ln2);
    long double p_at = sign_at * std::exp(ln_at - e * ln2);
    const long double cot = x / s;
    const long double dn = n;
    for (int k = m0; k < m; ++k) {
        const long double dk = k;
        const long double p_next = -2.0L * dk * cot * p_at - (dn + dk) * (dn - dk + 1.0L) * p_below;
        p_below = p_at;
        p_at = p_next;
        if (std::fabs(p_at) > 0x1p8192L) {
            p_at *= 0x1p-8192L;
            p_below *= 0x1p-8192L;
            e += 8192.0L;
        }
    }
    if (p_at == 0.0L) {
        *value = 0.0;
        return true;
    }
    *value = mathphys::value_from_log(std::log(std::fabs(p_at)) + e * ln2,
                                      p_at < 0.0L ? -1.0 : 1.0);
    return true;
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

bool legendre_bessel_form(int n, int m, double x, double *value)
{
    const long double z = std::fabs(x);
    const long double s = std::sqrt((1.0L - z) * (1.0L + z));
    const long double t = std::atan2(s, z);
    const long double nu = n + 0.5L;
    if (z == 1.0L || z == 0.0L)
        return false;
    if (m > bessel_form_order && mathphys::legendre_end_series(n, m, x, value)) {
        *value *= (x < 0.0 && (n - m) % 2 != 0) ? -1.0 : 1.0;
        return true;
    }
    const bool reach = t <= max_bessel_angle;
    const double mirror = (x < 0.0 && (n - m) % 2 != 0) ? -1.0 : 1.0;
    const long double dm = m;
    long double ln_value = 0.0L;
    double sign = 1.0;
    if (reach && (dm * t) * (dm * t) <= bessel_order_angle * nu) {
        if (!bessel_log(n, m, z, s, &ln_value, &sign))
            return false;
        *value = mirror * mathphys::value_from_log(ln_value, sign);
        return true;
    }
    // Beyond the Bessel form's reach in the order, inside the oscillation
    // (nu sin t >= 2 m): the recurrence in the order from the largest m0
    // that it reaches.
    const long double m0 = std::floor(std::sqrt(bessel_order_angle * nu) / t);
    double v = 0.0;
    if (reach && m0 >= 1.0L && dm - m0 <= order_steps && nu * s >= 2.0L * dm &&
        order_recurrence(n, m, static_cast<int>(m0), z, s, &v)) {
        *value = mirror * v;
        return true;
    }
    // Otherwise the value at the edge of the Bessel form's reach, t_B, where
    // that lies before the turning point: if it is beyond the double range by
    // more than the envelope can fall after it (see Method), so is every
    // value at t > t_B, and only the sign is needed.
    const long double t_B = std::sqrt(bessel_order_angle * nu) / dm;
    const long double s_B = std::sin(t_B);
    const long double mu_B = std::sqrt(dm * dm - 0.25L);
    if (t_B >= t || t_B > max_bessel_angle || nu * s_B >= mu_B ||
        !bessel_log(n, m, std::cos(t_B), s_B, &ln_value, &sign))
        return false;
    if (ln_value + 0.5L * std::log(s_B) - std::log(nu) / 6.0L - overflow_margin <= GSL_LOG_DBL_MAX)
        return false;
    *value = mirror * langer_sign(n, m, z, s) * HUGE_VAL;
    return true;
}

} // namespace mathphys

namespace mathphys {

bool legendre_overflow_sign(int n, int m, double x, double *value)
{
    const long double z = std::fabs(x);
    const long double s = std::sqrt((1.0L - z) * (1.0L + z));
    const long double nu = n + 0.5L;
    const long double dm = m;
    const long double mu = std::sqrt(dm * dm - 0.25L);
    if (z == 1.0L || z == 0.0L || nu * s <= mu)
        return false;
    // Inside the oscillation the envelope of P_n^m is
    //     sqrt(2/pi) sqrt((n + m)!/(n - m)!) (nu^2 sin^2 t - mu^2)^(-1/4)
    // (Liouville-Green, within O(1/m) where nu sin t >= 2 m): at least
    // sqrt((n + m)!/(n - m)!) / (e sqrt(nu)).  Nearer the turning point,
    // mu < nu sin t < 2 m, the maxima of |w| only grow towards it (its
    // frequency falls), and Airy's form there, whose first maximum
    // 0.536 z^(1/4) is within 5% of the far envelope 1/sqrt(pi), keeps the
    // same bound.
    int sign_of_gamma = 0;
    const long double ln_ratio = lgammal_r(static_cast<long double>(n) + dm + 1.0L,
                                           &sign_of_gamma) -
                                 lgammal_r(static_cast<long double>(n) - dm + 1.0L, &sign_of_gamma);
    if (0.5L * ln_ratio - 0.5L * std::log(nu) - 1.0L - overflow_margin <= GSL_LOG_DBL_MAX)
        return false;
    const double mirrored = (x < 0.0 && (n - m) % 2 != 0) ? -1.0 : 1.0;
    *value = mirrored * langer_sign(n, m, z, s) * HUGE_VAL;
    return true;
}

} // namespace mathphys
