// J_m(x) for large x in the oscillatory region, x > m >= 0: Debye's
// asymptotic expansion with the phase reduced exactly.
//
// Method (DLMF 10.19.6, with x = m sec(beta), w = sqrt(x^2 - m^2) = m tan(beta)):
//   J_m(x) = sqrt(2 / (pi w)) (cos(xi) A + sin(xi) B),
//   xi     = w - m acos(m/x) - pi/4,
//   A      = 1 - s^2 E2(q) + s^4 E4(q) - s^6 E6(q),
//   B      = s E1(q) - s^3 E3(q) + s^5 E5(q) - s^7 E7(q),
// with s = 1/w, q = (m/w)^2, and E_k(q) = sum_j |c_kj| q^j, where
// u_k(t) = sum_j c_kj t^(k+2j) are Debye's polynomials (DLMF 10.41.10:
// u_{k+1} = t^2 (1 - t^2) u_k'/2 + (1/8) int_0^t (1 - 5 t^2) u_k; their
// coefficients alternate in sign, so every E_k is a sum of positive terms).
// A term s^k E_k(q) is at most C_k max(1/w, m^2/w^3)^k, C_k the sum of
// |c_kj|.  The caller keeps w >= 2^11 and, where w < m, m^2/w^3 <= 2^-12;
// then the first omitted term (k = 8, C_8 < 6.9e5) is below 3e-21 of the
// amplitude (2^-88 C_8 where w >= m, 2^-96 C_8 where w < m) and the
// truncation is beneath the long double rounding.
//
// The phase: xi = x - (2m+1) pi/4 - delta, delta = (x - w) - m asin(m/x)
// = m^2/(x + w) - m asin(m/x), both terms of size m^2/x and without
// cancellation beyond a factor of about 2.  sin x and cos x come from the
// long double sincosl, which reduces every double exactly; (2m+1) pi/4 is
// reduced exactly by m mod 4 to an odd multiple of pi/4, whose sine and
// cosine are +-sqrt(1/2); delta, in long double, carries an absolute error
// of a few 2^-64 m^2/x, which sets the accuracy where m^2/x is large
// (gsl_Jn carries it as a twofold there: bessel/debye_twofold.cpp).
//
// What it mends: GSL's Jn forms the phase of large x, x - (n/2 + 1/4) pi or
// Olver's, in double and loses about |x| 2^-53 of it: measured, 100 to 650
// ulps of the amplitude at x = 1e3 to 4e3 for orders up to 50 (2e3 to 1.8e4
// above 50), 4e-13 relative at 1e4, 1e-8 near 1e9, the sign wrong from
// about 1e15.
#ifndef MATHPHYS_SRC_BESSEL_DEBYE_H
#define MATHPHYS_SRC_BESSEL_DEBYE_H

#include <cmath>
#include <numbers>

namespace mathphys {

// True where the expansion below is accurate to long double working
// precision: w >= 2^11, and either w >= m (q <= 1, every term at most
// C_k w^-k) or w^3 >= 2^12 m^2 (q > 1, every term at most C_k (m^2/w^3)^k).
// It holds for x >= 2^12 and m <= x/2; below m it excludes the
// turning-point band, x - m below about 128 m^(1/3).
inline bool debye_applies(long double m, long double w)
{
    return w >= 0x1p11L && (w >= m || w * w * w >= 0x1p12L * (m * m));
}

// A polynomial by Horner's rule, highest power first: Debye's E_k(q) here,
// and the coefficients of Olver's expansion (turning_point.cpp).
template <int N>
long double horner(const long double (&c)[N], long double q)
{
    long double p = c[N - 1];
    for (int j = N - 2; j >= 0; --j)
        p = p * q + c[j];
    return p;
}

// Debye's series A and B (above) for order ml >= 0 at w = sqrt(x^2 - ml^2),
// debye_applies(ml, w).  The coefficients |c_kj| are the rationals of u_k
// rounded to long double (written by tools/bessel_reference.py
// --coefficients; those that are dyadic are exact).
inline void debye_series(long double ml, long double w, long double *A, long double *B)
{
    static constexpr long double e1[] = {0x8000000000000000p-66L, 0xd555555555555555p-66L};
    static constexpr long double e2[] = {0x9000000000000000p-67L, 0xcd55555555555555p-65L,
                                         0xab1c71c71c71c71cp-65L};
    static constexpr long double e3[] = {0x9600000000000000p-67L, 0xe426666666666666p-64L,
                                         0xec58e38e38e38e39p-63L, 0x834dd3c0ca4587e7p-63L};
    static constexpr long double e4[] = {0xe5b0000000000000p-67L, 0x974d333333333333p-62L,
                                         0x8ca0400000000000p-60L, 0xb34fe1f9add3c0cap-60L,
                                         0x956d3c5010db20a9p-61L};
    static constexpr long double e5[] = {0xe88f000000000000p-66L, 0xebcd29d41d41d41dp-61L,
                                         0xaa23d6b60b60b60bp-58L, 0xb7a2f08e38e38e39p-57L,
                                         0xa945be52b3183affp-57L, 0xe1b25318eecaf954p-59L};
    static constexpr long double e6[] = {0x928f740000000000p-64L, 0xd3ee731b6db6db6ep-59L,
                                         0xda30c560aee487e2p-56L, 0xaee5189d6c16c16cp-54L,
                                         0x847fb1c980000000p-53L, 0xbf502870226a0d58p-54L,
                                         0xd491f40ad0e79d0dp-56L};
    static constexpr long double e7[] = {0xdd262cc000000000p-63L, 0xd82e8d09db6db6dbp-57L,
                                         0x961ce4aa41eb851fp-53L, 0xa5cd2d031f8e38e4p-51L,
                                         0xb61d92c6e625ed09p-50L, 0xd44a3334e2fcd6eap-50L,
                                         0xfbedc70737fc1921p-51L, 0xefeea52b72456d44p-53L};
    const long double s = 1.0L / w;
    const long double q = (ml * s) * (ml * s);
    const long double s2 = s * s;

    *A = 1.0L - s2 * (horner(e2, q) - s2 * (horner(e4, q) - s2 * horner(e6, q)));
    *B = s * (horner(e1, q) - s2 * (horner(e3, q) - s2 * (horner(e5, q) - s2 * horner(e7, q))));
}

// Debye's sum for order ml >= 0 at xl > ml, debye_applies(ml, sqrt(xl^2 -
// ml^2)), given the cosine ct and sine st of xl - (2 ml + 1) pi/4, with delta
// in long double.
inline long double debye_sum(long double ml, long double xl, long double ct, long double st)
{
    const long double w = std::sqrt((xl - ml) * (xl + ml));
    long double A = 0.0L;
    long double B = 0.0L;
    debye_series(ml, w, &A, &B);

    // xi = theta - delta.
    const long double delta = ml * ml / (xl + w) - ml * std::asin(ml / xl);
    long double sd = 0.0L;
    long double cd = 0.0L;
    sincosl(delta, &sd, &cd);
    const long double cxi = ct * cd + st * sd;
    const long double sxi = st * cd - ct * sd;

    const long double amplitude = std::sqrt(2.0L / (std::numbers::pi_v<long double> * w));
    return amplitude * (cxi * A + sxi * B);
}

// The cosine *ct and sine *st of theta = x - (2m+1) pi/4 for integer m >= 0:
// cos(theta) = cos x cos(phi) + sin x sin(phi) and sin(theta) = sin x cos(phi)
// - cos x sin(phi), with phi = (2m+1) pi/4 taken modulo 2 pi by m mod 4.
inline void debye_offset(int m, long double xl, long double *ct, long double *st)
{
    // sqrt(1/2), the sine and cosine of an odd multiple of pi/4 up to sign.
    constexpr long double h = 0xb504f333f9de6484p-64L;

    long double sx = 0.0L;
    long double cx = 0.0L;
    sincosl(xl, &sx, &cx);
    switch (m % 4) {
    case 0: // phi = pi/4
        *ct = h * (cx + sx);
        *st = h * (sx - cx);
        break;
    case 1: // phi = 3 pi/4
        *ct = h * (sx - cx);
        *st = -h * (sx + cx);
        break;
    case 2: // phi = 5 pi/4
        *ct = -h * (cx + sx);
        *st = h * (cx - sx);
        break;
    default: // phi = 7 pi/4
        *ct = h * (cx - sx);
        *st = h * (sx + cx);
        break;
    }
}

// J_m(x) for integer m >= 0, x > m, debye_applies(m, sqrt(x^2 - m^2)).
inline long double debye_J(int m, long double x)
{
    const long double ml = m;
    const long double xl = x;
    long double ct = 0.0L;
    long double st = 0.0L;
    debye_offset(m, xl, &ct, &st);
    return debye_sum(ml, xl, ct, st);
}

// J_nu(x) for real nu >= 0, x > nu, debye_applies(nu, sqrt(x^2 - nu^2)):
// the offset phi = (2 nu + 1) pi/4 by its own sine and cosine in long
// double, an error of about 2^-64 phi.
inline long double debye_J_real(long double nu, long double x)
{
    long double sx = 0.0L;
    long double cx = 0.0L;
    sincosl(x, &sx, &cx);
    long double sp = 0.0L;
    long double cp = 0.0L;
    sincosl((2.0L * nu + 1.0L) * (std::numbers::pi_v<long double> / 4.0L), &sp, &cp);
    return debye_sum(nu, x, cx * cp + sx * sp, sx * cp - cx * sp);
}

} // namespace mathphys

#endif
