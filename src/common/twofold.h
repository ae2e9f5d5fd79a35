// Arithmetic on numbers carried as the unevaluated sum hi + lo of two long
// doubles, where one long double's 64 bits do not hold a phase or an angle
// to the accuracy its use multiplies (the phase (n + 1/2) t at n = 2^31).
// Every operation assumes round to nearest, which the plug-in's boundary
// sets.
#ifndef MATHPHYS_SRC_COMMON_TWOFOLD_H
#define MATHPHYS_SRC_COMMON_TWOFOLD_H

namespace mathphys {

// A number carried as the unevaluated sum hi + lo of two long doubles.
struct twofold {
    long double hi;
    long double lo;
};

// a + b as hi + lo exactly, for |a| >= |b| or a = 0 (Dekker's fast sum).
inline twofold quick_sum(long double a, long double b)
{
    const long double hi = a + b;
    return {hi, b - (hi - a)};
}

// a * b as hi + lo exactly, by Veltkamp's split of each factor into halves
// of 32 bits (Dekker's product: the four partial products are exact in 64
// bits; round to nearest, which the plug-in's boundary sets).  A twentieth
// of the time of glibc's fmal on x87 long double (20 ns against 420 ns
// measured in a loop).
inline twofold exact_product(long double a, long double b)
{
    constexpr long double split = 0x1p32L + 1.0L;
    const long double ta = split * a;
    const long double a_hi = ta - (ta - a);
    const long double a_lo = a - a_hi;
    const long double tb = split * b;
    const long double b_hi = tb - (tb - b);
    const long double b_lo = b - b_hi;
    const long double hi = a * b;
    return {hi, (((a_hi * b_hi - hi) + a_hi * b_lo) + a_lo * b_hi) + a_lo * b_lo};
}

} // namespace mathphys

#endif
