// gsl_Pn(n, x): the Legendre polynomial P_n(x).
// gsl_Pnm(n, m, x): the associated Legendre function P_n^m(x), with the
// Condon-Shortley phase (-1)^m, as GSL defines it.
//
// gsl_Pn goes to GSL, except for n >= 10^5 and x < 0: there GSL takes its
// large-degree form P_n(cos t) ~ sqrt(t / sin t) (J_0((n + 1/2) t) + ...),
// which holds for t away from pi only, and it applies it with t = acos x
// near pi as well (P_100000(-0.9999999999999998) comes out as -715, though
// |P_n| <= 1 on [-1, 1]).  The reflection P_n(x) = (-1)^n P_n(-x) takes such
// points to t = acos(-x) < pi/2, where the form is sound.
//
// gsl_Pnm, Method: the regions in the order the code tries them.
//   1. Outside the domain (m < 0, n < m, |x| > 1): NaN, GSL's domain-error
//      value, without the call (GSL forms n - m and n + m in int before its
//      own test, which overflows for orders of opposite sign or both near
//      INT_MAX).
//   2. n = m beyond loop_degree_limit: the closed form of P_m^m
//      (legendre/scaled.cpp), where GSL's loop of m steps would never end at
//      m = INT_MAX (its overflow estimate is 0 * log 0 = NaN and never bails
//      out): (-1)^m inf where the value overflows, (-1)^m 0 at |x| = 1.
//   3. n > 2^30 (GSL's recurrence coefficient 2 ell - 1 no longer fits an
//      int; its values there are wrong and take 14 s): order 0 is P_n as
//      gsl_Pn computes it (GSL's large-degree form, its phase from acos x in
//      double: up to 1.9e-7 of the envelope over the reference rows; the
//      expansion below would give 1e-16 there, but at 1.1 us per call
//      against GSL's 0.4 to 0.5 us, measured through the plug-in); for
//      m >= 1, x = +-1 gives 0 and x = 0 the closed form; the expansion in
//      the degree (legendre/large_degree.cpp, its phase carried to twice long
//      double: 1.3e-16 of the envelope over the reference rows) where
//      2 n sqrt(1 - x^2) >= 8 (m^2 + 1600); nearer to +-1
//      (legendre/ends.cpp) the Bessel form for m <= 4096 and beyond, where
//      every value is far outside the double range, the infinity of its sign.
//   4. n - m > 2^17, n <= 2^30: where GSL's recurrence would run more than
//      2^17 steps (0.87 ms measured at 2^17 steps by the bench under a load
//      average of 91; calls of 2^24 steps took 0.1 s, of 2^30 over 5 s), forms whose cost does not
//      grow with the degree, at |x| (P_n^m(-x) = (-1)^(n+m) P_n^m(x)):
//      x = +-1 and 0 exactly (the closed form at 0); the expansion in the
//      degree where it converges as in 3; the Bessel form for
//      t = acos |x| <= 1/4, (m t)^2 <= 4e-5 (n + 1/2); for larger orders
//      inside the oscillation (nu sin t >= 2 m) the recurrence in the order
//      from the largest order the Bessel form reaches (at most 2^16 steps);
//      and where none of these holds, inside the oscillation and with an
//      envelope beyond the double range, or past the edge t_B of the Bessel
//      form's reach where t_B lies before the turning point and the value
//      there is beyond it, the infinity of the sign from the zeros of
//      Langer's form (legendre/ends.cpp).  (Random searches found no call
//      beyond 2^17 steps slower than 1 ms, that is, none that falls through
//      to the recurrence in the degree: `make time-search` with seeds 11 to
//      14, 4 10^5 calls each, a quarter of them gsl_Pnm, and 1.4 10^7
//      calls of gsl_Pnm through dlopen drawn near +-1, near the turning
//      point, near nu sin t = 2 m and near the Bessel form's edge, n from
//      2^17 to 2^30 and m up to n; the slowest, 0.6 ms, runs the recurrence
//      in the order over 6 10^4 of its at most 2^16 steps.  The same draws met 292 such
//      calls, of up to 10 s, before the envelope rule reached the turning
//      point.)
//   5. Up to 2^17 steps GSL answers, near x = +-1 too: there its recurrence
//      loses digits with the square of the degree (measured against mpmath
//      at 1 - |x| = 2^-53: 1e-11 of the value at n = 1000, 1e-9 at 10^4,
//      1e-7 at 10^5), which is inaccurate but not wrong; from 1.2e-5 at 10^6
//      on it is plainly wrong, and those degrees are beyond 2^17 steps, in
//      region 4.  GSL's results are replaced only by the scaled recurrence
//      of legendre/scaled.cpp, where GSL's double range fails:
//       * GSL's product for P_m^m leaves the normal range on the way (near
//         |x| = 1, where its first factors (2i - 1) sqrt(1 - x^2) are tiny):
//         the digits lost there never come back, and P_3529^80 at
//         0.9999999999997461 comes out as 0 for 8.30e-68.
//       * GSL reports an overflow (GSL_EOVRFLW, value +inf).  Its estimate,
//         (1/2) ln(2n + 1) + (n - m)/2 (ln(n - m) - 1) - (n + m)/2 (ln(n + m) - 1),
//         ignores x, the factor (1 - x^2)^(m/2) included: for n up to 10^4
//         and m from about 77 to 149 up to n it answers +inf at every x,
//         where the true value may be small (P_2546^145(-0.9999999787612489)
//         = 4.38e157), zero (x = -1), or overflow with either sign.
//       * GSL's value is not finite: its recurrence overflowed, and then
//         meets inf - inf or 0 * inf (P_995418^51(0) is NaN for the exact 0).
//         The recurrence grows with the degree, so an overflow on the way
//         leaves no finite value at the end; the infinity of the true sign
//         or the finite value near a zero is the scaled recurrence's.
// A NaN point gives NaN for both functions.
#include <cmath>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_legendre.h>

#include "common/gamma_ratio.h"
#include "gsl/call.h"
#include "methods.h"
#include "plugin.h"
#include "scaled.h"

namespace {

// The largest degree for which GSL's recurrence coefficient 2 ell - 1 fits an
// int.
constexpr int recurrence_degree_limit = 1 << 30;

// GSL's recurrence runs n - m steps; beyond this many (about 0.4 ms) the
// forms of legendre/large_degree.cpp and legendre/ends.cpp take the call.
constexpr long long recurrence_steps_limit = 1 << 17;

// ln 2 and ln sqrt(pi), rounded to long double.
constexpr long double ln2_ld = 0x1.62e42fefa39ef358p-1L;
constexpr long double ln_sqrt_pi_ld = 0x1.250d048e7a1bd0bep-1L;

// GSL's P_n uses its large-degree form from this degree on (the recurrence
// below it).
constexpr int asymptotic_degree = 100000;

// Orders from which P_n^m(0) overflows at every degree beyond 2^30: the
// ratio below is at least Gamma(m + 1/2) (its logarithm grows with the
// degree), and ln Gamma(200.5) = 860.6 > ln DBL_MAX = 709.8.
constexpr int zero_overflow_order = 200;

// P_n^m(0) for 1 <= m < n, n > 2^30, in closed form:
//     P_n^m(0) = 0                                        for n + m odd,
//              = (-1)^((n+m)/2) (n + m - 1)!! / (n - m)!!  for n + m even,
// where the ratio of double factorials is
//     2^m Gamma(a + m - 1/2) / (sqrt(pi) Gamma(a)),  a = (n - m)/2 + 1.
// For m < zero_overflow_order, a > 2^28 and the ratio of Gammas comes from
// Stirling's series without subtracting two large logarithms
// (legendre/large_degree.cpp; GSL's lnpoch differences its lngammas there and
// keeps only 7 digits).  Beyond ln DBL_MAX the value is the infinity of its sign.
double legendre_at_zero(int n, int m)
{
    const long long sum = static_cast<long long>(n) + m;
    if (sum % 2 != 0)
        return 0.0;
    const double sign = (sum / 2) % 2 != 0 ? -1.0 : 1.0;
    if (m >= zero_overflow_order)
        return sign * INFINITY;
    const long double a = 0.5L * (static_cast<long double>(n) - m) + 1.0L; // exact
    const long double ln_value = m * ln2_ld + mathphys::ln_gamma_ratio(a, m - 0.5L) - ln_sqrt_pi_ld;
    if (ln_value > GSL_LOG_DBL_MAX)
        return sign * INFINITY;
    return sign * static_cast<double>(std::exp(ln_value));
}

// P_n(x) for |x| <= 1, n >= 0: GSL's, reflected into x >= 0 where GSL's
// large-degree form would take x < 0.
double legendre_P(int n, double x)
{
    gsl_sf_result P;
    if (n >= asymptotic_degree && x < 0.0) {
        const double value = mathphys::gsl_value(gsl_sf_legendre_Pl_e(n, -x, &P), P);
        return (n % 2 != 0) ? -value : value;
    }
    return mathphys::gsl_value(gsl_sf_legendre_Pl_e(n, x, &P), P);
}

} // namespace

MATHPHYS_EXPORT value gsl_Pn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Pn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const double x = RVAL(arg[1]);
    if (std::isnan(x))
        return mathphys::result(mathphys::not_a_number);

    return mathphys::result(legendre_P(n, x));
}

MATHPHYS_EXPORT value gsl_Pnm(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Pnm>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const int m = IVAL(arg[1]);
    const double x = RVAL(arg[2]);
    if (std::isnan(x) || m < 0 || n < m || x < -1.0 || x > 1.0)
        return mathphys::result(mathphys::not_a_number);
    if (n == m && m > mathphys::loop_degree_limit)
        return mathphys::result(mathphys::legendre_sectoral(m, x));
    if (n != m && n > recurrence_degree_limit) {
        if (m != 0 && (x == 1.0 || x == -1.0))
            return mathphys::result(0.0);
        if (m != 0 && x == 0.0)
            return mathphys::result(legendre_at_zero(n, m));
        // P_n^m(-x) = (-1)^(n+m) P_n^m(x), as below.
        const double reflect = (x < 0.0 && (n - m) % 2 != 0) ? -1.0 : 1.0;
        double value = 0.0;
        if (m != 0 && mathphys::legendre_large_degree(n, m, std::fabs(x), &value))
            return mathphys::result(reflect * value);
        if (m != 0)
            return mathphys::result(mathphys::legendre_near_ends(n, m, x));
        // P_n^0 = P_n, which GSL evaluates without the recurrence.
        return mathphys::result(legendre_P(n, x));
    }
    const long long steps = static_cast<long long>(n) - m;
    if (steps > recurrence_steps_limit) {
        // Beyond 2^17 steps of GSL's recurrence: the expansion in the degree,
        // then the Bessel form, in time independent of the degree.
        if (x == 1.0 || x == -1.0)
            return mathphys::result(m != 0 ? 0.0 : (x < 0.0 && n % 2 != 0) ? -1.0 : 1.0);
        if (x == 0.0)
            return mathphys::result(legendre_at_zero(n, m));
        // P_n^m(-x) = (-1)^(n+m) P_n^m(x): the angle acos |x| <= pi/2 halves
        // the rounding that the phase (n + 1/2) t carries.
        const double reflect = (x < 0.0 && steps % 2 != 0) ? -1.0 : 1.0;
        double value = 0.0;
        if (mathphys::legendre_large_degree(n, m, std::fabs(x), &value) ||
            mathphys::legendre_bessel_form(n, m, std::fabs(x), &value) ||
            mathphys::legendre_overflow_sign(n, m, std::fabs(x), &value))
            return mathphys::result(reflect * value);
    }
    if (m != 0 && mathphys::legendre_sectoral_underflows(m, x))
        return mathphys::result(mathphys::legendre_scaled(n, m, x));
    gsl_sf_result P;
    const int status = gsl_sf_legendre_Plm_e(n, m, x, &P);
    // GSL's overflow value is +inf: a non-finite value covers its overflow
    // estimate and its overflowing recurrence alike.
    if (!std::isfinite(P.val))
        return mathphys::result(mathphys::legendre_scaled(n, m, x));
    return mathphys::result(mathphys::gsl_value(status, P));
}
