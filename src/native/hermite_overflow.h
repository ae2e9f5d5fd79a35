// H_n(x) where the long double recurrence of hermite.h has ended in NaN: its
// terms left the long double range (about 1.19e4932) and met inf - inf, or
// 0 * inf at x = 0.  The true value there is 0 (x = 0, odd n) or, beyond the
// double range by thousands of decimal orders, an infinity whose sign this
// function decides.  It is called only after the recurrence has given NaN,
// so every finite result of the recurrence is untouched.
//
// Method.  With w^2 = 2n + 1, u(x) = exp(-x^2/2) H_n(x) solves
// u'' + (w^2 - x^2) u = 0.
//   x = +-inf           : the leading term 2^n x^n: +inf for even n, the
//                         infinity of the sign of x for odd n.
//   x = +-0             : the closed form.  Odd n: H_n(0) = 0, with the sign
//                         of the limit H_n'(0) x, H_n'(0) = 2n H_{n-1}(0) of
//                         the sign (-1)^((n-1)/2) (the recurrence gives that
//                         signed zero at small odd degrees).  Even n:
//                         (-1)^(n/2) (n-1)!! 2^(n/2); the recurrence only
//                         fails once an even term below H_n has overflowed,
//                         and |H_n(0)| grows with even n, so this is the
//                         infinity of sign (-1)^(n/2).
//   x^2 >= w^2          : beyond the turning point every zero lies behind x,
//                         and the ratio H_k / H_{k-1} stays >= |x| > 1 for
//                         every k <= n (induction on 2x - 2k / r with
//                         x^2 > 2k): the terms grow, so the overflow of one is
//                         the overflow of H_n.  Sign: sign(x)^n.
//   x^2 w^2 < 2.25      : by Sturm comparison with cos(w x) (even n) or
//                         sin(w x) (odd n), u has no zero in
//                         0 < |x| < pi / (2w); 2.25 < (pi/2)^2 = 2.467.  The
//                         sign is that at 0: (-1)^(n/2) for even n,
//                         sign(x) (-1)^((n-1)/2) for odd n.
//   otherwise, n <= 8192: the recurrence again, with the two terms scaled
//                         by 2^-4096 whenever they pass 2^4096, so that
//                         H_n = h_n 2^e.  Inside the oscillation the rounding
//                         error stays near n 2^-64 of the local amplitude
//                         A^2 = h_n^2 + (2n h_{n-1})^2 / (w^2 - x^2) (the
//                         value and derivative of the oscillation,
//                         H_n' = 2n H_{n-1}); the sign of h_n is taken when
//                         |h_n| > 2^-30 A, and the infinity when
//                         |H_n| >= 2^1024.  A pass costs about 4 ns, so
//                         degree 8192 takes some 35 microseconds in all
//                         (the recurrence of hermite.h meets its first NaN
//                         within about 3000 passes), and every degree stays
//                         bounded in time.
//   otherwise           : NaN (the sign is not decided; degrees above 8192
//                         inside the oscillation, away from the origin).
#ifndef MATHPHYS_SRC_NATIVE_HERMITE_OVERFLOW_H
#define MATHPHYS_SRC_NATIVE_HERMITE_OVERFLOW_H

#include <cmath>

namespace mathphys {

// The degrees up to which the scaled recurrence runs.
constexpr int hermite_scaled_degrees = 8192;

// The value H_n(x), n >= 2, x not NaN, of which the recurrence gave NaN.
inline long double hermite_overflow(int n, long double x)
{
    constexpr long double inf = __builtin_huge_vall();
    constexpr long double nan = __builtin_nanl("");
    constexpr long double big = 0x1p4096L;        // scale step; its square is in range
    constexpr long double small = 0x1p-4096L;     // exact inverse of big
    constexpr long double sign_margin = 0x1p-60L; // (2^-30)^2, against A^2

    const bool odd = n % 2 != 0;
    const long double alt = (n / 2) % 2 != 0 ? -1.0L : 1.0L;         // (-1)^floor(n/2)
    const long double sign_xn = odd ? std::copysign(1.0L, x) : 1.0L; // sign(x)^n
    const auto w2 = static_cast<long double>(2LL * n + 1);           // exact
    const long double xx = x * x;

    if (std::isinf(x))
        return sign_xn * inf;
    if (x == 0.0L)
        return odd ? sign_xn * alt * 0.0L : alt * inf;
    if (xx >= w2)
        return sign_xn * inf;
    if (xx * w2 < 2.25L)
        return sign_xn * alt * inf;
    if (n > hermite_scaled_degrees)
        return nan;

    const long double x2 = x + x;
    long double h0 = 1.0L;
    long double h1 = x2;
    long long e = 0;
    for (int k = 1; k < n; ++k) {
        const long double h = (x2 * h1) - (static_cast<long double>(2 * k) * h0);
        h0 = h1;
        h1 = h;
        if (std::fabs(h1) > big) {
            h0 *= small;
            h1 *= small;
            e += 4096;
        }
    }
    const long double d = static_cast<long double>(2 * n) * h0;
    const long double amplitude2 = (h1 * h1) + ((d * d) / (w2 - xx));
    if (!(h1 * h1 > sign_margin * amplitude2))
        return nan; // too near a zero for the sign to be certain
    if (e + std::ilogb(h1) < 1024)
        return nan; // within the double range: not an overflow (not met)
    return std::copysign(inf, h1);
}

} // namespace mathphys

#endif
