// L_n^a(x) by the three-term recurrence in the degree,
//   (k + 1) L_{k+1} = (2k + 1 + a - x) L_k - (k + a) L_{k-1},
//   L_0 = 1, L_1 = 1 + a - x,
// with a separate binary exponent, so that neither the double nor the long
// double range limits the values on the way or the result.
//
// Method.  For a > -1 the recurrence is stable forward: beyond the zeros L_n
// is the dominant solution, and among them neither solution dominates, so a
// rounding error of each step grows at most linearly with n.  Every
// recurrence below is the one for l_k = k! L_k,
//   l_{k+1} = (2k + 1 + a - x) l_k - k (k + a) l_{k-1},   l_0 = 1, l_1 = L_1,
// free of division, with k! carried beside it: the same recurrence scaled by
// k!, which scales both of its solutions alike and so keeps its stability.
// The term k (k + a) l_{k-1} needs only the value of the step before, so the
// path from one value to the next is one product and two sums.
//   n <= 2^24, and beyond it |x| < 1 (where the double recurrence loses
//       1e-6 near x = 0; for 0 < x < 1 laguerre/bessel_form.cpp answers first,
//       so only a fallback and x < 0 where GSL's sum fails come here) or a
//       or x above 2^100 in size with none of the three rules below (a - x
//       within about 45 sqrt(n (n + |a|)) + 2n of zero) : in the x87
//       extended format (64-bit
//       significand): an error of a few n 2^-64 of the local magnitude,
//       below 1e-12 of it up to n ~ 10^7.  k! takes the exact integer
//       (k + 1)(k + 2) < 2^63 every second step, one rounding each, so its
//       own error stays below n 2^-64 relative (n / 2 roundings of 2^-64).
//       The x87 product and sum each take about 7 cycles, so the path costs
//       about 21 cycles a step (7 to 8 ns measured, against 12 to 17 ns
//       with the division of L_{k+1} by k + 1 on it): 73 us at n = 10^4 and
//       17 s at n = 2^31 - 1, where it was 35 s.
//   The three dominant-term rules below (laguerre_dominant_term), which
//   gsl_Lna also applies from degree 2^16 on (laguerre/outer.cpp):
//   n > 2^24, |x| >= 2^10 n (n + |a|) : the top term (-x)^n / n! exceeds
//       the sum of all others 2^9-fold (their ratios to it sum to less than
//       e^r - 1, r = n (n + |a|) / |x| <= 2^-10) and is at least
//       (|x| / n)^n >= 2^(10 n): the infinity of the sign of (-x)^n.
//   n > 2^24, |a| >= 2^11 n max(|x|, n) : likewise the bottom term
//       (n + a choose n), at least ((|a| - n) / n)^n in size, dominates
//       (ratios below e^r - 1, r = n |x| / (|a| - n) <= 2^-10): +inf for
//       a > 0 and (-1)^n inf for a < 0.
//   n > 2^24, G = |a - x| - 2n - 1 > 0, n (n + |a|) <= 2^-11 G^2 : every
//       coefficient c_k = 2k + 1 + a - x has the sign of a - x and |c_k| >= G,
//       and |k (k + a)| <= n (n + |a|); by induction the ratios
//       r_k = l_k / l_(k-1) = c_(k-1) - (k - 1)(k - 1 + a) / r_(k-1) stay
//       within 2^-10 of c_(k-1) (|r| >= G/2 makes the second term at most
//       2 n (n + |a|) / G <= 2^-10 G), so L_n = prod r_k / n! has the sign
//       of (a - x)^n and a size of at least (G/2)^n / n! > 22^n: the
//       infinity of that sign.  (For |a|, |x| beyond 2^170 this leaves
//       only a = x itself to the recurrence.)
//   n > 2^24, |a| <= 2^100, 1 <= |x| <= 2^100 : in double, k! multiplied by
//       k + 1 each step: a step costs about 2.3 ns, so that the degree
//       2^31 - 1 takes 5 s; the error is of order sqrt(n) 2^-53 (about 1e-11
//       at n = 2^24, 1e-10 at n = 2^31 in the measured cases).
// Where gsl_Lna (laguerre.cpp) takes it in place of GSL's gsl_sf_laguerre_n:
//   -1 < a < 0, x > 0, n >= 5 : GSL sums the polynomial term by term, from
//       the term x^n / n! down, and the terms cancel: the error passes 1e3
//       ulp near n = 8 and 1e-6 of the value near n = 23, the sum is wrong
//       at every x from n ~ 200, and from n ~ 1000 the top term under- or
//       overflows and GSL returns 0 or NaN.  The recurrence, the method GSL
//       itself uses for a >= 0, has no such cancellation.
//   n > 10^7, a > -1, 0 < x < 2(a + 1) + 4n : GSL's large-degree form (the
//       asymptotic 1F1 expansion, which it tries before its recurrence)
//       misses the sign and the size of the polynomial (at n = 10^7 + 1,
//       a = 1/2, x = 100 it gives +2.48e20 where L = -2.48e20; at a = -1/2,
//       x = 100, 7.8e17 where L = 4.9e17).
//   a > 2^20, x < 0 or (x > 0 and n < 5), n >= 2 : GSL's sum of
//       1F1(-n; a + 1; x) scaled by exp(ln Gamma(a + n + 1) - ln Gamma(a + 1)
//       - ln n!), whose two ln Gamma values of size a ln a cancel: the error
//       passes 1e-9 of the value at a = 2^20, 1e-6 at a ~ 1e9, and from
//       a ~ 1e14 every digit (L_3^(1e20)(-1) = 1.7e59, GSL 0.17).  For a > -1
//       and x < 0 every term of the recurrence is positive.
//   GSL reports an overflow or underflow, or returns an infinity or NaN: its
//       recurrence meets inf - inf, its sums report an overflow with the
//       value 0, and its exponential scaling overflows where the value is a
//       double.  The recurrence, with its own binary exponent, knows the
//       value or, beyond the double range, the sign of the infinity.
// Grouping.  The point x never enters a coefficient with an integer: a sum
// such as 2k + 1 + a - x would round x at the spacing of 2k, the same way at
// every step, which moves the point by that much and the value by up to n
// times it (1e-3 of L at n = 2^24 + 1, x = -1e-6, in double).  The parameter
// joins 2k + 1 and k in long double up to degree 2^16 only (beyond, the same
// bias in a moves L by 1e-10 at n = 10^6, a = 0.3, x = -0.01), and never in
// double.  Apart, each of a and x multiplies the values, and only rounding
// errors of one size and no common sign remain.
// Range.  In double, whenever the last value passes the bound 2^800 the pair
// is multiplied by 2^-800, exactly, and the power counted in the exponent e;
// k! is kept below the same bound the same way.  The coefficients are below
// 2^133 in size (k < 2^31, |a|, |x| <= 2^100), so a step from values below
// 2^800 stays below 2^934.  In long double the coefficients are below 2^1056
// (|a|, |x| <= DBL_MAX), so two steps grow the pair by less than 2^2114: it is
// tested once every two steps, and when |l_k| + |l_{k-1}| passes 2^1000 it
// is multiplied by 2^-8192, which brings it below 2^-5078 at once and leaves
// the larger value above 2^-7193, far inside the long double range; every
// product stays below 2^4200, far from the limit 2^16384.  k! is kept below
// 2^1000 by the factor 2^-1000 (it grows by less than 2^62 between tests),
// and brought to [1/2, 1) by its exponent at the end.  The exponent, at most
// 8192 per two steps over 2^31 steps, fits a long long.  The result is
// assembled from the exponent of the final value and e before any scaling,
// so that an overflow gives the infinity of the true sign and an underflow
// the signed zero, without a library call that could set errno; in range it
// is narrowed once to double.
#include <cmath>
#include <limits>

#include "methods.h"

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
constexpr long double product_margin = 0x1p11L;

// The bound on the values and the powers of two that bring them back below it
// (see Range).
constexpr double extended_bound = 0x1p1000;
constexpr double extended_scale = 0x1p-1000;
constexpr long long extended_exponent = 1000;
constexpr long double wide_scale = 0x1p-8192L;
constexpr long long wide_exponent = 8192;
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

// One step of the extended recurrence: l_{k+1} from lk = l_k and
// lkm1 = l_{k-1}.  Up to degree 2^16 the parameter shares its coefficients
// with 2k + 1 and k (a bias below 2^-47 in a); beyond, it is multiplied
// apart too, and k^2 < 2^62 is exact.
template <bool a_apart>
long double extended_step(int k, long double la, long double lx, long double lk, long double lkm1)
{
    const long double dk = k;
    if constexpr (a_apart) {
        const long double back = (dk * dk) * lkm1 + (dk * la) * lkm1;
        return ((2.0L * dk + 1.0L) * lk - back) + (la * lk - lx * lk);
    } else {
        const long double back = (dk * (dk + la)) * lkm1;
        return ((2.0L * dk + 1.0L + la) * lk - back) - lx * lk;
    }
}

// Kept out of line: inlined beside the other loops of laguerre_recurrence,
// its x87 values no longer fit the register stack (measured 9 ns a step, not
// 7.3, at n = 10^4).
template <bool a_apart>
[[gnu::noinline]] double extended_recurrence(int n, double a, double x)
{
    const long double la = a;
    const long double lx = x;
    long double lkm1 = 1.0L;           // (k - 1)! L_{k-1} 2^-e, times f_k
    long double lk = (1.0L + la) - lx; // k! L_k 2^-e, times f_k
    long double fk = 1.0L;             // k!, scaled: L_k = (lk / fk) 2^e
    long long e = 0;
    int k = 1;
    // Two steps a pass, the values trading places; the range is tested once
    // a pass, and k! takes the exact integer (k + 1)(k + 2) < 2^63.
    for (; k <= n - 2; k += 2) {
        lkm1 = extended_step<a_apart>(k, la, lx, lk, lkm1);
        lk = extended_step<a_apart>(k + 1, la, lx, lkm1, lk);
        fk *= static_cast<long double>(static_cast<long long>(k + 1) * (k + 2));
        if (std::fabs(lk) + std::fabs(lkm1) > extended_bound) {
            lk *= wide_scale;
            lkm1 *= wide_scale;
            e += wide_exponent;
        }
        if (fk > extended_bound) {
            fk *= extended_scale;
            e -= extended_exponent;
        }
    }
    if (k < n) {
        lk = extended_step<a_apart>(k, la, lx, lk, lkm1);
        fk *= static_cast<long double>(k + 1);
    }
    // k! brought to [1/2, 1), so that the quotient is of the size of lk.
    int f_exponent = 0;
    const long double f_mantissa = std::frexp(fk, &f_exponent);
    return assemble(lk / f_mantissa, e - f_exponent);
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

double laguerre_dominant_term(int n, double a, double x)
{
    const double dn = n;
    // The sign of the dominant term: (-x)^n, or (n + a choose n) ~ a^n / n!.
    const bool odd = n % 2 != 0;
    if (std::fabs(x) >= top_term_margin * dn * (dn + std::fabs(a)))
        return odd && x > 0.0 ? -infinity : infinity;
    if (std::fabs(a) >= bottom_term_margin * dn * std::fmax(std::fabs(x), dn))
        return odd && a < 0.0 ? -infinity : infinity;
    // The product of the first coefficients, (a - x)^n / n! in effect.
    // In long double, where neither square below can overflow.
    const long double gap = std::fabs(static_cast<long double>(a) - x) - (2.0L * dn + 1.0L);
    if (gap > 0.0L &&
        (static_cast<long double>(dn) * (dn + std::fabs(a))) * product_margin <= gap * gap)
        return odd && a < x ? -infinity : infinity;
    return 0.0;
}

double laguerre_recurrence(int n, double a, double x)
{
    if (n > fast_degree) {
        const double dominant = laguerre_dominant_term(n, a, x);
        if (dominant != 0.0)
            return dominant;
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
