// The Hermite polynomial H_n(x), physicists' normalisation: the algorithm of
// the export Hn (hermite.cpp), with no records.
//
// Method: the three-term recurrence
//     H_0 = 1,  H_1 = 2x,  H_{k+1} = 2x * H_k - 2k * H_{k-1},
// in long double, each product rounded, then their difference rounded (never
// fused); only the final store narrows to double.
//   n = 0        : 1 at every point, NaN and infinities included.
//   n = 1        : 2x.
//   n >= 2       : n - 1 passes, i2 = 2, 4, ..., 2n - 2.
//   n < 0        : the loop does not run and the result is 0.
//
// Large degrees: the loop bound 2n is formed in 64 bits, so every degree up
// to INT_MAX runs its n - 1 passes (2n would overflow an int from 2^30 on).
// |H_k(x)| grows at least like sqrt(2^k k!) for every x, so the terms leave
// the long double range within a few thousand passes (the first NaN comes
// at pass 2957 at x = 0.5, at most 2958 over x from 0 to 200 in steps of
// 0.001, 931 at x = 10^5); from then on the recurrence meets inf - inf
// (or 0 * inf at x = 0) and is NaN, and NaN propagates through every later
// pass.  The first 64 passes run with no test (they bound the time
// themselves, and the typical degrees pay for no test); from there each
// pass tests the term before it and the loop stops at the first NaN, so a
// degree near INT_MAX costs bounded time.  Stopping later than the first
// NaN changes no bit of the result: every later term is NaN too, and a NaN
// result is either that of a NaN x (the same quieted NaN of x in every
// term, the only NaN operand there) or is not read (hermite_overflow below
// decides from n and x alone).
//
// A NaN from a point that is not NaN is such an overflow: the true value is
// then 0 (x = 0, odd n) or an infinity, which hermite/overflow.h decides
// where it can (and leaves NaN where it cannot).  Every finite result, and
// every infinite one, is the recurrence's own.
#ifndef MATHPHYS_SRC_HERMITE_HERMITE_H
#define MATHPHYS_SRC_HERMITE_HERMITE_H

#include "overflow.h"
#include "plugin.h" // the x87 format check

namespace mathphys {

// The passes of the recurrence that run before it tests for NaN: the
// typical degrees, which pay no test at all.
constexpr long long hermite_unchecked = 64;

// The recurrence alone, as described above.
inline long double hermite_recurrence(int n, long double x)
{
    const long double x2 = x + x; // exact

    long double Hn;
    if (n == 0) {
        Hn = 1.0L;
    } else if (n == 1) {
        Hn = x2;
    } else {
        const long long n2 = 2LL * n; // below 2 for n < 0: no pass
        long double H0 = 1.0L;
        long double H1 = x2;
        Hn = 0.0L;
        // One pass: i2 = 2k gives H_{k+1}; i2 <= 2^32 converts exactly.
        auto pass = [&](long long i2) {
            Hn = (x2 * H1) - (static_cast<long double>(i2) * H0);
            H0 = H1;
            H1 = Hn;
        };
        // The first passes run with no test; then each pass tests its term.
        long long i2 = 2;
        if (n2 <= hermite_unchecked * 2) {
            for (; i2 < n2; i2 += 2)
                pass(i2);
        } else {
            for (; i2 < hermite_unchecked * 2; i2 += 2)
                pass(i2);
            for (; i2 < n2 && Hn == Hn; i2 += 2)
                pass(i2);
        }
    }
    return Hn;
}

// H_n(x) of a recurrence that gave NaN: the NaN itself for a NaN x, else the
// value of the overflow.  Out of line, so that the common case carries
// neither the test of x nor the overflow's frame.
[[gnu::cold, gnu::noinline]] inline long double hermite_after_nan(int n, long double x,
                                                                  long double h)
{
    if (x != x)
        return h;
    return hermite_overflow(n, x);
}

// H_n(x) in long double; the caller narrows it to double once, at the store.
inline long double hermite(int n, long double x)
{
    const long double h = hermite_recurrence(n, x);
    if (h == h) [[likely]]
        return h;
    return hermite_after_nan(n, x, h);
}

} // namespace mathphys

#endif
