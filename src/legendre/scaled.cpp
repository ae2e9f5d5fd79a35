// The associated Legendre function P_n^m(x), 1 <= m <= n, |x| <= 1, over the
// whole range of its values: a long double significand with a separate
// 64-bit binary exponent, so that nothing overflows or underflows before the
// final narrowing to double.
//
// Where GSL's double-range computation fails, and this takes its place:
//   * GSL's product for P_m^m leaves the normal range on the way (near
//     |x| = 1, where its first factors (2i - 1) sqrt(1 - x^2) are tiny):
//     the digits lost there never come back, and P_3529^80 at
//     0.9999999999997461 comes out as 0 for 8.30e-68.
//   * GSL reports an overflow (GSL_EOVRFLW, value +inf).  Its estimate,
//     (1/2) ln(2n + 1) + (n - m)/2 (ln(n - m) - 1) - (n + m)/2 (ln(n + m) - 1),
//     ignores x, the factor (1 - x^2)^(m/2) included: for n up to 10^4 and m
//     from about 77 to 149 up to n it answers +inf at every x, where the true
//     value may be small (P_2546^145(-0.9999999787612489) = 4.38e157), zero
//     (x = -1), or overflow with either sign.
//   * GSL's value is not finite: its recurrence overflowed, and then meets
//     inf - inf or 0 * inf (P_125174^60(0) is NaN, with a success status,
//     for -1.6e303).  The recurrence grows with the degree, so an overflow
//     on the way leaves no finite value at the end.
//   * n = m beyond 2^16: GSL's loop of m steps for P_m^m would run for
//     seconds, and at m = INT_MAX never end (its overflow estimate is
//     0 * log 0 = NaN and never bails out); the closed form below answers.
//
// Method:
//   |x| = 1:  P_n^m(+-1) = 0 for m >= 1 (the factor (1 - x^2)^(m/2)).
//   P_m^m:    the closed form through logarithms,
//                 ln |P_m^m| = m ln 2 + ln Gamma(m + 1/2) - ln Gamma(1/2)
//                              + (m/2) (ln(1 - x) + ln(1 + x)),
//             split into k ln 2 + r with 0 <= r < ln 2: significand e^r,
//             exponent k.  In long double the absolute error of the
//             logarithm is about |ln (2m - 1)!!| 2^-64, so the relative error
//             of P_m^m stays below 1e-13 for m up to 10^5 and below 1e-8 up
//             to 2^31.
//   n > m:    the upward recurrence in the degree, stable for the Ferrers
//             function of the first kind on [-1, 1],
//                 (l - m) P_l^m = (2l - 1) x P_{l-1}^m - (l + m - 1) P_{l-2}^m,
//             from P_m^m and P_{m+1}^m = (2m + 1) x P_m^m, n - m steps.  The
//             two values carried share the exponent; when the newer passes
//             2^8192 both are scaled by 2^-8192 (exact), which keeps them far
//             inside the long double range (2^16384), since one step grows
//             them by at most a factor of about 4 n.
//   Narrowing: significand and exponent give the double (correctly rounded
//             from the long double), the infinity of the sign where the value
//             is beyond the double range, or the zero of the sign below it.
#include "scaled.h"

#include <cmath>
#include <cstdint>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_gamma.h>

namespace {

// ln 2 and ln Gamma(1/2) = ln sqrt(pi), rounded to long double.
constexpr long double ln2 = 0x1.62e42fefa39ef358p-1L;
constexpr long double ln_sqrt_pi = 0x1.250d048e7a1bd0bep-1L;

// The rescaling step of the recurrence: values past 2^8192 are brought down
// by 2^-8192.
constexpr long double rescale_above = 0x1p8192L;
constexpr long double rescale_by = 0x1p-8192L;
constexpr std::int64_t rescale_exponent = 8192;

// The smallest double of 2^1024 - 2^970: from there a long double rounds to
// infinity in double.
constexpr long double overflow_from = 0x1.fffffffffffff8p1023L;

// A value s 2^e.
struct scaled {
    long double s;
    std::int64_t e;
};

// s 2^e rounded to double.  Exponents beyond the double range (with margin
// for the significand in [1/2, 1)) give the signed infinity or zero at once,
// so that the scaling below stays exact and sets no error flag.
double narrow(scaled v)
{
    if (v.s == 0.0L)
        return static_cast<double>(v.s);
    int fe = 0;
    const long double f = std::frexp(v.s, &fe); // 1/2 <= |f| < 1
    const std::int64_t e = v.e + fe;
    if (e > 1024) // |value| >= 2^1024
        return std::copysign(HUGE_VAL, static_cast<double>(f));
    if (e < -1080) // |value| < 2^-1081, below half the least subnormal
        return std::copysign(0.0, static_cast<double>(f));
    const long double w = std::ldexp(f, static_cast<int>(e));
    if (std::fabs(w) >= overflow_from)
        return std::copysign(HUGE_VAL, static_cast<double>(f));
    return static_cast<double>(w);
}

// P_m^m(x) for 1 <= m, |x| < 1.
scaled sectoral(int m, long double x)
{
    const long double dm = m;
    int sign_of_gamma = 0;
    const long double ln_gamma = lgammal_r(dm + 0.5L, &sign_of_gamma); // positive argument
    const long double ln_circle = std::log1p(-x) + std::log1p(x);      // ln(1 - x^2)
    const long double ln_P = dm * ln2 + (ln_gamma - ln_sqrt_pi) + 0.5L * dm * ln_circle;
    const long double k = std::floor(ln_P / ln2);
    const long double s = std::exp(ln_P - k * ln2);
    return {(m % 2 != 0) ? -s : s, static_cast<std::int64_t>(k)};
}

} // namespace

namespace mathphys {

double legendre_sectoral(int m, double x)
{
    const double sign = (m % 2 != 0) ? -1.0 : 1.0;
    if (std::fabs(x) == 1.0)
        return sign * 0.0;
    return narrow(sectoral(m, x));
}

double legendre_scaled(int n, int m, double x)
{
    if (x == 1.0 || x == -1.0)
        return 0.0;
    const long double z = x;
    const scaled mm = sectoral(m, z);
    if (n == m)
        return narrow(mm);
    const long double dm = m;
    long double p_ellm2 = mm.s;
    long double p_ellm1 = z * (2.0L * dm + 1.0L) * mm.s;
    std::int64_t e = mm.e;
    // ell in 64 bits: n may be INT_MAX.
    for (std::int64_t ell = std::int64_t{m} + 2; ell <= n; ++ell) {
        const auto l = static_cast<long double>(ell);
        // The reciprocal is independent of the values carried, so its
        // division runs beside the recurrence instead of inside it.
        const long double inv = 1.0L / (l - dm);
        const long double sum = z * (2.0L * l - 1.0L) * p_ellm1 - (l + dm - 1.0L) * p_ellm2;
        const long double p_ell = sum * inv;
        p_ellm2 = p_ellm1;
        p_ellm1 = p_ell;
        if (std::fabs(p_ellm1) > rescale_above) {
            p_ellm1 *= rescale_by;
            p_ellm2 *= rescale_by;
            e += rescale_exponent;
        }
    }
    return narrow({p_ellm1, e});
}

bool legendre_sectoral_underflows(int m, double x)
{
    // GSL's factor sqrt(1 - x^2), formed as GSL forms it.
    const double r = std::sqrt(1.0 - x) * std::sqrt(1.0 + x);
    if (r == 0.0)
        return false; // |x| = 1: exact zeros
    // With r >= 2^-6 only the factors i <= 32 are below 1, and the smallest
    // partial product is at least r^32 >= 2^-192: no logarithm needed for
    // the common points.
    if (r >= 0x1p-6)
        return false;
    const double ln_r = std::log(r);
    // Every partial product is at least r^m.
    if (m * ln_r >= GSL_LOG_DBL_MIN)
        return false;
    // The smallest partial product has the k factors below 1,
    // (2i - 1) r < 1 for i < (1/r + 1)/2; r >= 2^-27 for |x| < 1, so k fits.
    const double below_one = std::ceil(0.5 * (1.0 / r + 1.0)) - 1.0;
    const double k = std::fmin(static_cast<double>(m), below_one);
    gsl_sf_result lnpoch; // ln Gamma(k + 1/2) / Gamma(1/2)
    if (gsl_sf_lnpoch_e(0.5, k, &lnpoch) != GSL_SUCCESS)
        return true;
    return k * ln_r + k * M_LN2 + lnpoch.val < GSL_LOG_DBL_MIN;
}

} // namespace mathphys
