// J_m(x) by Debye's expansion (bessel/debye.h) with the phase correction
// delta = m^2/(x + w) - m asin(m/x) carried to twice long double.
//
// Both terms of delta are of size m^2/x, up to about m near the turning
// point: in one long double each carries a few 2^-64 m^2/x, 1.7e-11 rad at
// m = 1.4e9, x = 6.2e9, which is the error of the value relative to its
// amplitude.  Here:
//   w = sqrt((x - m)(x + m)) as hi + lo: both factors are exact in long
//     double for x < 2^63 (m is an integer below 2^31 and x a double above
//     it; gsl_Jn takes this form only where x < m^2/2^12 < 2^50), their
//     product exact by Dekker's product, the root by one Newton step from
//     sqrtl;
//   m^2/(x + w): m^2 is exact, the quotient hi + lo by the exact residual;
//   alpha = asin(m/x) = atan2(m, w) as hi + lo by one Newton step from
//     atan2l on sin(alpha) = m/x (or, where m > w, on the complement
//     beta = pi/2 - alpha, sin(beta) = w/x, so that the step's argument is
//     at most pi/4 and its slope 1/cos at most sqrt(2)), with the sine to
//     about 2^-108 (common/sine_twofold.h);
//   m alpha by Dekker's product, and delta = m^2/(x + w) - m alpha as
//     hi + lo (m alpha >= m^2/x >= m^2/(x + w), so the fast sum is exact).
// sincosl reduces delta's high part exactly, and its low part (below 2^-33)
// turns the result to first order.  The offset x - (2m+1) pi/4 is reduced
// exactly as in debye_J; the amplitude and the sums A and B take w's high
// part, their error not multiplied by m.
#include "bessel/methods.h"

#include "bessel/debye.h"
#include "common/sine_twofold.h"
#include "common/twofold.h"

#include <cmath>
#include <numbers>

namespace {

using mathphys::exact_product;
using mathphys::quick_sum;
using mathphys::twofold;

// pi/2 as hi + lo (mpmath at 300 bits).
constexpr twofold half_pi = {0xc90fdaa22168c235p-63L, -0x76733ae8fe47c65ep-128L};

// a/b as hi + lo for long doubles a and b > 0, with a's own low part a_lo.
twofold quotient(long double a, long double a_lo, long double b)
{
    const long double hi = a / b;
    const twofold p = exact_product(hi, b);
    return {hi, (((a - p.hi) - p.lo) + a_lo) / b};
}

// theta = asin(s/x) for 0 < s <= r, where r^2 + s^2 = x^2 (r = r_hi + r_lo),
// as hi + lo: theta_0 = atan2l(s, r) <= pi/4, then one Newton step on
// sin(theta) = s/x with the sine as a twofold.  s carries its own low part
// s_lo.
twofold small_angle(long double s, long double s_lo, long double r, long double x)
{
    const long double t0 = std::atan2(s, r);
    const twofold target = quotient(s, s_lo, x);
    const twofold sine = mathphys::sine_twofold(t0);
    // cos(theta_0) = r/x to about 2^-63, enough for a step of about 2^-64.
    const long double step = ((target.hi - sine.hi) + (target.lo - sine.lo)) / (r / x);
    return quick_sum(t0, step);
}

} // namespace

namespace mathphys {

long double debye_J_twofold(int m, double x)
{
    const long double ml = m;
    const long double xl = x;
    long double ct = 0.0L;
    long double st = 0.0L;
    debye_offset(m, xl, &ct, &st);

    // w = sqrt((x - m)(x + m)) as hi + lo.
    const twofold w2 = exact_product(xl - ml, xl + ml);
    const long double w = std::sqrt(w2.hi);
    const twofold square = exact_product(w, w);
    const long double w_lo = (((w2.hi - square.hi) - square.lo) + w2.lo) / (2.0L * w);

    // m^2/(x + w) as hi + lo.
    const twofold xw0 = quick_sum(xl, w);
    const twofold xw = quick_sum(xw0.hi, xw0.lo + w_lo);
    const long double m2 = ml * ml; // exact: m < 2^31
    const long double q = m2 / xw.hi;
    const twofold qp = exact_product(q, xw.hi);
    const long double q_lo = (((m2 - qp.hi) - qp.lo) - q * xw.lo) / xw.hi;

    // alpha = asin(m/x) as hi + lo.
    twofold alpha{};
    if (ml <= w) {
        alpha = small_angle(ml, 0.0L, w, xl);
    } else {
        const twofold beta = small_angle(w, w_lo, ml, xl);
        const twofold h = quick_sum(half_pi.hi, -beta.hi);
        alpha = quick_sum(h.hi, h.lo + (half_pi.lo - beta.lo));
    }

    // delta = m^2/(x + w) - m alpha, as hi + lo.
    const twofold ma = exact_product(ml, alpha.hi);
    const twofold d0 = quick_sum(-ma.hi, q);
    const twofold delta = quick_sum(d0.hi, d0.lo + (q_lo - (ma.lo + ml * alpha.lo)));
    long double sd = 0.0L;
    long double cd = 0.0L;
    sincosl(delta.hi, &sd, &cd);
    const long double s_delta = sd + cd * delta.lo;
    const long double c_delta = cd - sd * delta.lo;

    // xi = theta - delta.
    const long double cxi = ct * c_delta + st * s_delta;
    const long double sxi = st * c_delta - ct * s_delta;
    long double A = 0.0L;
    long double B = 0.0L;
    debye_series(ml, w, &A, &B);
    const long double amplitude = std::sqrt(2.0L / (std::numbers::pi_v<long double> * w));
    return amplitude * (cxi * A + sxi * B);
}

} // namespace mathphys
