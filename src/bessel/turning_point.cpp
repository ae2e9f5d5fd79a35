// J_m(x) about the turning point x = m for orders m >= 46341: Olver's
// uniform expansion in Airy functions.
//
// Method (DLMF 10.20.4, z = x/m, sigma = 1 - z^2):
//   J_m(m z) = phi (Ai(y) m^(-1/3) (1 + A_1(zeta)/m^2) + Ai'(y) m^(-5/3) B_0(zeta))
//              + O(m^-4 relative),
//   y = m^(2/3) zeta,  zeta = 2^(-2/3) sigma G,  phi = (4 zeta/sigma)^(1/4)
//     = 2^(1/3) G^(1/4),  G = H^(2/3),  H = sum_k 3 sigma^k/(2k + 3),
// where (2/3) zeta^(3/2) = atanh(v) - v, v = sqrt(sigma), for z < 1 and
// (2/3) (-zeta)^(3/2) = u - atan(u), u = sqrt(-sigma), for z > 1 are both
// (1/3) sigma^(3/2) H: one series holds on both sides of z = 1 and has no
// cancellation there, where the closed forms lose everything.  A_1 and B_0
// are power series in sigma with rational coefficients (written by
// tools/bessel_reference.py --turning-point-coefficients, from the closed
// forms of DLMF 10.20.10-11 with their poles in sigma cancelled).  Held to:
// |sigma| <= 0.2 (m^2 - x^2 <= 200 m^(4/3) below, Debye's edge
// w^3 < 2^12 m^2 above), where the omitted terms are below 4e-18 of the
// value at m = 46341 (B_1's, measured in tools/bessel_reference.py's
// closed forms; A_2/m^4 about 1e-22), H's 32 terms reach 2^-74, B_0's 12 terms
// 1e-8 of B_0 (B_0's term is at most 2e-7 of the value) and A_1's 6 terms
// 1e-5 of A_1 (A_1/m^2 at most 2.1e-12).
//
// y is formed from the arguments exactly as far as long double goes:
// x^2 - m^2 = (x - m)(x + m) with both factors exact, so y carries a few
// 2^-64 of itself, where GSL's Jnu forms z = x/m in double and loses
// 2^-53 / |1 - z| of zeta (2.5e-10 of the amplitude at m = 1.09e9).
//
// Ai and Ai': for |y| < 12 GSL's Airy functions at y rounded to double
// (within 7e-15 of their envelope there, measured against mpmath), moved to
// y by one Taylor step, Ai(y) = Ai(y_d) + (y - y_d) Ai'(y_d) (the next term
// is about 2^-106 y^3 of Ai); for |y| >= 12 their asymptotic expansions (DLMF 9.7.5-6, 9.7.9-10) in
// xi = (2/3) |y|^(3/2) >= 27.7, in long double, summed until a term is
// below 2^-64 (the least term is about e^(-2 xi) < 1e-23).  The phase
// xi - pi/4, up to 1500 here, is then exact to a few 2^-64 of itself,
// where GSL's Airy forms it in double (3e-13 at y = -161).
#include "bessel/debye.h"
#include "bessel/methods.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include <gsl/gsl_sf_airy.h>

namespace {

// The band: m^2 - x^2 <= 200 m^(4/3) below the turning point.
constexpr long double band_below = 200.0L;

// Below this |y|, GSL's Airy functions; from it, their asymptotic forms.
constexpr long double airy_asymptotic_from = 12.0L;

// 2^(1/3) and 2^(-2/3) rounded to long double.
constexpr long double cbrt2 = 0xa14517cc6b945711p-63L;
constexpr long double cbrt2_inv_sq = 0xa14517cc6b945711p-64L;

// 1/sqrt(pi) rounded to long double.
constexpr long double inv_sqrt_pi = std::numbers::inv_sqrtpi_v<long double>;

// Terms of H = sum_k 3 sigma^k / (2k + 3) and their count: |sigma|^32 <= 2^-74.
constexpr int h_terms = 32;

// A_1(zeta) in powers of sigma, and B_0(zeta) (2^(1/3) included).
constexpr long double a1_coefficient[] = {
    -0x91a2b3c4d5e6f809p-71L, -0xf1b79a14292c3b42p-74L, -0xb99353341547a901p-77L,
    0xadfcdfe244ab2aa8p-76L,  0x81565b0669ba330dp-75L,  0x8b7552db62fe873fp-75L,
};
constexpr long double b0_coefficient[] = {
    0x93725ee6c8c223b8p-69L, 0xb77d42e64f2a7c18p-71L, 0xbd1280dfd3ff3a0dp-72L,
    0xec0e64b922b772e4p-73L, 0xa3843299e188e59ep-73L, 0xf1ed5a5f487f2a24p-74L,
    0xbb489d2fb44a16f8p-74L, 0x95e3feb3c4d36f0ep-74L, 0xf61df69a6a5a7551p-75L,
    0xce2ad1581e514593p-75L, 0xaf8aa170093e8dd7p-75L, 0x977e803922af74f6p-75L,
};

// u_k and v_k of the Airy functions' asymptotic expansions (DLMF 9.7.2).
constexpr long double airy_u[] = {
    0x8000000000000000p-63L, 0x8e38e38e38e38e39p-67L, 0x981948b0fcd6e9e0p-68L,
    0x9b9e9c26dcc42f4ap-68L, 0xec218eb769a620a5p-68L, 0xedc55898afb747fcp-67L,
    0x954b77c6fb5e3133p-65L, 0xe0aec852d3300a8cp-64L, 0xc515c2298a5bce96p-62L,
    0xc577159939bc93a0p-60L, 0xde7dbb726c2a4101p-58L, 0x8b3b87c454e69032p-55L,
    0xbfa56bfcaf3b48b2p-53L, 0x8fdcd38ee0f14134p-50L, 0xe9f483790daef0f5p-48L,
    0xccd89c00f46ce0e7p-45L, 0xc02785abe5480586p-42L, 0xc040a3ef90aa9824p-39L,
    0xcc5c6a4f6b3c0e05p-36L, 0xe5ffde7a5d6fbabap-33L, 0x889cb3333c7f87bep-29L,
    0xaad254d0a3548b7ep-26L, 0xe04550865d3928ffp-23L, 0x9a3a7cf36f3d3144p-19L,
    0xddc25b6722e40ab5p-16L, 0xa65b9faddbe850bep-12L, 0x81feb0bbb609380dp-8L,
    0xd348922daabf6968p-5L,  0xb24d9db5baa47847p-1L,  0x9c0abedecd7672fap3L,
    0x8d6f847c3e4deacfp7L,   0x849d9df72987b997p11L,  0x807d4bd5cfececf3p15L,
    0x80819f5a853d3143p19L,  0x8489df6b49f4a95ap23L,  0x8cd6b285881444d8p27L,
};
constexpr long double airy_v[] = {
    0x8000000000000000p-63L,  -0xc71c71c71c71c71cp-67L, -0xb3c0ca4587e6b74fp-68L,
    -0xaded81589c62cb71p-68L, -0x8055053728b8e538p-67L, -0xfe2b3b656c62d15dp-67L,
    -0x9dd36ffe3cee8bc8p-65L, -0xeba493a80932627ap-64L, -0xcd78ba15855a4450p-62L,
    -0xcceaac2640bedcd2p-60L, -0xe60880b762d0914fp-58L, -0x8f84411d148f226ap-55L,
    -0xc50b6f07687309d8p-53L, -0x93996b56bee392b0p-50L, -0xef97b4e7ec15db01p-48L,
    -0xd1730cd013ce3f20p-45L, -0xc4332215ea1bba30p-42L, -0xc40f3a3124019db0p-39L,
    -0xd02e4acd50875873p-36L, -0xea11fd99fb68a51cp-33L, -0x8ae879fa036e4ff1p-29L,
    -0xad8e0440852cf007p-26L, -0xe3b1da8c52ebdd68p-23L, -0x9c7adff161e9ff88p-19L,
    -0xe0dc5919cf3d294ap-16L, -0xa897450b40caca18p-12L, -0x83ac17c31686dc49p-8L,
    -0xd5e87a8da3541343p-5L,  -0xb4704527cf45dd5cp-1L,  -0x9dd88ec3c8706b6dp3L,
    -0x8f04121f3d920174p7L,   -0x860ca3d3169b2e74p11L,  -0x81d5ba88f8f8c9e7p15L,
    -0x81cf9bc5ff71cb1ap19L,  -0x85d8283daf922f6fp23L,  -0x8e2fb7e7932e2f75p27L,
};

// Ai(y) and Ai'(y) for |y| >= 12 by their asymptotic expansions.
void airy_asymptotic(long double y, long double *ai, long double *dai)
{
    constexpr long double negligible = 0x1p-64L;
    const long double t = std::fabs(y);
    const long double r = std::sqrt(t);
    const long double xi = (2.0L / 3.0L) * t * r;
    const long double q = std::sqrt(r); // |y|^(1/4)
    const long double inv_xi = 1.0L / xi;
    if (y > 0.0L) {
        // Ai(y) = e^-xi / (2 sqrt(pi) y^(1/4)) sum_k (-1)^k u_k xi^-k and
        // Ai'(y) = -y^(1/4) e^-xi / (2 sqrt(pi)) sum_k (-1)^k v_k xi^-k.
        long double su = 0.0L;
        long double sv = 0.0L;
        long double p = 1.0L;
        for (int k = 0; k < std::ssize(airy_u); ++k) {
            const long double tu = p * airy_u[k];
            su += tu;
            sv += p * airy_v[k];
            if (std::fabs(tu) < negligible)
                break;
            p *= -inv_xi;
        }
        const long double e = std::exp(-xi) * (0.5L * inv_sqrt_pi);
        *ai = e * su / q;
        *dai = -e * q * sv;
        return;
    }
    // Ai(-t) = (cos(xi - pi/4) P_u + sin(xi - pi/4) Q_u) / (sqrt(pi) t^(1/4)),
    // Ai'(-t) = t^(1/4) (sin(xi - pi/4) P_v - cos(xi - pi/4) Q_v) / sqrt(pi),
    // P = sum_k (-1)^k c_2k xi^-2k, Q = sum_k (-1)^k c_(2k+1) xi^-(2k+1).
    long double pu = 0.0L;
    long double qu = 0.0L;
    long double pv = 0.0L;
    long double qv = 0.0L;
    long double p = 1.0L;
    for (int k = 0; k + 1 < std::ssize(airy_u); k += 2) {
        const long double tu = p * airy_u[k];
        pu += tu;
        pv += p * airy_v[k];
        p *= inv_xi;
        qu += p * airy_u[k + 1];
        qv += p * airy_v[k + 1];
        if (std::fabs(tu) < negligible)
            break;
        p *= -inv_xi;
    }
    constexpr long double h = std::numbers::sqrt2_v<long double> / 2.0L;
    long double s = 0.0L;
    long double c = 0.0L;
    sincosl(xi, &s, &c);
    const long double cp = h * (c + s); // cos(xi - pi/4)
    const long double sp = h * (s - c); // sin(xi - pi/4)
    *ai = inv_sqrt_pi * (cp * pu + sp * qu) / q;
    *dai = inv_sqrt_pi * q * (sp * pv - cp * qv);
}

// Ai(y) and Ai'(y) for |y| < 12: GSL's at y rounded to double, Ai moved to
// y by one Taylor step (Ai' enters only through B_0's term, at most 2e-7 of
// the value, so that y's rounding does not matter there).
void airy_near(long double y, long double *ai, long double *dai)
{
    const auto yd = static_cast<double>(y);
    gsl_sf_result a;
    gsl_sf_result d;
    gsl_sf_airy_Ai_e(yd, GSL_PREC_DOUBLE, &a);
    gsl_sf_airy_Ai_deriv_e(yd, GSL_PREC_DOUBLE, &d);
    *ai = a.val + (y - yd) * d.val;
    *dai = d.val;
}

} // namespace

namespace mathphys {

bool bessel_turning_point(int m, double x, long double *value)
{
    const long double ml = m;
    const long double xl = x;
    const long double c = std::cbrt(ml);                    // m^(1/3)
    const long double e = (xl - ml) * (xl + ml) / (ml * c); // -m^(2/3) sigma
    if (e < -band_below)
        return false;
    const long double sigma = -e / (c * c);
    long double H = 0.0L;
    for (int k = h_terms - 1; k >= 0; --k)
        H = H * sigma + 3.0L / static_cast<long double>(2 * k + 3);
    const long double G = std::cbrt(H * H);
    const long double y = -cbrt2_inv_sq * e * G;
    long double ai = 0.0L;
    long double dai = 0.0L;
    if (std::fabs(y) < airy_asymptotic_from)
        airy_near(y, &ai, &dai);
    else
        airy_asymptotic(y, &ai, &dai);
    const long double phi = cbrt2 * std::sqrt(std::sqrt(G));
    const long double c2 = c * c;
    const long double a1 = horner(a1_coefficient, sigma) / (ml * ml);
    const long double b0 = horner(b0_coefficient, sigma) / (c2 * c2);
    *value = phi / c * (ai * (1.0L + a1) + dai * b0);
    return true;
}

} // namespace mathphys
