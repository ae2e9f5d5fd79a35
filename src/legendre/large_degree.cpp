// P_n^m(cos t) for large degrees (n > 2^30, and beyond 2^17 steps of GSL's
// recurrence below), away from t = 0 and t = pi.
//
// Method:
//   The expansion in the degree (Darboux; exact in the limit, asymptotic in
//   the number of terms),
//       P_n^m(cos t) = 2/sqrt(pi) Gamma(n + m + 1)/Gamma(n + 3/2)
//                      sum_k u_k cos(phi_k) / sqrt(2 sin t),
//       u_0 = 1,  u_{k+1} = u_k (k + 1/2 + m)(k + 1/2 - m) / ((k + 1)(n + k + 3/2) 2 sin t),
//       phi_k = (n + k + 1/2) t - (k + 1/2) pi/2 + m pi/2,
//   with the Condon-Shortley phase (checked against the recurrence at
//   degrees 2000 to 5000 to 1e-56 in tools/legendre_reference.py).
//   Applied where 2 n sin t >= 8 (m^2 + 40^2): then |u_{k+1}/u_k| <= 1/8 for
//   k < 40, and 24 terms bring the remainder below 2^-66.  Closer to t = 0
//   or pi (for m = 1, 1 - |x| < 2e-11; for m = 199, 1 - |x| < 1.2e-8) it
//   does not converge and the caller keeps its answer.
//   phi_{k+1} = phi_k + (t - pi/2): cos and sin of phi_k by rotations with
//   cos(t - pi/2) = sin t, sin(t - pi/2) = -x, from one cos and sin of
//   (n + 1/2) t and the eighth turns (2m - 1) pi/4.
//   The phase (n + 1/2) t is carried to twice long double: rounded to long
//   double, t = acos x alone would carry 2^-64 t, times n up to 2e-10 rad at
//   n = 2^31, and the product (n + 1/2) t another half ulp, 2^-32 at 2^32
//   (7e-11 of the envelope measured so over the reference rows).  So t is
//   hi + lo to about 2^-107 (2 asin sqrt((1 - x)/2) by a Newton step from
//   acosl, with the sine in pair arithmetic), (n + 1/2) t is hi + lo by
//   Dekker's exact product, sincosl reduces hi exactly modulo pi/2, and lo
//   (below 2^-32) turns the result to first order.  The step from k to
//   k + 1 rotates by sin t and x in long double: its rounding is not
//   multiplied by n.  Measured against the 156 rows of
//   tests/data/large_degree.tsv where the expansion answers (degrees 2^17
//   to 2^31 - 1, orders 0 to 32 beyond 2^24, 2 n sin t from the reach
//   up; tools/large_degree_reference.py, mpmath): 1.3e-16 of the envelope,
//   from 1.1e-10 with t and the product in long double.  The input x is
//   taken as exact: the value's sensitivity to its last bit is n 2^-53,
//   up to 2e-7.  Cost: the bench row n = 2^31 - 1, m = 3, x = 0.5 takes
//   1112 ns against 1084 ns with t in long double (Dekker's product rather
//   than glibc's fmal, which takes ten times as long on x87 long double,
//   and the eighth turns from a table rather than from cosl and sinl).
//   Gamma(n + m + 1)/Gamma(n + 3/2) from Stirling's series, so that the
//   value is formed through its logarithm: the infinity of its sign where it
//   is beyond the double range.
#include "methods.h"

#include "common/gamma_ratio.h"
#include "common/sine_twofold.h"
#include "common/twofold.h"

#include <cmath>
#include <numbers>

#include <gsl/gsl_machine.h>

namespace {

using mathphys::exact_product;
using mathphys::sine_twofold;
using mathphys::twofold;

// ln 2 and ln sqrt(pi) rounded to long double.
constexpr long double ln2 = 0x1.62e42fefa39ef358p-1L;
constexpr long double ln_sqrt_pi = 0x1.250d048e7a1bd0bep-1L;

// cos(k pi/4) for k = 0 to 7, sqrt(1/2) rounded to long double.
constexpr long double half_root2 = std::numbers::sqrt2_v<long double> / 2.0L;
constexpr long double eighth_turn_cosine[] = {1.0L,  half_root2,  0.0L, -half_root2,
                                              -1.0L, -half_root2, 0.0L, half_root2};

// Terms of the expansion: at most this many, stopping once |u_k| is below
// 2^-66 (the largest u_k is u_0 = 1).
constexpr int max_terms = 40;
constexpr long double negligible_term = 0x1p-66L;

// ln of the least subnormal, below which the value rounds to zero.
constexpr long double ln_least_subnormal = -745.2L;

// t = acos z for 0 <= z < 1 as hi + lo, to about 2^-107 relative (the
// phase (n + 1/2) t at n = 2^31 then to 2^-74): t = 2 asin y with
// y = sqrt((1 - z)/2), the sum 1 - z and the root each as a twofold with
// their exact errors, then one Newton step for sin(t/2) = y from the long
// double acos z, with the sine in twofold arithmetic (the step squares the
// start's error of about 2^-64).
twofold arc_cosine(long double z)
{
    const long double w_hi = 1.0L - z;
    const long double w_lo = (1.0L - w_hi) - z; // exact, 1 >= z
    const long double v_hi = 0.5L * w_hi;       // (1 - z)/2, exactly halved
    const long double v_lo = 0.5L * w_lo;
    const long double y_hi = std::sqrt(v_hi);
    const twofold square = exact_product(y_hi, y_hi);
    const long double y_lo = (((v_hi - square.hi) - square.lo) + v_lo) / (2.0L * y_hi);
    const long double t0 = std::acos(z);
    const long double h = 0.5L * t0;
    const twofold sh = sine_twofold(h);
    // sin(h + e) = y: e = (y - sin h) / cos h to second order in e.
    // cos h = sqrt((1 + z)/2) to 2^-64 relative, enough for the step.
    const long double residual = (y_hi - sh.hi) + (y_lo - sh.lo);
    return {t0, 2.0L * residual / std::sqrt(0.5L * (1.0L + z))};
}

} // namespace

namespace mathphys {

bool legendre_large_degree(int n, int m, double x, double *value)
{
    const long double z = x;
    const long double s = std::sqrt((1.0L - z) * (1.0L + z)); // sin t
    const long double dn = n;
    const long double dm = m;
    if (2.0L * dn * s < 8.0L * (dm * dm + 1600.0L))
        return false;
    const twofold t = arc_cosine(z);
    // cos and sin of phi_0 = (n + 1/2) t + (2m - 1) pi/4: alpha = (n + 1/2) t
    // as hi + lo, sincosl's exact reduction of hi, turned by lo (below 2^-31,
    // so that its square is negligible).
    const long double nh = dn + 0.5L; // exact
    const twofold alpha_hi = exact_product(nh, t.hi);
    const twofold alpha = quick_sum(alpha_hi.hi, alpha_hi.lo + nh * t.lo);
    const int eighths = (2 * (m % 8) + 7) % 8; // (2m - 1) pi/4 modulo 2 pi
    long double sx = 0.0L;
    long double cx = 0.0L;
    sincosl(alpha.hi, &sx, &cx);
    const long double ca = cx - sx * alpha.lo;
    const long double sa = sx + cx * alpha.lo;
    const long double cb = eighth_turn_cosine[eighths];
    const long double sb = eighth_turn_cosine[(eighths + 6) % 8]; // sin b = cos(b - pi/2)
    long double c = ca * cb - sa * sb;
    long double sn = sa * cb + ca * sb;
    long double u = 1.0L;
    long double sum = 0.0L;
    for (int k = 0; k < max_terms; ++k) {
        sum += u * c;
        const long double dk = k;
        u *= (dk + 0.5L + dm) * (dk + 0.5L - dm) / ((dk + 1.0L) * (dn + dk + 1.5L) * 2.0L * s);
        if (std::fabs(u) < negligible_term)
            break;
        // phi_{k+1} = phi_k + t - pi/2.
        const long double c_next = c * s + sn * z;
        sn = sn * s - c * z;
        c = c_next;
    }
    if (sum == 0.0L) {
        *value = 0.0;
        return true;
    }
    const long double ln_value = ln2 - ln_sqrt_pi + ln_gamma_ratio(dn + 1.5L, dm - 0.5L) -
                                 0.5L * std::log(2.0L * s) + std::log(std::fabs(sum));
    const double sign = sum < 0.0L ? -1.0 : 1.0;
    if (ln_value > GSL_LOG_DBL_MAX)
        *value = sign * HUGE_VAL;
    else if (ln_value < ln_least_subnormal)
        *value = sign * 0.0;
    else
        *value = sign * static_cast<double>(std::exp(ln_value));
    return true;
}

} // namespace mathphys
