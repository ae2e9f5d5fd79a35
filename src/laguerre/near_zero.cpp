// L_n^a(0) = (n + a choose n) = prod_{k=1..n} (a + k) / k for degrees beyond
// loop_degree_limit, where GSL's product loop would run for seconds (its
// counter cannot pass n = INT_MAX).
//
// Method, for finite a and n > 2^16:
//   a >= n            : at least (2n choose n) > 4^n / (2 sqrt n): +inf
//   a <= -n - 1       : with c = -a - 1 - n >= 0 every factor is negative and
//                       the value is (-1)^n (n + c choose n); it grows with c,
//                       so from c >= n on it is at least (2n choose n):
//                       (-1)^n inf; below, (n + 1)_c / Gamma(c + 1)
//   a = -j, 1 <= j <= n (an integer): a factor is zero; the product's sign
//                       is that of the j - 1 negative factors before it
//   -n - 1 < a < -n/2 : with b = -a and m = n + 1 - b, by the reflection
//                       Gamma(1 - b) Gamma(b) = pi / sin(pi b),
//                       sin(pi b) / pi * Gamma(m) / (b)_m
//   -n/2 <= a < n     : (n + 1)_a / Gamma(a + 1), with the sign of Gamma(a + 1)
// Every rising factorial (z)_t = Gamma(z + t) / Gamma(z) here has z > 2^15
// and z + t > 2^15, and is taken from Stirling's formula as a difference, so
// that the two large logarithms never cancel:
//   ln (z)_t = t (ln z - 1) + (z + t - 1/2) ln(1 + t/z) + mu(z + t) - mu(z),
// mu(w) = ln Gamma(w) - (w - 1/2) ln w + w - ln(2 pi)/2 the remainder of
// Stirling's series.  (GSL's own gsl_sf_lnpoch subtracts ln Gamma values of
// size 4e10 there and keeps only five digits.)  The forms are chosen so that
// no Gamma function of a huge argument is divided out: for a near -n - 1 the
// reflection leaves Gamma(m) of a small m, and for |a| far beyond n the value
// is an infinity without any logarithm.
//
// Every logarithm is carried in long double, and ln Gamma comes from
// lgammal: the terms t (ln z - 1) and ln Gamma(t + 1) reach about 10^3
// where the value is still a double, and in double their rounding alone
// (10^3 * 2^-53 = 1.1e-13) would be the error of the value.  In long double
// it is 10^3 * 2^-64 = 5.4e-17.  The value leaves the exponential in long
// double and is narrowed once, by the caller.
#include <cmath>
#include <numbers>

#include "methods.h"

namespace mathphys {

namespace {

constexpr long double pi = std::numbers::pi_v<long double>;

bool odd(double integer) { return std::fmod(integer, 2.0) != 0.0; }

// Stirling's remainder mu(w) for w > 2^15, where its series
//   1/(12 w) - 1/(360 w^3) + 1/(1260 w^5) - 1/(1680 w^7)
// has its first omitted term, 1/(1188 w^9), below 1e-43 of its first.
long double stirling_remainder(long double w)
{
    const long double r = 1.0L / w, r2 = r * r;
    return r *
           (1.0L / 12.0L - r2 * (1.0L / 360.0L - r2 * (1.0L / 1260.0L - r2 * (1.0L / 1680.0L))));
}

// ln |(z)_t| = ln Gamma(z + t) - ln Gamma(z) for z > 2^15, z + t > 2^15.
long double ln_rising(long double z, long double t)
{
    return t * (std::log(z) - 1.0L) + (z + t - 0.5L) * std::log1p(t / z) +
           (stirling_remainder(z + t) - stirling_remainder(z));
}

// e^t in long double without touching errno: e^t is a normal long double for
// |t| < 11355, and beyond 11000 either way it is outside the double range,
// where the caller's narrowing gives the infinity or the zero.
long double exp_of_log(long double t)
{
    constexpr long double beyond_double = 11000.0L;
    if (t > beyond_double)
        return HUGE_VALL;
    if (t < -beyond_double)
        return 0.0L;
    return std::exp(t);
}

// L_n^a(0) in long double (see Method).
long double at_zero(int n, double a)
{
    const double dn = n;
    const long double parity = odd(dn) ? -1.0L : 1.0L;
    if (a >= dn)
        return HUGE_VALL;
    if (a <= -dn - 1.0) {
        if (-a - 1.0 - dn >= dn)
            return parity * HUGE_VALL;
    } else if (a < 0.0 && a == std::floor(a)) { // -n - 1 < a <= -1: the factor k = -a is zero
        return (odd(-a - 1.0) ? -1.0L : 1.0L) * 0.0L;
    }
    bool negative = false;
    const long double v = exp_of_log(laguerre_ln_binomial(dn, a, &negative));
    return negative ? -v : v;
}

} // namespace

long double laguerre_ln_binomial(long double dn, long double a, bool *negative)
{
    int sign = 1;
    if (a <= -dn - 1.0L) {
        const long double c = -a - 1.0L - dn;
        *negative = std::fmod(dn, 2.0L) != 0.0L;
        return ln_rising(dn + 1.0L, c) - lgammal_r(c + 1.0L, &sign);
    }
    if (a >= -0.5L * dn) {
        const long double lg = lgammal_r(a + 1.0L, &sign);
        *negative = sign < 0;
        return ln_rising(dn + 1.0L, a) - lg;
    }
    const long double b = -a;
    const long double m = dn + 1.0L - b;
    // sin(pi b), b reduced exactly to pi times an r in [0, 1/2].
    long double r = std::fmod(b, 2.0L);
    *negative = r >= 1.0L;
    if (r >= 1.0L)
        r -= 1.0L;
    if (r > 0.5L)
        r = 1.0L - r;
    return std::log(std::sin(pi * r) / pi) + lgammal_r(m, &sign) - ln_rising(b, m);
}

double laguerre_at_zero(int n, double a) { return static_cast<double>(at_zero(n, a)); }

// Near x = 0 the polynomial is L_n^a(0) sum_k c_k with
//     c_0 = 1,  c_k = c_{k-1} (-(n - k + 1) x) / ((a + k) k),
// its coefficients (n + a choose n - k) (-x)^k / k! divided by the first.
// For 0 < n x <= (a + 1) / 4 the ratio of two terms is at most 1 / (4k): the
// sum lies in [3/4, 5/4], no term cancels another, and it ends after a dozen
// terms at the 64-bit significand.  Beyond 2^16 GSL's recurrence loses about
// n^2 eps / 20 of the value there (1.7e-5 at n = 2 10^6, a = 2.54,
// x = 2.2e-308, where L is within 1e-300 of L_n^a(0)).
double laguerre_near_zero(int n, double a, double x)
{
    constexpr long double eps = 0x1p-64L; // below half an ulp of the sum
    const long double al = a;
    const long double xl = x;
    long double c = 1.0L;
    long double s = 1.0L;
    for (int k = 1; k <= n; ++k) {
        const long double kl = k;
        c = c * ((-(static_cast<long double>(n) - kl + 1.0L) * xl) / ((al + kl) * kl));
        s = s + c;
        if (fabsl(c) < eps)
            break;
    }
    return static_cast<double>(at_zero(n, a) * s);
}

} // namespace mathphys
