// L_n^a(x) by the three-term recurrence in the degree,
//   (k + 1) L_{k+1} = (2k + 1 + a - x) L_k - (k + a) L_{k-1},
//   L_0 = 1, L_1 = 1 + a - x,
// with a separate binary exponent, so that neither the double nor the long
// double range limits the values on the way or the result.
//
// Method.  For a > -1 the recurrence is stable forward: beyond the zeros L_n
// is the dominant solution, and among them neither solution dominates, so a
// rounding error of each step grows at most linearly with n.
//   n <= 2^24, and beyond it |x| < 1 (where the double recurrence loses
//       1e-6 near x = 0) or a and x both above 2^100 in size and within the
//       factors above of each other : the recurrence as written, in the x87
//       extended format (64-bit significand): an error of a few n 2^-64 of
//       the local magnitude, below 1e-12 of it up to n ~ 10^7.
//   n > 2^24, |x| >= 2^10 n (n + |a|) : the top term (-x)^n / n! exceeds
//       the sum of all others 2^9-fold (their ratios to it sum to less than
//       e^r - 1, r = n (n + |a|) / |x| <= 2^-10) and is at least
//       (|x| / n)^n >= 2^(10 n): the infinity of the sign of (-x)^n.
//   n > 2^24, |a| >= 2^11 n max(|x|, n) : likewise the bottom term
//       (n + a choose n), at least ((|a| - n) / n)^n in size, dominates
//       (ratios below e^r - 1, r = n |x| / (|a| - n) <= 2^-10): +inf for
//       a > 0 and (-1)^n inf for a < 0.
//   n > 2^24, |a| <= 2^100, 1 <= |x| <= 2^100 : the recurrence for l_k = k! L_k,
//       l_{k+1} = (2k + 1 + a - x) l_k - k (k + a) l_{k-1}, free of division,
//       with k! carried beside it, in double: a step costs a quarter of the
//       extended one, so that the degree 2^31 - 1 takes seconds and not half
//       a minute; the error is of order sqrt(n) 2^-53 (about 1e-11 at
//       n = 2^24, 1e-10 at n = 2^31 in the measured cases).
// Grouping.  The point x never enters a coefficient with an integer: a sum
// such as 2k + 1 + a - x would round x at the spacing of 2k, the same way at
// every step, which moves the point by that much and the value by up to n
// times it (1e-3 of L at n = 2^24 + 1, x = -1e-6, in double).  The parameter
// joins 2k + 1 in long double up to degree 2^16 only (beyond, the same bias
// in a moves L by 1e-10 at n = 10^6, a = 0.3, x = -0.01), and never in
// double.  Apart, each of a and x multiplies the values, and only rounding
// errors of one size and no common sign remain.
// Range.  Whenever the last value passes the bound 2^1000 (2^800 in double)
// the pair is multiplied by the reciprocal power of two, exactly, and the
// power counted in the exponent e; k! is kept below the same bound the same
// way.  In double the coefficients are below 2^133 in size (k < 2^31, |a|,
// |x| <= 2^100), so a step from values below 2^800 stays below 2^934; in long
// double they are below 2^1028 (|a|, |x| <= DBL_MAX), a step grows a value by
// at most 2^1029 and a second halving may be needed, and every product stays
// far below the long double limit 2^16384.  The exponent, at most 1029 per
// step over 2^31 steps, fits a long long.  The result is assembled from the
// exponent of the final value and e before any scaling, so that an overflow
// gives the infinity of the true sign and an underflow the signed zero,
// without a library call that could set errno; in range it is narrowed once
// to double.
#include <cmath>
#include <limits>

#include "laguerre.h"

namespace mathphys {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// Degrees from which the double, division-free recurrence is taken, and the
// largest |a| and |x| for which its coefficients stay below 2^133.
constexpr int fast_degree = 1 << 24;
// Degrees from which the extended recurrence multiplies a apart.
constexpr int apart_degree = 1 << 16;
constexpr double fast_argument_limit = 0x1p100;

// The margins of the dominant top and bottom terms (see Method).
constexpr double top_term_margin = 0x1p10;
constexpr double bottom_term_margin = 0x1p11;

// The bound on the values and the power of two that brings them back below it.
constexpr double extended_bound = 0x1p1000;
constexpr double extended_scale = 0x1p-1000;
constexpr long long extended_exponent = 1000;
constexpr double double_bound = 0x1p800;
constexpr double double_scale = 0x1p-800;
constexpr long long double_exponent = 800;

// Binary exponents (of frexp: value = m 2^exponent, 1/2 <= m < 1) beyond which
// the value, narrowed, is an infinity (from 1025 on it is at least 2^1024,
// above the largest double) or zero (below -1074 it is under 2^-1075, less
// than half the smallest subnormal 2^-1074).  Between them the long double
// ldexp neither overflows nor underflows.
constexpr long long overflow_exponent = 1024;
constexpr long long underflow_exponent = -1074;

// The double nearest to value 2^e, for a finite long double value.
double assemble(long double value, long long e)
{
    if (value == 0.0L)
        return static_cast<double>(value);
    int value_exponent = 0;
    (void)std::frexp(value, &value_exponent);
    const long long exponent = e + value_exponent;
    if (exponent > overflow_exponent)
        return value > 0.0L ? infinity : -infinity;
    if (exponent < underflow_exponent)
        return value > 0.0L ? 0.0 : -0.0;
    return static_cast<double>(std::ldexp(value, static_cast<int>(e)));
}

template <bool a_apart>
double extended_recurrence(int n, double a, double x)
{
    const long double la = a;
    const long double lx = x;
    long double lkm1 = 1.0L;           // L_{k-1} 2^-e
    long double lk = (1.0L + la) - lx; // L_k 2^-e
    long long e = 0;
    for (int k = 1; k < n; ++k) {
        // Up to degree 2^16 the parameter shares its coefficient with 2k + 1
        // (a bias below 2^-47 in a, a third faster step); beyond, it is
        // multiplied apart too.
        const long double dk = k;
        long double lkp1;
        if constexpr (a_apart)
            lkp1 = (((2.0L * dk + 1.0L) * lk + (la * lk - lx * lk)) - (dk * lkm1 + la * lkm1)) /
                   (dk + 1.0L);
        else
            lkp1 = (((2.0L * dk + 1.0L + la) * lk - lx * lk) - (dk + la) * lkm1) / (dk + 1.0L);
        lkm1 = lk;
        lk = lkp1;
        while (std::fabs(lk) > extended_bound) {
            lk *= extended_scale;
            lkm1 *= extended_scale;
            e += extended_exponent;
        }
    }
    return assemble(lk, e);
}

double division_free_recurrence(int n, double a, double x)
{
    double lkm1 = 1.0;         // (k - 1)! L_{k-1} 2^-e, times f_k
    double lk = (1.0 + a) - x; // k! L_k 2^-e, times f_k
    double fk = 1.0;           // k!, scaled: L_k = (lk / fk) 2^e
    long long e = 0;
    for (int k = 1; k < n; ++k) {
        const double dk = k;
        const double lkp1 = ((2.0 * dk + 1.0) * lk + (a * lk - x * lk)) -
                            dk * (dk * lkm1 + a * lkm1);
        lkm1 = lk;
        lk = lkp1;
        fk *= dk + 1.0;
        if (std::fabs(lk) > double_bound) {
            lk *= double_scale;
            lkm1 *= double_scale;
            e += double_exponent;
        }
        if (fk > double_bound) {
            fk *= double_scale;
            e -= double_exponent;
        }
    }
    return assemble(static_cast<long double>(lk) / fk, e);
}

} // namespace

double laguerre_recurrence(int n, double a, double x)
{
    if (n > fast_degree) {
        const double dn = n;
        // The sign of the dominant term: (-x)^n, or (n + a choose n) ~ a^n / n!.
        const bool odd = n % 2 != 0;
        if (std::fabs(x) >= top_term_margin * dn * (dn + std::fabs(a)))
            return odd && x > 0.0 ? -infinity : infinity;
        if (std::fabs(a) >= bottom_term_margin * dn * std::fmax(std::fabs(x), dn))
            return odd && a < 0.0 ? -infinity : infinity;
        if (std::fabs(a) <= fast_argument_limit && std::fabs(x) <= fast_argument_limit &&
            std::fabs(x) >= 1.0)
            return division_free_recurrence(n, a, x);
    }
    if (n > apart_degree)
        return extended_recurrence<true>(n, a, x);
    return extended_recurrence<false>(n, a, x);
}

// prod_{k=1..n} (a + k) / k in long double, the exponent kept apart as in the
// recurrence: each factor is below 2^1026 in size, so a product brought below
// 2^1000 stays far inside the long double range after the next factor.
double laguerre_product_at_zero(int n, double a)
{
    const long double la = a;
    long double product = 1.0L;
    long long e = 0;
    for (int k = 1; k <= n; ++k) {
        const long double dk = k;
        product *= (la + dk) / dk;
        while (std::fabs(product) > extended_bound) {
            product *= extended_scale;
            e += extended_exponent;
        }
        while (product != 0.0L && std::fabs(product) < extended_scale) {
            product *= extended_bound;
            e -= extended_exponent;
        }
    }
    return assemble(product, e);
}

// As a - x grows without bound every term of
//   L_n^a(x) = sum_k (n + a choose n - k) (-x)^k / k!
// grows like a^(n-k) (-x)^k / ((n - k)! k!), and together they are
// (a - x)^n / n!: the limit is +inf for a - x = +inf and (-1)^n inf for
// a - x = -inf.  Where a and x are the same infinity the terms have both
// signs and there is no limit: NaN.
double laguerre_at_infinity(int n, double a, double x)
{
    const double u = a - x;
    if (std::isnan(u))
        return u;
    if (u > 0.0 || n % 2 == 0)
        return infinity;
    return -infinity;
}

} // namespace mathphys
