// gsl_Pn(n, x): the Legendre polynomial P_n(x); gsl_Pnm(n, m, x): the
// associated Legendre function P_n^m(x) with the Condon-Shortley phase
// (-1)^m, as GSL defines it.  Both forward to GSL, and our own methods take
// the regions where GSL is wrong or slow.  A NaN point gives NaN.
//
// gsl_Pn, in the order tried:
//   test                 method                                   accuracy    cost
//   n >= 10^5, x < 0     GSL at -x, times (-1)^n (below)          GSL's       93 ns at 10^5
//   otherwise            GSL                                      GSL's       GSL's
//
// gsl_Pnm, in the order tried; nu = n + 1/2, s = sqrt(1 - x^2), t = acos |x|;
// "at |x|" means P_n^m(-x) = (-1)^(n+m) P_n^m(x); accuracy relative to the
// local magnitude, measured against the rows of tests/data/ (made by
// tools/large_degree_reference.py and tools/legendre_reference.py); cost
// from the rows of `make bench` ("O(1)": a closed form, not benched).
//   #  test                          method (file)                       accuracy   cost
//   1  n <= 2^16, 0 <= m <= n,       as row 7                            GSL's      38 ns at n = 10
//      |x| <= 0.999
//   2  NaN, m < 0, n < m, |x| > 1    NaN                                 exact      O(1)
//   3  n = m > 2^16                  closed form of P_m^m (scaled.cpp)   1e-8       O(1)
//   4  n > 2^30, n != m:             (2 ell - 1 overflows GSL's int)
//      m = 0                         gsl_Pn                              4e-7       0.4-0.5 us
//      x = +-1; x = 0                0; closed form (below)              1e-14      O(1)
//      2 n s >= 8 (m^2 + 1600)       expansion in the degree, at |x|     1.3e-16    1.0 us
//                                    (large_degree.cpp)
//      m <= 4096                     Bessel form (ends.cpp)              3.5e-14    0.7-1.6 us
//      n - m <= 2^16                 scaled recurrence (scaled.cpp)      exact      <= 0.4 ms
//      otherwise                     infinity, Langer's sign (ends.cpp)  sign       0.2-0.6 us
//   5  n - m > 2^17, n <= 2^30:      at |x|
//      x = +-1; x = 0                (-1)^n or 0; closed form (below)    1e-12      O(1)
//      2 n s >= 8 (m^2 + 1600)       expansion in the degree             1.7e-16    0.9-1.1 us
//      m > 4096, (n - m)(n + m + 1)  terminating series                  6.7e-16    0.8 us
//      (1 - |x|)/2 <= (m + 1)/4      (end_series.cpp)
//      t <= 1/4, (m t)^2 <= 4e-5 nu  Bessel form (ends.cpp)              6.5e-14    0.6-0.9 us
//      t <= 1/4, nu s >= 2m          recurrence in the order from the    1e-15      2 us-0.6 ms
//                                    Bessel form (ends.cpp)
//      beyond the double range       infinity, Langer's sign (ends.cpp)  sign       0.6 us
//   6  m > 0, GSL's P_m^m product    scaled recurrence (scaled.cpp)      5e-13      21 us at 3529
//      leaves the normal range
//   7  otherwise                     GSL's recurrence, <= 2^17 steps,    3.8e-10    54 us-0.7 ms
//                                    and where its value is not finite
//                                    the scaled recurrence (scaled.cpp)  5e-13      15-60 us
// Row 5 falls through to row 7 only where none of its forms answers; no
// random search has met such a call (docs/design.md).
#include <cmath>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_legendre.h>

#include "common/gamma_ratio.h"
#include "gsl/call.h"
#include "methods.h"
#include "plugin.h"
#include "scaled.h"

namespace {

// Row 1: degrees up to this bound, within GSL's recurrence and short of
// every large-degree region, and |x| up to typical_end, where GSL's product
// for P_m^m stays in the normal range (1 - x^2 >= 2^-12, scaled.cpp).
constexpr unsigned typical_degree = mathphys::loop_degree_limit;
constexpr double typical_end = 0.999;

// The largest degree for which GSL's recurrence coefficient 2 ell - 1 fits an
// int.
constexpr int recurrence_degree_limit = 1 << 30;

// GSL's recurrence runs n - m steps; beyond this many (about 0.4 ms) the
// forms of bounded cost take the call.
constexpr long long recurrence_steps_limit = 1 << 17;

// ln 2 and ln sqrt(pi), rounded to long double.
constexpr long double ln2_ld = 0x1.62e42fefa39ef358p-1L;
constexpr long double ln_sqrt_pi_ld = 0x1.250d048e7a1bd0bep-1L;

// GSL's P_n uses its large-degree form from this degree on (the recurrence
// below it).
constexpr int asymptotic_degree = 100000;

// Orders from which P_n^m(0) overflows at every degree of rows 4 and 5: the
// ratio below is at least Gamma(m + 1/2) (its logarithm grows with the
// degree), and ln Gamma(200.5) = 860.6 > ln DBL_MAX = 709.8.
constexpr int zero_overflow_order = 200;

// P_n^m(0) for 0 <= m < n, n - m > 2^17 or n > 2^30 (rows 4 and 5), in
// closed form:
//     P_n^m(0) = 0                                        for n + m odd,
//              = (-1)^((n+m)/2) (n + m - 1)!! / (n - m)!!  for n + m even,
// where the ratio of double factorials is
//     2^m Gamma(a + m - 1/2) / (sqrt(pi) Gamma(a)),  a = (n - m)/2 + 1.
// For m < zero_overflow_order, a > 2^16 and the ratio of Gammas comes from
// Stirling's series (its first omitted terms below 1/(360 a^3) = 1e-17)
// without subtracting two large logarithms
// (common/gamma_ratio.cpp; GSL's lnpoch differences its lngammas there and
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

// P_n(x) for |x| <= 1, n >= 0: GSL's.  From n = 10^5 GSL takes its
// large-degree form P_n(cos t) ~ sqrt(t / sin t) (J_0((n + 1/2) t) + ...),
// which holds for t away from pi only, with t = acos x near pi as well
// (P_100000(-0.9999999999999998) comes out as -715, though |P_n| <= 1 on
// [-1, 1]); the reflection P_n(x) = (-1)^n P_n(-x) takes x < 0 to
// t = acos(-x) < pi/2, where the form is sound.
double legendre_P(int n, double x)
{
    gsl_sf_result P;
    if (n >= asymptotic_degree && x < 0.0) {
        const double value = mathphys::gsl_value(gsl_sf_legendre_Pl_e(n, -x, &P), P);
        return (n % 2 != 0) ? -value : value;
    }
    return mathphys::gsl_value(gsl_sf_legendre_Pl_e(n, x, &P), P);
}

// Rows 1 and 7: GSL's recurrence, and the scaled recurrence where its value
// is not finite (GSL's overflow value is +inf, so that this covers its
// overflow estimate and its overflowing recurrence alike; see scaled.cpp).
double legendre_gsl(int n, int m, double x)
{
    gsl_sf_result P;
    const int status = gsl_sf_legendre_Plm_e(n, m, x, &P);
    if (!std::isfinite(P.val))
        return mathphys::legendre_scaled(n, m, x);
    return mathphys::gsl_value(status, P);
}

// Row 4: n > 2^30, n != m, where GSL's recurrence coefficient 2 ell - 1 no
// longer fits an int (its values there are wrong and take 14 s).
double beyond_recurrence(int n, int m, double x)
{
    if (m == 0)
        return legendre_P(n, x);
    if (x == 1.0 || x == -1.0)
        return 0.0;
    if (x == 0.0)
        return legendre_at_zero(n, m);
    const double reflect = (x < 0.0 && (n - m) % 2 != 0) ? -1.0 : 1.0;
    double value = 0.0;
    if (mathphys::legendre_large_degree(n, m, std::fabs(x), &value))
        return reflect * value;
    return mathphys::legendre_near_ends(n, m, x);
}

// Row 5: beyond 2^17 steps of GSL's recurrence, forms whose cost does not
// grow with the degree, at |x| (halving the rounding that the phase
// (n + 1/2) t carries); false where none answers.
bool bounded_cost(int n, int m, double x, double *value)
{
    if (std::fabs(x) == 1.0) {
        *value = m != 0 ? 0.0 : (x < 0.0 && n % 2 != 0) ? -1.0 : 1.0;
        return true;
    }
    if (x == 0.0) {
        *value = legendre_at_zero(n, m);
        return true;
    }
    const long long steps = static_cast<long long>(n) - m;
    const double reflect = (x < 0.0 && steps % 2 != 0) ? -1.0 : 1.0;
    const double z = std::fabs(x);
    double v = 0.0;
    if (mathphys::legendre_large_degree(n, m, z, &v) ||
        mathphys::legendre_bessel_form(n, m, z, &v) ||
        mathphys::legendre_overflow_sign(n, m, z, &v)) {
        *value = reflect * v;
        return true;
    }
    return false;
}

// Rows 2 to 7 (every call that row 1 does not take).
[[gnu::noinline]] double legendre_rare(int n, int m, double x)
{
    // Without the call: GSL forms n - m and n + m in int before its own test,
    // which overflows for orders of opposite sign or both near INT_MAX.
    if (std::isnan(x) || m < 0 || n < m || x < -1.0 || x > 1.0)
        return mathphys::not_a_number;
    if (n == m && m > mathphys::loop_degree_limit)
        return mathphys::legendre_sectoral(m, x);
    if (n != m && n > recurrence_degree_limit)
        return beyond_recurrence(n, m, x);
    double value = 0.0;
    if (static_cast<long long>(n) - m > recurrence_steps_limit && bounded_cost(n, m, x, &value))
        return value;
    if (m != 0 && mathphys::legendre_sectoral_underflows(m, x))
        return mathphys::legendre_scaled(n, m, x);
    return legendre_gsl(n, m, x);
}

} // namespace

MATHPHYS_EXPORT value gsl_Pn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Pn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = mathphys::int_arg(arg[0]);
    const double x = mathphys::real_arg(arg[1]);
    if (std::isnan(x))
        return mathphys::result(mathphys::not_a_number);

    return mathphys::result(legendre_P(n, x));
}

MATHPHYS_EXPORT value gsl_Pnm(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Pnm>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = mathphys::int_arg(arg[0]);
    const int m = mathphys::int_arg(arg[1]);
    const double x = mathphys::real_arg(arg[2]);
    // Row 1, in two comparisons of the ints (as unsigned, a negative n or m
    // is far above the bound) and one of |x| (false for NaN).
    if (static_cast<unsigned>(n) <= typical_degree &&
        static_cast<unsigned>(m) <= static_cast<unsigned>(n) && std::fabs(x) <= typical_end)
        return mathphys::result(legendre_gsl(n, m, x));
    return mathphys::result(legendre_rare(n, m, x));
}
