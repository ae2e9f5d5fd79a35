// sin h as the unevaluated sum hi + lo of two long doubles, for the Newton
// step that carries an inverse sine or cosine to twice long double.
#ifndef MATHPHYS_SRC_COMMON_SINE_TWOFOLD_H
#define MATHPHYS_SRC_COMMON_SINE_TWOFOLD_H

#include "common/twofold.h"

#include <iterator>

namespace mathphys {

// sin h for 0 < h <= pi/4, to about 2^-108 relative, by Taylor's series
// sin h = h sum_k (-1)^k u^k / (2k + 1)!, u = h^2, nested: the first omitted
// term, u^15 / 31!, is 2^-123 of the sum at h = pi/4.  The coefficients
// (-1)^k / (2k + 1)! (mpmath at 400 bits): k = 0 to 6 as hi + lo, nested in
// twofold arithmetic (each step about 2^-125); k = 7 to 14, below 2^-45 of
// the sum, nested in long double (their rounding about 2^-109).
inline twofold sine_twofold(long double h)
{
    static constexpr twofold head[] = {
        {1.0L, 0.0L},
        {-0xaaaaaaaaaaaaaaabp-66L, 0xaaaaaaaaaaaaaaabp-131L},
        {0x8888888888888889p-70L, -0xeeeeeeeeeeeeeeefp-135L},
        {-0xd00d00d00d00d00dp-76L, -0xd00d00d00d00d00dp-148L},
        {0xb8ef1d2ab6399c7dp-82L, 0xac1c88e500171de4p-147L},
        {-0xd7322b3faa271c7fp-89L, -0xe8fc9706fb8e3c40p-155L},
        {0xb092309d43684be5p-96L, 0xe0cc748ebda134edp-163L},
    };
    static constexpr long double tail_coefficient[] = {
        -0xd73f9f399dc0f88fp-104L, 0xca963b81856a5359p-112L,  -0x97a4da340a0ab926p-120L,
        0xb8dc77b6e7ab8c5fp-129L,  -0xbb0da098b1c0ceccp-138L, 0x9f9e66e8b2fd46a7p-147L,
        -0xe8d58e16e6751905p-157L, 0x92cfcc5a1ac56bd6p-166L,
    };
    const twofold u = exact_product(h, h);
    long double tail = 0.0L;
    for (int k = std::ssize(tail_coefficient) - 1; k >= 0; --k)
        tail = tail * u.hi + tail_coefficient[k];
    twofold q = {tail, 0.0L};
    for (int k = std::ssize(head) - 1; k >= 0; --k) {
        // q <- q u + c_k, |q u| < |c_k|.
        const twofold p = exact_product(q.hi, u.hi);
        const twofold c = head[k];
        const twofold sum = quick_sum(c.hi, p.hi);
        q = quick_sum(sum.hi, sum.lo + (c.lo + (p.lo + (q.hi * u.lo + q.lo * u.hi))));
    }
    const twofold v = exact_product(h, q.hi);
    return quick_sum(v.hi, v.lo + h * q.lo);
}

} // namespace mathphys

#endif
