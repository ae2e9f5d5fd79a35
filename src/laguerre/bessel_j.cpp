// J_(a+k)(w) for the Bessel form and Tricomi's series of gsl_Lna, at orders
// a + k up to a few hundred and w up to about 1000: Miller's backward
// recurrence normalised by Neumann's sum rule, in long double throughout.
//
// GSL's gsl_sf_bessel_Jnu does not hold at every order.  Where
// w^2 < 10 (nu + 1) it sums the power series with the factor
// (w/2)^nu / Gamma(nu + 1), whose Gamma(nu + 1 + f) / Gamma(nu + 1), f the
// distance of nu to the nearest integer, comes for nu > 14 and small f from a
// truncated Stirling difference: J_19.031990550801048(9.3) is 3.3e-9 off,
// J_15.97114592278945(10.8) 5.8e-9, J_19.001(9.3) 1.0e-10, while J_16(10.8)
// and J_19.5(9.3) are exact.  At orders below 2 it holds near integers too,
// but its error grows with w, to 7.5e-14 of the modulus sqrt(J^2 + Y^2) near
// w = 1000 (against mpmath at 3000 random orders within 10^-12 to 10^-0.5
// of 0, 1 and 2).
//
// Method.  With nu0 = a - floor(a) in [0, 1), the recurrence
//     p_(nu-1) = (2 nu / w) p_nu - p_(nu+1)
// is run from p = 0, 1 at an order above both w and a + top (by
// 20 + 10 w^(1/3), where J has fallen below 1e-10 of its size at the orders
// kept, so that the start's error, of the size of the square of that ratio,
// is gone) down to nu0 (and one further, to a itself, for a < 0).  Downwards
// it is stable where nu > w (J is there the minimal solution) and neutral
// below, so that the p are proportional to J to a few units of the long double
// rounding.  The factor comes from Neumann's expansion of a power in
// Bessel functions, divided by Gamma(nu0 + 1):
//     (w/2)^nu0 / Gamma(nu0 + 1) = J_nu0(w)
//         + sum_(k>=1) (nu0 + 2k) (nu0 + 1)_(k-1) / k! J_(nu0+2k)(w),
// whose weights grow no faster than k and whose terms have fallen below the
// rounding at the start; at w = 1000 the sum of their sizes is at most some
// 30 times the sum itself.  Measured against mpmath at 80 digits over orders
// near and away from integers (tools/laguerre_bessel_j.py).
#include <algorithm>
#include <cmath>

#include "methods.h"

namespace {

// The sizes beyond which the p are scaled down, and by how much.
constexpr long double rescale_above = 0x1p8000L;
constexpr long double rescale_by = 0x1p-8000L;

} // namespace

namespace mathphys {

bool laguerre_bessel_orders(double a, long double w, int top, long double *J)
{
    const long double la = a;
    const long double floor_a = std::floor(la);
    const long double nu0 = la - floor_a;
    const int d = static_cast<int>(floor_a); // a = nu0 + d, d >= -1
    const long double high = std::fmax(la + static_cast<long double>(top), w) + 20.0L +
                             10.0L * std::cbrt(w);
    const int start = static_cast<int>(high - nu0) + 1; // the order nu0 + start

    // e_k = (nu0 + 1)_(k-1) / k!, from e_1 = 1 up to the highest even order.
    const int k_top = start / 2;
    long double e = 1.0L;
    for (int k = 1; k < k_top; ++k)
        e *= (nu0 + static_cast<long double>(k)) / static_cast<long double>(k + 1);

    long double above = 0.0L; // p at the order nu0 + j + 1
    long double p = 1.0L;     // p at the order nu0 + j
    long double sum = 0.0L;   // the sum rule's terms from nu0 + j up
    for (int j = start; j >= 0; --j) {
        if (j - d >= 0 && j - d <= top)
            J[j - d] = p;
        if (j % 2 == 0) {
            const int k = j / 2;
            if (k == 0) {
                sum += p;
            } else {
                sum += (nu0 + static_cast<long double>(j)) * e * p;
                if (k > 1)
                    e *= static_cast<long double>(k) / (nu0 + static_cast<long double>(k - 1));
            }
        }
        if (j == 0)
            break;
        const long double below = (2.0L * (nu0 + static_cast<long double>(j)) / w) * p - above;
        above = p;
        p = below;
        if (std::fabs(p) > rescale_above) {
            p *= rescale_by;
            above *= rescale_by;
            sum *= rescale_by;
            for (int k = std::max(j - d, 0); k <= top; ++k)
                J[k] *= rescale_by;
        }
    }
    if (d < 0) // the order a = nu0 - 1 itself
        J[0] = (2.0L * nu0 / w) * p - above;
    const long double lhs = std::pow(w / 2.0L, nu0) / std::tgamma(nu0 + 1.0L);
    const long double scale = lhs / sum;
    if (!std::isfinite(scale) || scale == 0.0L)
        return false;
    for (int k = 0; k <= top; ++k)
        J[k] *= scale;
    return true;
}

} // namespace mathphys
