// P_n^m(x) near x = +-1 for orders above 4096 beyond 2^17 steps of GSL's
// recurrence, where the value lies inside the double range only for
// 1 - |x| so small that the terminating hypergeometric series converges at
// once, and where the logarithms that build the value reach m ln n ~ 10^9.
//
// Method.  With z = (1 - |x|)/2 and s^2 = (1 - |x|)(1 + |x|),
//     P_n^m(|x|) = (-1)^m (n + m)! / ((n - m)! m! 2^m) s^m
//                  2F1(m - n, n + m + 1; m + 1; z),
// and P_n^m(-x) = (-1)^(n+m) P_n^m(x) (the caller's reflection).  The ratio
// of the series' terms k + 1 and k is
//     -(n - m - k)(n + m + 1 + k) z / ((m + 1 + k)(k + 1)),
// falling in size with k: where (n - m)(n + m + 1) z <= (m + 1)/4 it is at
// most 1/(4 (k + 1)), the sum lies in [3/4, 1], and about 20 terms bring the
// tail below 2^-66.
// The Bessel form answers the same points only through ln C, a sum of terms
// of size m ln n in one long double each (2^-64 m ln n, 2e-12 at m = 3 10^6
// and n = 3.4 10^6, measured), and finite values reach m = 6.7 10^7 near
// n = 2^26.  Here the prefactor's logarithm is written with Stirling's
// series about the midpoint for the factorials (nu = n + 1/2, both nu + m
// and nu - m above 2^17, m above 4096: the omitted terms below 2^-70):
//     ln((n + m)! / (n - m)!) = (nu + m) ln(nu + m) - (nu - m) ln(nu - m) - 2m
//                               - (1/(nu + m) - 1/(nu - m)) / 24
//                               + 7 (1/(nu + m)^3 - 1/(nu - m)^3) / 2880,
//     ln m! = (m + 1/2) ln m - m + ln sqrt(2 pi) + 1/(12 m) - 1/(360 m^3),
// grouped so that the large terms are nu ln((nu + m)/(nu - m)) and
// m ln((nu + m)(nu - m) s / (2m)), the logarithms as pairs of long doubles
// (to about 2^-80 absolute, below) and the products with nu and m exact:
// the value's logarithm to about 2^-80 nu, 1e-16 where values are finite.
#include "methods.h"

#include <cmath>

#include "common/twofold.h"
#include "gsl/call.h"

namespace {

using mathphys::exact_product;
using mathphys::quick_sum;
using mathphys::twofold;

// ln 2 as hi + lo (mpmath, 128 bits), and ln sqrt(2 pi).
constexpr twofold ln2 = {0xb17217f7d1cf79acp-64L, -0xd871319ff0342543p-130L};
constexpr long double ln_sqrt_2pi = 0xeb3f8e4325f5a535p-64L;

// a + b as hi + lo exactly, for any a and b (Knuth's sum).
twofold two_sum(long double a, long double b)
{
    const long double hi = a + b;
    const long double bb = hi - a;
    return {hi, (a - (hi - bb)) + (b - bb)};
}

twofold add(twofold a, twofold b)
{
    const twofold s = two_sum(a.hi, b.hi);
    return quick_sum(s.hi, s.lo + a.lo + b.lo);
}

// c * a for a long double c and a pair a, as a pair.
twofold scale(long double c, twofold a)
{
    const twofold p = exact_product(c, a.hi);
    return quick_sum(p.hi, p.lo + c * a.lo);
}

// ln y for y > 0 finite as hi + lo, to about 2^-80 absolute: y = 2^e f with
// f in [sqrt(1/2), sqrt(2)), ln f = 2 atanh(u) = 2 (u + u^3/3 + u^5/5 + ...),
// u = (f - 1)/(f + 1), |u| <= 0.172: u and u^3/3 as pairs, the rest (below
// 6e-5) in long double, its terms to u^29 (the next below 2^-76 of it).
twofold log_twofold(long double y)
{
    int e = 0;
    long double f = std::frexp(y, &e);
    if (f < 0x1.6a09e667f3bcc908p-1L) {
        f *= 2.0L;
        --e;
    }
    const long double num = f - 1.0L; // exact, f in [1/2, 2]
    const twofold den = two_sum(1.0L, f);
    const long double u_hi = num / den.hi;
    const twofold p = exact_product(u_hi, den.hi);
    const long double u_lo = (((num - p.hi) - p.lo) - u_hi * den.lo) / den.hi;
    // u^3 as a pair, then divided by 3.
    const twofold v = exact_product(u_hi, u_hi);
    const twofold c0 = exact_product(v.hi, u_hi);
    const twofold cube = quick_sum(c0.hi, c0.lo + v.lo * u_hi + 3.0L * v.hi * u_lo);
    const long double third_hi = cube.hi / 3.0L;
    const twofold back = exact_product(third_hi, 3.0L);
    const long double third_lo = (((cube.hi - back.hi) - back.lo) + cube.lo) / 3.0L;
    long double tail = 0.0L;
    for (int j = 29; j >= 5; j -= 2)
        tail = tail * v.hi + 1.0L / j;
    tail *= cube.hi * v.hi;
    const twofold series = add({u_hi, u_lo}, quick_sum(third_hi, third_lo + tail));
    return add(scale(static_cast<long double>(e), ln2), {2.0L * series.hi, 2.0L * series.lo});
}

} // namespace

namespace mathphys {

bool legendre_end_series(int n, int m, double x, double *value)
{
    const long double z = std::fabs(x);
    const long double dn = n;
    const long double dm = m;
    const long double w = 1.0L - z; // exact
    if (w == 0.0L || (dn - dm) * (dn + dm + 1.0L) * (0.5L * w) > 0.25L * (dm + 1.0L))
        return false;
    // The terminating series, its terms falling by 4 (k + 1) at least.
    const long double half_w = 0.5L * w;
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int k = 0; k < 64 && std::fabs(term) > 0x1p-66L; ++k) {
        const long double dk = k;
        term *= -(dn - dm - dk) * (dn + dm + 1.0L + dk) * half_w / ((dm + 1.0L + dk) * (dk + 1.0L));
        sum += term;
    }
    // ln of the prefactor (see Method): s^2 = w (1 + z) exactly as a pair.
    const long double nu = dn + 0.5L;
    const long double above = nu + dm; // exact
    const long double below = nu - dm;
    const twofold ln_above = log_twofold(above);
    const twofold ln_below = log_twofold(below);
    const twofold s2 = exact_product(w, 1.0L + z);
    const twofold ln_s2 = log_twofold(s2.hi);
    const twofold half_ln_s2 = {0.5L * ln_s2.hi, 0.5L * (ln_s2.lo + s2.lo / s2.hi)};
    const twofold ln_m = log_twofold(dm);
    // m [ln(nu + m) + ln(nu - m) + (1/2) ln s^2 - ln m - ln 2]
    const twofold ln_2m = add(ln_m, ln2);
    const twofold bracket = add(add(ln_above, ln_below), add(half_ln_s2, {-ln_2m.hi, -ln_2m.lo}));
    const twofold ratio = add(ln_above, {-ln_below.hi, -ln_below.lo});
    const long double inv_above = 1.0L / above;
    const long double inv_below = 1.0L / below;
    const long double small =
        -(inv_above - inv_below) / 24.0L +
        7.0L * (inv_above * inv_above * inv_above - inv_below * inv_below * inv_below) / 2880.0L -
        1.0L / (12.0L * dm) + 1.0L / (360.0L * dm * dm * dm) - ln_sqrt_2pi -
        0.5L * (ln_m.hi + ln_m.lo) + std::log(sum);
    const twofold total = add(add(scale(nu, ratio), scale(dm, bracket)), two_sum(-dm, small));
    const double sign = (m % 2 != 0) ? -1.0 : 1.0;
    *value = value_from_log(total.hi + total.lo, sign);
    return true;
}

} // namespace mathphys
