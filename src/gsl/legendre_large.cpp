// P_n^m(cos t) for large degrees n > 2^30, away from t = 0 and t = pi.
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
//   t = acos x in long double: its rounding, 2^-64 relative, times n is the
//   error of the phase, about 4e-10 at n = 2^31 (the value's sensitivity to
//   the last bit of x is n 2^-53, 2e-7, larger still).
//   Gamma(n + m + 1)/Gamma(n + 3/2) from Stirling's series, so that the
//   value is formed through its logarithm: the infinity of its sign where it
//   is beyond the double range.
#include "legendre_large.h"

#include <cmath>
#include <numbers>

#include <gsl/gsl_machine.h>

namespace {

// ln 2 and ln sqrt(pi) rounded to long double, and pi/4 (the correctly
// rounded pi, divided exactly by 4).
constexpr long double ln2 = 0x1.62e42fefa39ef358p-1L;
constexpr long double ln_sqrt_pi = 0x1.250d048e7a1bd0bep-1L;
constexpr long double pi_4 = std::numbers::pi_v<long double> / 4.0L;

// Terms of the expansion: at most this many, stopping once |u_k| is below
// 2^-66 (the largest u_k is u_0 = 1).
constexpr int max_terms = 40;
constexpr long double negligible_term = 0x1p-66L;

// ln of the least subnormal, below which the value rounds to zero.
constexpr long double ln_least_subnormal = -745.2L;

// A number carried as the unevaluated sum hi + lo of two long doubles.
struct twofold {
    long double hi;
    long double lo;
};

// a + b as hi + lo exactly, for |a| >= |b| or a = 0 (Dekker's fast sum).
twofold quick_sum(long double a, long double b)
{
    const long double hi = a + b;
    return {hi, b - (hi - a)};
}

// a * b as hi + lo exactly, by Veltkamp's split of each factor into halves
// of 32 bits (Dekker's product: the four partial products are exact in 64
// bits).  A tenth of the time of glibc's fmal on x87 long double, which
// goes through the floating-point environment.
twofold exact_product(long double a, long double b)
{
    constexpr long double split = 0x1p32L + 1.0L;
    const long double ta = split * a;
    const long double a_hi = ta - (ta - a);
    const long double a_lo = a - a_hi;
    const long double tb = split * b;
    const long double b_hi = tb - (tb - b);
    const long double b_lo = b - b_hi;
    const long double hi = a * b;
    return {hi, (((a_hi * b_hi - hi) + a_hi * b_lo) + a_lo * b_hi) + a_lo * b_lo};
}

// sin h for 0 < h <= pi/4, to about 2^-122 relative, by Taylor's series
//     sin h = h (1 - h^2/(2 3) (1 - h^2/(4 5) (1 - ... (1 - h^2/(30 31))))),
// nested in twofold arithmetic (the first omitted term, h^32 / 33!, is below
// 2^-134 at h = pi/4; each step's rounding is about 2^-125).
twofold sine_twofold(long double h)
{
    const twofold h2 = exact_product(h, h);
    twofold q = {1.0L, 0.0L};
    for (int j = 15; j >= 1; --j) {
        // q <- 1 - h^2 q / (2j (2j + 1)), the divisor exact.
        const twofold p = exact_product(h2.hi, q.hi);
        const long double p_lo = p.lo + (h2.hi * q.lo + h2.lo * q.hi);
        const auto d = static_cast<long double>((2 * j) * (2 * j + 1));
        const long double r_hi = p.hi / d;
        const twofold back = exact_product(r_hi, d);
        const long double r_lo = (((p.hi - back.hi) - back.lo) + p_lo) / d;
        const long double one_minus = 1.0L - r_hi; // exact: r_hi <= 1/6
        q = quick_sum(one_minus, ((1.0L - one_minus) - r_hi) - r_lo);
    }
    const twofold v = exact_product(h, q.hi);
    return quick_sum(v.hi, v.lo + h * q.lo);
}

// t = acos z for 0 <= z < 1 as hi + lo, to about 2^-118 relative (the
// phase (n + 1/2) t at n = 2^31 then to 2^-86): t = 2 asin y with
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
    const long double residual = (y_hi - sh.hi) + (y_lo - sh.lo);
    return {t0, 2.0L * residual / std::cos(h)};
}

} // namespace

namespace mathphys {

long double ln_gamma_ratio(long double a, long double y)
{
    // Stirling's series for both Gammas, subtracted term by term:
    //   (a - 1/2) ln(1 + y/a) + y ln(a + y) - y + (1/(a + y) - 1/a)/12,
    // the next terms below y a^-4 / 360.
    return (a - 0.5L) * std::log1p(y / a) + y * std::log(a + y) - y +
           (1.0L / (a + y) - 1.0L / a) / 12.0L;
}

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
    const long double beta = static_cast<long double>((2 * (m % 8) + 7) % 8) * pi_4;
    long double sx = 0.0L;
    long double cx = 0.0L;
    sincosl(alpha.hi, &sx, &cx);
    const long double ca = cx - sx * alpha.lo;
    const long double sa = sx + cx * alpha.lo;
    const long double cb = std::cos(beta);
    const long double sb = std::sin(beta);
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
