// The Jacobi amplitude am(u | m) at the modulus k = +-(1 - 2^-53), the
// nearest double below 1 in magnitude.  There k * k rounds to 1 - 2^-52,
// inside GSL's hyperbolic limit (1 - m < 2 eps), so gsl_sf_elljac_e returns
// tanh u and 1 / cosh u, whose amplitude stops at pi/2; but the true
// parameter 1 - m = 2^-52 - 2^-106 is not 0, the quarter period is finite
// (K = 19.408...) and am grows without bound, by pi every 2K:
// am(1000 | m) = 80.1108..., not 1.5708.  No other modulus below 1 rounds
// into that limit: at k = 1 - 2^-52, k * k rounds to 1 - 2^-51 = 1 - 2 eps.
//
// Method: the arithmetic-geometric mean with the descending Landen
// transformation, in long double:
//     a_0 = 1,  b_0 = sqrt(m1),  m1 = 1 - m = (1 - k)(1 + k) exactly,
//     a_{i+1} = (a_i + b_i) / 2,  b_{i+1} = sqrt(a_i b_i),
//     c_1 = (a_0 - b_0) / 2,  c_{i+1} = c_i^2 / (4 a_{i+1})
// (the square keeps c exact to rounding where a - b would cancel), until
// c_N <= 2^-66 a_N, which takes N = 10 steps here; then
//     phi_N = 2^N a_N u,
//     phi_{i-1} = (phi_i + asin((c_i / a_i) sin phi_i)) / 2,
// and am(u | m) = phi_0.  Each step is a contraction in phi (the derivative
// is at most 1), so the rounding of phi_N does not grow.  The quarter period
// is K = pi / (2 a_N); once |u / 2K| reaches 2^52 only the secular part
// u pi / 2K = a_N u is returned, as for every other modulus (and +-inf for
// infinite u).
#ifndef MATHPHYS_SRC_AMPLITUDE_LANDEN_H
#define MATHPHYS_SRC_AMPLITUDE_LANDEN_H

#include <cmath>

namespace mathphys {

// The modulus below 1 whose square GSL treats as 1.
constexpr double last_modulus_below_one = 0x1.fffffffffffffp-1; // 1 - 2^-53

// am(u | k^2) for |k| = 1 - 2^-53, u not NaN.
inline double amplitude_landen(double u)
{
    // 1 - k^2 = 2^-53 (2 - 2^-53): 55 significant bits, exact in long double.
    constexpr long double m1 = 0x1p-52L - 0x1p-106L;
    constexpr long double pi_l = 3.141592653589793238462643383279502884L;
    constexpr long double c_end = 0x1p-66L;            // below half an ulp of phi's 64 bits
    constexpr int max_steps = 16;                      // 10 are needed; the bound only guards
    constexpr double whole_turns = 4503599627370496.0; // 2^52, as in amplitude.h

    long double a[max_steps + 1];
    long double c[max_steps + 1];
    a[0] = 1.0L;
    long double b = sqrtl(m1);
    c[0] = 0.0L; // c_0 = sqrt(m) is not used by the descent
    int N = 0;
    do {
        const long double a_next = (a[N] + b) / 2.0L;
        c[N + 1] = N == 0 ? (a[0] - b) / 2.0L : (c[N] * c[N]) / (4.0L * a_next);
        b = sqrtl(a[N] * b);
        a[N + 1] = a_next;
        ++N;
    } while (c[N] > c_end * a[N] && N < max_steps);

    const long double ul = u;
    if (!(fabsl(ul * a[N] / pi_l) < whole_turns))
        return static_cast<double>(ul * a[N]);

    long double phi = ldexpl(a[N] * ul, N);
    for (int i = N; i >= 1; --i)
        phi = (phi + asinl((c[i] / a[i]) * sinl(phi))) / 2.0L;
    return static_cast<double>(phi);
}

} // namespace mathphys

#endif
