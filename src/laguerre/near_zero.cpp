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
#include <cmath>

#include <gsl/gsl_sf_gamma.h>

#include "gsl/call.h"
#include "methods.h"

namespace mathphys {

namespace {

bool odd(double integer) { return std::fmod(integer, 2.0) != 0.0; }

// Stirling's remainder mu(w) for w > 2^15, where its series
//   1/(12 w) - 1/(360 w^3) + 1/(1260 w^5) - 1/(1680 w^7)
// has its first omitted term, 1/(1188 w^9), below 1e-43 of its first.
double stirling_remainder(double w)
{
    const double r = 1.0 / w, r2 = r * r;
    return r * (1.0 / 12.0 - r2 * (1.0 / 360.0 - r2 * (1.0 / 1260.0 - r2 * (1.0 / 1680.0))));
}

// ln (z)_t for z > 2^15 and z + t > 2^15.
double ln_rising(double z, double t)
{
    const double ratio = t / z;
    const double ln_ratio = ratio > -0.5 ? std::log1p(ratio) : std::log((z + t) / z);
    return t * (std::log(z) - 1.0) + (z + t - 0.5) * ln_ratio +
           (stirling_remainder(z + t) - stirling_remainder(z));
}

// e^t without touching errno: in long double e^t is a normal number for
// |t| < 11355, and the narrowing gives the infinity or the zero of the double
// range.
double exp_narrowed(double t)
{
    constexpr double beyond_double = 11000.0; // e^11000 and e^-11000 are outside the double range
    if (t > beyond_double)
        return INFINITY;
    if (t < -beyond_double)
        return 0.0;
    return static_cast<double>(std::exp(static_cast<long double>(t)));
}

// (n + c choose n) = (n + 1)_c / Gamma(c + 1) for c > -n - 1, c not a
// negative integer.
double binomial(double dn, double c)
{
    gsl_sf_result lg;
    double sign = 1.0;
    if (gsl_sf_lngamma_sgn_e(c + 1.0, &lg, &sign) != GSL_SUCCESS)
        return not_a_number;
    return sign * exp_narrowed(ln_rising(dn + 1.0, c) - lg.val);
}

// sin(pi b) for b >= 0, reduced exactly to pi times an r in [0, 1/2].
double sin_pi(double b)
{
    double r = std::fmod(b, 2.0);
    double sign = 1.0;
    if (r >= 1.0) {
        r -= 1.0;
        sign = -1.0;
    }
    if (r > 0.5)
        r = 1.0 - r;
    return sign * std::sin(M_PI * r);
}

// (n - b choose n) = sin(pi b) / pi * Gamma(m) / (b)_m, m = n + 1 - b, for
// n/2 < b < n + 1, b not an integer.
double reflected_binomial(double dn, double b)
{
    const double m = dn + 1.0 - b;
    gsl_sf_result lg;
    if (gsl_sf_lngamma_e(m, &lg) != GSL_SUCCESS)
        return not_a_number;
    return sin_pi(b) / M_PI * exp_narrowed(lg.val - ln_rising(b, m));
}

} // namespace

double laguerre_at_zero(int n, double a)
{
    const double dn = n;
    const double parity = odd(dn) ? -1.0 : 1.0;
    if (a >= dn)
        return INFINITY;
    if (a <= -dn - 1.0) {
        const double c = -a - 1.0 - dn;
        if (c >= dn)
            return parity * INFINITY;
        return parity * binomial(dn, c);
    }
    if (a < 0.0 && a == std::floor(a)) // -n - 1 < a <= -1: the factor k = -a is zero
        return (odd(-a - 1.0) ? -1.0 : 1.0) * 0.0;
    if (a < -0.5 * dn)
        return reflected_binomial(dn, -a);
    return binomial(dn, a);
}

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
    return static_cast<double>(static_cast<long double>(laguerre_at_zero(n, a)) * s);
}

} // namespace mathphys
