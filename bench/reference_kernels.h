// REFERENCE KERNELS: the bare algorithms of the four native functions, with
// no argument records, no argument check, no conversion and no result record.
//
// These are bench-local copies of the computations in src/native/, kept only
// so that the benchmark can time "the same computation without the plug-in
// boundary".  They are not used by the library.  The benchmark checks at
// start-up that every kernel returns, bit for bit, what the exported function
// returns on every benchmarked point and on a sweep of points in every
// regime; a row whose kernel disagrees is marked in the table, because then
// the two columns no longer time the same computation.
#ifndef MATHPHYS_BENCH_REFERENCE_KERNELS_H
#define MATHPHYS_BENCH_REFERENCE_KERNELS_H

#include <cmath>

namespace reference {

// H_n(x) by H_{k+1} = 2x H_k - 2k H_{k-1} in long double; the loop stops at
// the first NaN (which would stay NaN for every later pass).  `passes`
// receives the number of loop passes made.
inline double hermite(int n, double xd, long long *passes = nullptr)
{
    const long double x = xd;
    const long double x2 = x + x;
    long double Hn;
    long long done = 0;
    if (n == 0) {
        Hn = 1.0L;
    } else if (n == 1) {
        Hn = x2;
    } else {
        const long long n2 = 2LL * n;
        long double H0 = 1.0L;
        long double H1 = x2;
        Hn = 0.0L;
        for (long long i2 = 2; i2 < n2; i2 += 2) {
            Hn = (x2 * H1) - (static_cast<long double>(i2) * H0);
            H0 = H1;
            H1 = Hn;
            ++done;
            if (Hn != Hn)
                break;
        }
    }
    if (passes != nullptr)
        *passes = done;
    return static_cast<double>(Hn);
}

// T_n(x): cos(n arccos x) on |x| <= 1 (and NaN), cosh(n arccosh |x|) with
// the sign of x^n outside.
inline double chebyshev(int n, double x)
{
    const long double xl = x;
    const long double nl = n;
    long double t;
    if (!(std::fabs(x) > 1.0)) {
        t = cosl(nl * acosl(xl));
    } else if (n == 0) {
        t = 1.0L;
    } else {
        t = coshl(nl * acoshl(fabsl(xl)));
        if (x < -1.0 && n % 2 != 0)
            t = -t;
    }
    return static_cast<double>(t);
}

// C(x) (Sine = false) and S(x) (Sine = true): power series up to 2.5,
// normalised backward recurrence of spherical Bessel functions below 5,
// asymptotic expansion from 5 on; odd, so computed on |x|.
template <bool Sine>
inline double fresnel(double xd)
{
    constexpr long double pi_2 = 0xc.90fdaa22168c235p-3L;
    constexpr long double pi = 0xc.90fdaa22168c235p-2L;
    constexpr long double eps = 0x1p-63L;
    const long double xi = xd;
    const long double x = fabsl(xi);
    const long double xp = pi_2 * (x * x);
    long double s;
    if (x >= 5.0L) {
        if (x == INFINITY)
            return 0.5;
        const long double px = (pi * x) * x;
        const long double px2 = px * px;
        long double f = 1.0L / px;
        long double wkf = 1.0L / px;
        long double g = 1.0L / px2;
        long double wkg = 1.0L / px2;
        for (int k = 1; k <= 29; ++k) {
            wkf = wkf * (static_cast<long double>(-(4 * k - 1) * (4 * k - 3)) / px2);
            f = f + wkf;
            wkg = wkg * (static_cast<long double>((4 * k - 1) * (-(4 * k + 1))) / px2);
            g = g + wkg;
            if (fabsl(Sine ? x * wkf : wkf) < eps)
                break;
        }
        long double sn;
        long double cn;
        sincosl(xp, &sn, &cn);
        s = Sine ? (0.5L - ((f * x) * cn)) - ((x * g) * sn)
                 : (((f * x) * sn) + 0.5L) - ((x * g) * cn);
    } else if (x > 2.5L) {
        const int m = static_cast<int>((1.75L * xp) + 42.0L);
        long double wk1 = 99.0L;
        long double wk0 = 0.0L;
        long double su = 0.0L;
        s = 0.0L;
        for (int k = m; k >= 0; --k) {
            const long double wk = ((static_cast<long double>(2 * k + 3) * wk1) / xp) - wk0;
            if ((k % 2 != 0) == Sine)
                s = s + wk;
            su = su + ((static_cast<long double>(2 * k + 1) * wk) * wk);
            wk0 = wk1;
            wk1 = wk;
        }
        s = s * (x / sqrtl(su));
    } else {
        const long double xp2 = xp * xp;
        if (x == 0.0L)
            return 0.0;
        long double t = Sine ? x * xp : x;
        s = Sine ? t / 3.0L : x;
        for (int k = 1; k <= 39; ++k) {
            const int td = Sine ? ((2 * k + 1) * 2) * k : ((2 * k - 1) * 2) * k;
            const int sd = Sine ? 4 * k + 3 : 4 * k + 1;
            t = (-t * xp2) / static_cast<long double>(td);
            s = s + (t / static_cast<long double>(sd));
            if (fabsl(Sine ? x * t : t) < eps)
                break;
        }
    }
    return static_cast<double>(xi > 0.0L ? s : -s);
}

} // namespace reference

#endif
