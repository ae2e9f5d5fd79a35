// The Fresnel cosine and sine integrals
//     C(x) = int_0^x cos(pi t^2 / 2) dt,   S(x) = int_0^x sin(pi t^2 / 2) dt:
// the algorithm of the exports C and S (fresnel.cpp), with no records.
//
// Method: both are odd, so the work is done on x = |xi| and the sign is set
// at the end (the stored result is s for xi > 0 and -s otherwise, a NaN
// included).  Everything is long double, one rounded operation per step in
// the order and grouping written below; only the final store narrows to
// double.  With the phase xp = (pi/2) * (x * x), three regimes, tested in
// this order:
//
//   x >= 5        : asymptotic expansion.  With px = (pi * x) * x,
//                     f = sum_k wkf_k,  wkf_0 = 1/px,
//                                       wkf_k = wkf_{k-1} * (-(4k-1)(4k-3) / px^2),
//                     g = sum_k wkg_k,  wkg_0 = 1/px^2,
//                                       wkg_k = wkg_{k-1} * ((4k-1) * -(4k+1) / px^2),
//                   x*f and x*g are the auxiliary functions, and
//                     C = ((f x) sin xp + 1/2) - (x g) cos xp,
//                     S = (1/2 - (f x) cos xp) - (x g) sin xp.
//                   The series diverge; at x = 5 the terms of f bottom out
//                   near 1.6e-19 around k = 20, so the step limit matters
//                   there.  x = +inf gives the limit 1/2 directly (the
//                   formula would meet sin(inf) and 0 * inf).
//   2.5 < x < 5   : Miller's normalised backward recurrence for the
//                   spherical Bessel functions j_k(xp),
//                     w_k = ((2k+3) w_{k+1}) / xp - w_{k+2},
//                   run down from the seed w_{m+1} = 99, w_{m+2} = 0 to k = 0,
//                   with m = trunc(1.75 xp + 42); sum_k (2k+1) j_k^2 = 1 fixes
//                   the scale, and
//                     C = x sum_{k even} j_k(xp),  S = x sum_{k odd} j_k(xp).
//   0 < x <= 2.5  : power series (also taken by a NaN, which fails both
//                   comparisons above),
//                     C = sum_n (-1)^n xp^(2n) x / ((2n)! (4n+1)),
//                     S = sum_n (-1)^n xp^(2n+1) x / ((2n+1)! (4n+3)),
//                   the term t updated as t = (-t xp^2) / divisor, the sum
//                   as s = s + t / (4k+1) resp. t / (4k+3).
//   x = 0         : +0 for both signs of zero.
//
// The two integrals share every step; what differs is collected in the two
// traits structs `cosine` and `sine` below.
#ifndef MATHPHYS_SRC_FRESNEL_FRESNEL_H
#define MATHPHYS_SRC_FRESNEL_FRESNEL_H

#include <cmath>

#include "plugin.h" // the x87 format check

namespace mathphys {
namespace fresnel_detail {

// pi/2 and pi rounded to the 64-bit significand (C90FDAA22168C235), not the
// double values widened: the phase xp and px carry them.
inline constexpr long double pi_2 = 0xc.90fdaa22168c235p-3L;
inline constexpr long double pi = 0xc.90fdaa22168c235p-2L;

// 2^-63, one unit of the 64-bit significand at 1: stop threshold of the power
// series and of the asymptotic f series.
inline constexpr long double eps = 0x1p-63L;

inline constexpr long double series_end = 2.5L;  // last point of the power series
inline constexpr long double asymp_start = 5.0L; // first point of the asymptotic series

// Power series: at x = 2.5, xp^2 = 38.5 and the terms fall below eps after
// 29 (C) and 28 (S) steps; only a NaN runs to the limit.
inline constexpr int series_steps = 39;

// Backward recurrence start m = trunc(1.75 xp + 42): on 2.5 < x < 5,
// 9.8 < xp < 39.3, so m runs from 59 to 110, well past the index at which
// j_k(xp) becomes negligible at 64 bits; the conversion is always in range.
inline constexpr long double start_slope = 1.75L;
inline constexpr long double start_offset = 42.0L;
// Seed at index m+1 (0 at m+2).  It only scales the values: |w_k| stays
// below about 1e43 and the normalisation sum below about 1e88.
inline constexpr long double seed = 99.0L;

// Asymptotic series: most steps.  At x = 5 the f terms never reach eps, so
// both functions run all 29; from x = 5.1 (C) and a little beyond (S) the
// stop test ends the loop first.
inline constexpr int asymp_steps = 29;

inline constexpr long double half = 0.5L; // C(inf) = S(inf) = 1/2

// What sets C apart.
struct cosine {
    static void series_start(long double x, long double, long double &t, long double &s)
    {
        t = x;
        s = x;
    }
    static int term_divisor(int k) { return ((2 * k - 1) * 2) * k; }
    static int sum_divisor(int k) { return 4 * k + 1; }
    static bool series_done(long double, long double t) { return std::fabs(t) < eps; }
    static bool sums_index(int k) { return k % 2 == 0; }
    static bool asymp_done(long double, long double wkf) { return std::fabs(wkf) < eps; }
    static long double combine(long double x, long double f, long double g, long double sn,
                               long double cn)
    {
        return (((f * x) * sn) + half) - ((x * g) * cn);
    }
};

// What sets S apart.
struct sine {
    static void series_start(long double x, long double xp, long double &t, long double &s)
    {
        t = x * xp;
        s = t / 3.0L;
    }
    static int term_divisor(int k) { return ((2 * k + 1) * 2) * k; }
    static int sum_divisor(int k) { return 4 * k + 3; }
    static bool series_done(long double x, long double t) { return std::fabs(x * t) < eps; }
    static bool sums_index(int k) { return k % 2 != 0; }
    static bool asymp_done(long double x, long double wkf) { return std::fabs(x * wkf) < eps; }
    static long double combine(long double x, long double f, long double g, long double sn,
                               long double cn)
    {
        return (half - ((f * x) * cn)) - ((x * g) * sn);
    }
};

// The unsigned integral at x = |xi| > 0, or a NaN, for 2.5 < x < 5.
template <class I>
long double recurrence(long double x, long double xp)
{
    // 59 <= m <= 110 here (see start_slope), so the conversion is defined.
    const int m = static_cast<int>((start_slope * xp) + start_offset);
    long double wk1 = seed;
    long double wk0 = 0.0L;
    long double s = 0.0L;
    long double su = 0.0L;
    for (int k = m; k >= 0; --k) {
        const long double wk = ((static_cast<long double>(2 * k + 3) * wk1) / xp) - wk0;
        if (I::sums_index(k))
            s = s + wk;
        su = su + ((static_cast<long double>(2 * k + 1) * wk) * wk);
        wk0 = wk1;
        wk1 = wk;
    }
    // su > 0 from the first step on: its first term is (2m+1) w_m^2 with
    // w_m = (2m+3) * 99 / xp.
    return s * (x / sqrtl(su));
}

// The unsigned integral for x >= 5, +inf included.
template <class I>
long double asymptotic(long double x, long double xp)
{
    if (x == INFINITY)
        return half;
    const long double px = (pi * x) * x;
    const long double px2 = px * px;
    long double f = 1.0L / px;
    long double wkf = 1.0L / px;
    long double g = 1.0L / px2;
    long double wkg = 1.0L / px2;
    for (int k = 1; k <= asymp_steps; ++k) {
        wkf = wkf * (static_cast<long double>(-(4 * k - 1) * (4 * k - 3)) / px2);
        f = f + wkf;
        wkg = wkg * (static_cast<long double>((4 * k - 1) * (-(4 * k + 1))) / px2);
        g = g + wkg;
        if (I::asymp_done(x, wkf))
            break;
    }
    long double sn;
    long double cn;
    sincosl(xp, &sn, &cn);
    return I::combine(x, f, g, sn, cn);
}

// The unsigned integral for 0 < x <= 2.5, or a NaN.
template <class I>
long double series(long double x, long double xp, long double xp2)
{
    long double t;
    long double s;
    I::series_start(x, xp, t, s);
    for (int k = 1; k <= series_steps; ++k) {
        t = (-t * xp2) / static_cast<long double>(I::term_divisor(k));
        s = s + (t / static_cast<long double>(I::sum_divisor(k)));
        if (I::series_done(x, t))
            break;
    }
    return s;
}

// The integral at xi, in long double; the caller narrows it to double once, at
// the store.
template <class I>
long double fresnel(long double xi)
{
    const long double x = std::fabs(xi);
    const long double xp = pi_2 * (x * x);

    long double s;
    if (x >= asymp_start) {
        s = asymptotic<I>(x, xp);
    } else if (x > series_end) {
        s = recurrence<I>(x, xp);
    } else {
        const long double xp2 = xp * xp;
        if (x == 0.0L)
            return 0.0L; // +0 for -0 too: no sign step
        s = series<I>(x, xp, xp2);
    }
    return xi > 0.0L ? s : -s;
}

} // namespace fresnel_detail

// C(x) and S(x).
inline long double fresnel_c(long double x)
{
    return fresnel_detail::fresnel<fresnel_detail::cosine>(x);
}
inline long double fresnel_s(long double x)
{
    return fresnel_detail::fresnel<fresnel_detail::sine>(x);
}

} // namespace mathphys

#endif
