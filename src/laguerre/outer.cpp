// L_n^a(x) outside the oscillation: where every term of the polynomial has
// one sign, beyond the turning point, and in the band a - x ~ 0 of a huge
// parameter, in a time that does not grow with the degree.
//
// Method, for n >= 2, finite a and x, x != 0, in the order tried:
//   a > -1, x >= 4n + 2a - 3 (any degree) : beyond the turning point.  The
//       ratios q_k = -l_k / l_(k-1) of l_k = k! L_k (the recurrence
//       l_(k+1) = c_k l_k - k (k + a) l_(k-1), c_k = 2k + 1 + a - x) satisfy
//       q_1 = |c_0| and q_(k+1) = |c_k| - k (k + a) / q_k; where
//       c_k^2 >= 4k (k + a) for k < n (x >= 4k + 2a + 1, so from
//       x >= 4n + 2a - 3 on), q_k >= |c_(k-1)| / 2 >= |c_k| / 2 gives
//       q_(k+1) >= |c_k| - 2k (k + a) / |c_k| >= |c_k| / 2 by induction.  So
//       L_n has the sign (-1)^n and |L_n| >= ((x - 2n + 1 - a) / 2)^n / n!;
//       where that bound is beyond e^720 the value is (-1)^n inf.  From
//       n = 2^16 on it always is (it is at least (n - 3/2)^n / n! there).
//   n > 2^16, one term dominates (laguerre_dominant_term: the top term
//       (-x)^n / n!, the bottom term (n + a choose n), or the product of the
//       first coefficients (a - x)^n / n!): the infinity of its sign.
//   n > 2^16, |a| > 2^100, the band left by those rules (|a - x| within
//       about 45 sqrt(n (n + |a|)) of 2n, so x ~ a): the value is beyond the
//       double range except within e^-(10^5) of a zero (its size is of order
//       (|a| e / n)^(n/2)), and only its sign is needed.
//       a > 2^100: u = e^(-x/2) x^((a+1)/2) L_n^a(x) solves
//       u'' + q u = 0, q = -(x - p)(r - x) / (4x^2) with (Langer's form)
//       p + r = 4N = 4n + 2a + 2, p r = a^2: oscillatory between the turning
//       points c -+ R, c = 2n + a + 1, R^2 = (2n + 1)(2n + 2a + 1).  WKB
//       gives sign L = sign cos(Phi - pi/4), Phi = int_p^x sqrt(q), which
//       with s = x - c, expanding 1/x = 1/(c + s) about c, is
//         Phi = H(s) / (2c) + (R^2 - s^2)^(3/2) / (6 c^2) + O(R^4 / c^3),
//         H(s) = (s sqrt(R^2 - s^2) + R^2 (asin(s/R) + pi/2)) / 2,
//       the first term Hermite's phase (Phi(r) = (n + 1/2) pi exactly for
//       this q).  The neglected term is below 16 n^2 / a < 2^-32 rad; the
//       WKB phase is off by O(1/n) < 2^-16 rad away from the turning points
//       (left of them +inf, right (-1)^n inf).  The doubles of the band are
//       2^47 or more apart while the zeros of L are about pi sqrt(a/n)
//       (2^34 at a = 2^100, n = 2^31) apart, so the sign is a phase and the
//       phase must be exact: s is formed from the exact x - a (Sterbenz),
//       and Phi, at most 2^33, is carried in long double (2^-30 rad).  The
//       signs agreed with those of the exact integer recurrence at 120
//       random points of degrees 50, 201 and 1000 for a ~ 2^101.
//       a < -2^100: 4N^2 - a^2 = (2n + 1)(2n + 1 + 2a) < 0, q < 0
//       everywhere: no oscillation.  For even n L_n^a has no real zero and
//       is positive; for odd n its only real zero lies in (a, a + n] (the
//       exact recurrence changes sign there at every degree tried, 3 to
//       1001), while every double x != a of the band is at least 2^47 from
//       a: +inf for x <= a, -inf for x > a.
//   n > 2^16, otherwise with a <= -1 or x < 0 : the series about 0,
//       L = sum_k T_k, T_k = (n + a choose n - k) (-x)^k / k!,
//       T_(k+1) / T_k = (n - k)(-x) / ((k + 1)(a + k + 1)),
//       from its first non-zero term (k0 = -a for a negative integer a >= -n,
//       else 0), in long double relative to that term, T_(k0) formed from
//       its logarithm by Stirling's series as a difference (no two large
//       logarithms cancel).  Where every term has one sign (x < 0 with
//       a > -1 or a a negative integer >= -n, the case GSL sums term by term
//       over all n terms; x > 0 with a < -n) the terms rise to a peak and
//       fall, the ratio falling with k: the sum passes e^760 (then the value
//       is the infinity of its sign) before the peak if the peak lies beyond
//       k ~ 2400, so at most about 5000 terms are summed, each with a
//       relative rounding of a few 2^-64.  With terms of both signs
//       (-n - 1 < a < -1 not an integer, or x > 0 with -n <= a <= -1) the
//       sum is taken only where it ends within 2^14 terms and cancels less
//       than 2^6-fold (an error below 2^14 2^-64 2^6 = 6e-14 of the value).
//   n > 2^16, a <= -1, the series above does not settle : outside the
//       domain (a > -1) the polynomial's terms there have both signs and
//       cancel; GSL's sum and the recurrence would take n steps (seconds at
//       2^31) and cancel as much.  NaN, at once.  The same series answers
//       at lower degrees too with a <= -1 where GSL's sum fails (its top term
//       x^n / n! under- or overflows) and the recurrence, which cancels there
//       (at n = 5, a = -3, x = 1e-120 it gave -3.3e-121 for -x^3/6, -0),
//       would answer.
#include <cmath>
#include <limits>
#include <numbers>

#include "methods.h"

namespace mathphys {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr long double pi = std::numbers::pi_v<long double>;

// Beyond e^720 a value is certainly above the largest double, e^709.78, even
// with the rounding of the logarithms that bound it.
constexpr long double beyond_double_log = 720.0L;

// Degrees beyond which the regions below other than the turning-point bound
// replace GSL's loops (2^16 steps of GSL's recurrence or sum take 0.2 to
// 0.5 ms, its cost at 2^20 is 8 ms).
constexpr int outer_degree = 1 << 16;

// Parameters beyond which the band a ~ x has only infinite values.
constexpr double huge_parameter = 0x1p100;

// The series about 0: the largest number of terms, the partial sum (in
// natural logarithm, with the first term) beyond which a one-signed sum is
// an infinity, a term negligible beside the sum, and the largest
// cancellation accepted in a sum of terms of both signs.
constexpr int series_terms = 1 << 14;
constexpr long double series_overflow_log = 760.0L;
constexpr long double negligible = 0x1p-66L;
constexpr long double cancellation = 0x1p-6L;

double signed_infinity(bool negative) { return negative ? -infinity : infinity; }

// The double nearest e^ln_scale times sum (sum finite, non-zero).
double scaled(long double ln_scale, long double sum)
{
    const long double ln_value = ln_scale + std::log(std::fabs(sum));
    const bool negative = sum < 0.0L;
    if (ln_value > 710.0L)
        return signed_infinity(negative);
    if (ln_value < -746.0L) // below half the least subnormal, 2^-1075 = e^-745.13
        return negative ? -0.0 : 0.0;
    const long double v = std::exp(ln_scale) * sum;
    if (std::fabs(v) > static_cast<long double>(std::numeric_limits<double>::max()))
        return signed_infinity(negative);
    return static_cast<double>(v);
}

} // namespace

// The series about 0 (see Method), into *value; false where it is not taken.
bool laguerre_series_about_zero(int n, double a, double x, double *value)
{
    const long double dn = n;
    const long double la = a;
    const long double mx = -static_cast<long double>(x);
    const bool negative_integer = a < 0.0 && a >= -dn && a == std::floor(a);
    const bool one_sign = (x < 0.0 && (a > -1.0 || negative_integer)) || (x > 0.0 && a < -dn);
    if (!one_sign && a > -1.0)
        return false;
    // The first non-zero term T_(k0), as a logarithm and a sign.
    int k0 = 0;
    long double ln_first = 0.0L;
    bool negative = false;
    if (negative_integer) {
        k0 = static_cast<int>(-a);
        int sign = 1;
        ln_first = k0 * std::log(std::fabs(mx)) - lgammal_r(k0 + 1.0L, &sign);
        negative = mx < 0.0L && k0 % 2 != 0;
    } else if (a >= dn && x < 0.0) {
        // T_0 >= (2n choose n) > 4^n / (2 sqrt n) and no term is negative.
        *value = infinity;
        return true;
    } else if (a < -2.0L * dn - 1.0L && x > 0.0) {
        // |T_0| = (n + c choose n) >= (2n choose n), every term of its sign.
        *value = signed_infinity(n % 2 != 0);
        return true;
    } else {
        ln_first = laguerre_ln_binomial(dn, la, &negative);
    }
    // With terms of both signs at x > 0 the sum must end within
    // series_terms terms; past the last change of sign of a + k + 1
    // (a >= -n) the ratios fall with k, so a ratio still at least 1/2 at the
    // last term the loop would take means it cannot end (at n = INT_MAX,
    // a = -2.5, x = 1 the loop would take 0.6 ms to find that out).
    if (!one_sign && x > 0.0 && n - k0 > series_terms && la + dn >= 0.0L) {
        const long double K = static_cast<long double>(k0) + series_terms;
        const long double last_ratio = ((dn - K) * std::fabs(mx)) / ((K + 1.0L) * (la + K + 1.0L));
        if (la + K + 1.0L > 0.0L && last_ratio >= 0.5L)
            return false;
    }
    // Terms and sum relative to T_(k0); a one-signed sum is an infinity as
    // soon as it passes e^760.
    const long double overflow_log = series_overflow_log - ln_first;
    const long double overflow_sum = overflow_log > 11000.0L
                                         ? std::numeric_limits<long double>::max()
                                         : std::exp(overflow_log);
    long double term = 1.0L;
    long double sum = 1.0L;
    long double largest = 1.0L;
    bool ended = false;
    for (int k = k0, steps = 0; k < n && steps < series_terms; ++k, ++steps) {
        const long double dk = k;
        const long double ratio = ((dn - dk) * mx) / ((dk + 1.0L) * (la + dk + 1.0L));
        term *= ratio;
        sum += term;
        if (one_sign && sum > overflow_sum) {
            *value = signed_infinity(negative);
            return true;
        }
        // x < 0 past the last change of sign of a + k + 1: every later ratio
        // is positive, every later term has this one's sign, and a sum of
        // that sign only grows.
        if (!one_sign && x < 0.0 && la + dk + 1.0L > 0.0L && (term > 0.0L) == (sum > 0.0L) &&
            std::fabs(sum) > overflow_sum) {
            *value = signed_infinity(negative != (sum < 0.0L));
            return true;
        }
        largest = std::fmax(largest, std::fabs(term));
        // A term below the long double range before the last change of sign
        // of a + k + 1: the terms after it may grow again.
        if (term == 0.0L && !(la + dk + 1.0L > 0.0L || la + dn < 0.0L))
            return false;
        // Past the last change of sign of a + k + 1 the ratios fall with k.
        if (std::fabs(term) < negligible * std::fabs(sum) && std::fabs(ratio) < 0.5L &&
            (la + dk + 1.0L > 0.0L || la + dn < 0.0L)) {
            ended = true;
            break;
        }
    }
    if (!ended && n - k0 > series_terms)
        return false;
    if (!one_sign && std::fabs(sum) < cancellation * largest)
        return false;
    if (sum == 0.0L)
        return false;
    *value = scaled(ln_first, negative ? -sum : sum);
    return true;
}

namespace {

// The sign of L_n^a(x) in the band of a huge parameter (see Method).
double huge_band(int n, double a, double x)
{
    const bool odd = n % 2 != 0;
    if (a < 0.0)
        return odd && x > a ? -infinity : infinity;
    const long double dn = n;
    const long double la = a;
    const long double c = 2.0L * dn + la + 1.0L;
    const long double s = static_cast<long double>(x - a) - (2.0L * dn + 1.0L);
    const long double R2 = (2.0L * dn + 1.0L) * (2.0L * dn + 2.0L * la + 1.0L);
    const long double R = std::sqrt(R2);
    if (s <= -R)
        return infinity;
    if (s >= R)
        return signed_infinity(odd);
    const long double w = R2 - s * s;
    const long double H = (s * std::sqrt(w) + R2 * (std::asin(s / R) + pi / 2.0L)) / 2.0L;
    const long double phase = H / (2.0L * c) + w * std::sqrt(w) / (6.0L * c * c);
    return signed_infinity(std::cos(phase - pi / 4.0L) < 0.0L);
}

} // namespace

bool laguerre_outer(int n, double a, double x, double *value)
{
    if (n < 2 || x == 0.0)
        return false;
    const long double dn = n;
    // x - 2a is exact (both doubles) wherever it is within a factor 2 of 4n.
    if (a > -1.0 && static_cast<long double>(x) - 2.0L * a >= 4.0L * dn - 3.0L) {
        const long double factor = ((static_cast<long double>(x) - a) - 2.0L * dn + 1.0L) / 2.0L;
        int sign = 1;
        if (dn * std::log(factor) - lgammal_r(dn + 1.0L, &sign) > beyond_double_log) {
            *value = signed_infinity(n % 2 != 0);
            return true;
        }
    }
    if (n <= outer_degree)
        return false;
    const double dominant = laguerre_dominant_term(n, a, x);
    if (dominant != 0.0) {
        *value = dominant;
        return true;
    }
    if (std::fabs(a) > huge_parameter) {
        *value = huge_band(n, a, x);
        return true;
    }
    if (laguerre_series_about_zero(n, a, x, value))
        return true;
    if (a <= -1.0) {
        // Outside the domain, terms of both signs that cancel: no form of
        // bounded cost (GSL's sum and the recurrence take n steps and cancel
        // as much).
        *value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

} // namespace mathphys
