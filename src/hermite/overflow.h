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
//   otherwise, n > 8192 : the phase of the oscillation (hermite_phase_sign
//                         below): the infinity of the sign of H_n(x), or NaN
//                         within the stated bound of a zero.
//
// The phase (n > 8192, 2.25 < x^2 w^2 < w^2).  With t = |x| and
// s = sqrt(w^2 - t^2), u = A sin(theta) with a positive, slowly varying
// amplitude A, and Liouville and Green's phase with its first correction,
//     theta(t) = (1 - n) pi/2 + (n + 1/2) asin(t/w) + t s / 2 + delta,
//     delta    = t / (4 w^2 s) + 5 t^3 / (24 w^2 s^3),
// the integral from 0 of sqrt(w^2 - t^2) + 1/(4 q^(3/2)) + 5 t^2/(8 q^(5/2)),
// q = w^2 - t^2.  At t = 0 the phase is that of the closed form: sin theta
// is (-1)^(n/2) for even n and 0 for odd n.  Writing t = w cos(phi), this
// is Plancherel and Rotach's phase ((2n+1)/4)(sin 2 phi - 2 phi) + 3 pi/4,
// plus delta.  Near the turning point delta matches the Airy form's phase
// correction 5/(72 xi), xi = (n + 1/2) phi - t s / 2 the phase still to go
// to the turning point (their difference vanishes like phi / w^2), so one
// formula serves up to the last zero:
//   - its error is that of the next term, about 0.0355 / xi^3 near the
//     turning point (Ai's own phase: below 0.0355 / xi^3 for every
//     xi >= 0.5) and of order w^-6 elsewhere; measured at the zeros of H_n
//     (tools/hermite_phase_error.py, degrees 10^4 to INT_MAX), at most
//     0.0357 / xi^3, 1.9e-3 radian at the largest zero;
//   - rounding: asin(t/w) = atan2(t, s) and t s / 2 carry a relative error
//     near 2^-64 of terms up to (n + 1/2) pi/2, about n 2^-62 in all
//     (measured: 0.53 n 2^-62, 2.3e-10 radian at INT_MAX); each term is
//     reduced modulo pi/2 on its own with pi/2 in three pieces (the first
//     two of 32 bits, so that k times them is exact for k < 2^32), the
//     quarter turns counted exactly.
//   The sign of sin(theta) is taken where theta lies further than
//   n 2^-58 + 0.05 / xi^3 from a multiple of pi, and NaN is left nearer.
//   For xi < 1.5 no zero lies between t and the turning point (the largest
//   zero lies at xi = 2.383 at every degree measured, Ai's first), and the
//   sign is sign(x)^n.  The phase costs a few atan2 and divisions, after
//   the recurrence's own passes to its first NaN (at most 2958 of them at
//   degrees from 8193 to INT_MAX in two million random calls).
#ifndef MATHPHYS_SRC_HERMITE_OVERFLOW_H
#define MATHPHYS_SRC_HERMITE_OVERFLOW_H

#include <cmath>

namespace mathphys {

// The degrees up to which the scaled recurrence runs.
constexpr int hermite_scaled_degrees = 8192;

// v = q pi/2 + r with q an integer and |r| <= pi/4 (up to rounding), for
// |v| < 2^33: pi/2 in three pieces, the first two of 32 bits so that q times
// them is exact, and the difference with the first exact (Sterbenz).
struct hermite_quarters {
    long long q;
    long double r;
};

inline hermite_quarters hermite_reduce(long double v)
{
    constexpr long double p1 = 0xc90fdaa2p-31L;                  // pi/2, bits 1-32
    constexpr long double p2 = 0x85a308d3p-65L;                  // bits 33-64
    constexpr long double p3 = 0x98cc51701b839a25p-132L;         // bits 65-128
    constexpr long double to_quarters = 0xa2f9836e4e441529p-64L; // 2/pi
    const long double k = std::floor((v * to_quarters) + 0.5L);
    const long double r = ((v - (k * p1)) - (k * p2)) - (k * p3);
    return {static_cast<long long>(k), r};
}

// Below this phase still to go to the turning point no zero of H_n lies
// between t and the turning point (the largest zero's is 2.38).
constexpr long double hermite_last_zero_xi = 1.5L;

// The phase theta of the Method at t > 0 inside the oscillation, as
// theta = q pi/2 + r (q modulo 4, |r| <= pi/4 up to rounding), with xi,
// the phase still to go to the turning point.  Where xi is below
// hermite_last_zero_xi only xi is formed: nearer the turning point the
// correction t^3 / s^3 grows without bound, beyond what hermite_reduce
// takes (its q a long long), and the sign is known without it.
struct hermite_phase_at {
    long long q;
    long double r, xi;
};

inline hermite_phase_at hermite_phase(int n, long double t)
{
    const long double nh = static_cast<long double>(n) + 0.5L; // exact
    const long double w2 = nh + nh;                            // 2n + 1, exact
    const long double s2 = w2 - (t * t);
    const long double s = std::sqrt(s2);
    const long double ts_2 = (t * s) * 0.5L;
    const long double xi = (nh * std::atan2(s, t)) - ts_2;
    if (xi < hermite_last_zero_xi)
        return {0, 0.0L, xi};

    // The first correction, t / (4 w^2 s) + 5 t^3 / (24 w^2 s^3).
    const long double c1 = t / ((4.0L * w2) * s);
    const long double c3 = (5.0L * ((t * t) * t)) / ((24.0L * w2) * (s * s2));
    // (n + 1/2) asin(t/w) and t s / 2, each reduced; then the rest.
    const hermite_quarters big = hermite_reduce(nh * std::atan2(t, s));
    const hermite_quarters area = hermite_reduce(ts_2);
    const hermite_quarters all = hermite_reduce((big.r + area.r) + (c1 + c3));
    // The quarter turns modulo 4 (two's complement), (1 - n) of them at 0.
    const long long q = ((1LL - n) + big.q + area.q + all.q) & 3;
    return {q, all.r, xi};
}

// The sign of H_n(t), n > 8192, t > 0 inside the oscillation away from the
// origin (2.25 < t^2 (2n + 1) < 2n + 1), from the phase of the Method above:
// +1 or -1, or NaN within the stated bound of a zero.
inline long double hermite_phase_sign(int n, long double t)
{
    constexpr long double next_term = 0.05L;     // its size near the turning point: 0.0355 / xi^3
    constexpr long double per_degree = 0x1p-58L; // rounding, n 2^-62, four times over

    const hermite_phase_at p = hermite_phase(n, t);
    if (p.xi < hermite_last_zero_xi)
        return 1.0L;
    if (p.q % 2 != 0)
        return p.q == 1 ? 1.0L : -1.0L; // |sin theta| >= cos(pi/4): far from a zero
    const long double nh = static_cast<long double>(n) + 0.5L;
    const long double bound = (nh * per_degree) + (next_term / ((p.xi * p.xi) * p.xi));
    if (!(std::fabs(p.r) > bound))
        return __builtin_nanl(""); // too near a zero for the sign to be certain
    return (p.q == 0) == (p.r > 0.0L) ? 1.0L : -1.0L;
}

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
    if (n > hermite_scaled_degrees) {
        const long double sign = hermite_phase_sign(n, std::fabs(x));
        return sign == sign ? sign_xn * sign * inf : nan;
    }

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
