// gsl_Lna(n, a, x): the generalised Laguerre polynomial L_n^a(x).
//
// At x = 0 GSL multiplies out L_n^a(0) = prod_{k=1..n} (a + k) / k in a loop
// `for k <= n`, whose counter cannot pass n = INT_MAX.  Beyond
// loop_degree_limit that value, the binomial coefficient (n + a choose n), is
// taken from its closed form:
//   a >= n           : at least (2n choose n) > 4^n / (2 sqrt n): +inf
//   -n - 1 < a < n   : (n + 1)_a / Gamma(a + 1), with the sign of Gamma(a + 1)
//   a <= -n - 1      : with c = -a - 1 - n >= 0 every factor is negative and
//                      the value is (-1)^n (n + c choose n)
//                      = (-1)^n (n + 1)_c / Gamma(c + 1)
//   a = -j, 1 <= j <= n (an integer): a factor is zero; the product's sign
//                      is that of the j - 1 negative factors before it
//   a = +inf or -inf : +inf, or (-1)^n inf
// The rising factorial (z)_t = Gamma(z + t) / Gamma(z) at z = n + 1 is taken
// from Stirling's formula as a difference, so that the two large logarithms
// never cancel:
//   ln (z)_t = t (ln z - 1) + (z + t - 1/2) ln(1 + t/z) + mu(z + t) - mu(z),
// mu(w) = ln Gamma(w) - (w - 1/2) ln w + w - ln(2 pi)/2 the remainder of
// Stirling's series.  (GSL's own gsl_sf_lnpoch subtracts ln Gamma values of
// size 4e10 there and keeps only five digits.)  Far outside GSL's domain, for
// a near -n, ln Gamma(a + 1) itself is of that size and the result keeps
// about five digits; GSL's product there overflows on the way.
// A NaN parameter or point gives NaN without the call.
#include <cmath>

#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_sf_laguerre.h>

#include "gsl_call.h"
#include "plugin.h"

namespace {

bool odd(double integer) { return std::fmod(integer, 2.0) != 0.0; }

// Stirling's remainder mu(w) for w > 0.
double stirling_remainder(double w)
{
    if (w >= 100.0) {
        const double r = 1.0 / w, r2 = r * r;
        return r * (1.0 / 12.0 - r2 * (1.0 / 360.0 - r2 * (1.0 / 1260.0 - r2 * (1.0 / 1680.0))));
    }
    gsl_sf_result lg;
    gsl_sf_lngamma_e(w, &lg);
    return lg.val - (w - 0.5) * std::log(w) + w - 0.5 * std::log(2.0 * M_PI);
}

// ln (z)_t for z > loop_degree_limit and z + t > 0.
double ln_rising(double z, double t)
{
    const double ratio = t / z;
    const double ln_ratio = ratio > -0.5 ? std::log1p(ratio) : std::log((z + t) / z);
    return t * (std::log(z) - 1.0) + (z + t - 0.5) * ln_ratio +
           (stirling_remainder(z + t) - stirling_remainder(z));
}

// (n + c choose n) = (n + 1)_c / Gamma(c + 1) for c > -n - 1, c not a
// negative integer.
double binomial(double dn, double c)
{
    gsl_sf_result lg;
    double sign = 1.0;
    if (gsl_sf_lngamma_sgn_e(c + 1.0, &lg, &sign) != GSL_SUCCESS)
        return mathphys::not_a_number;
    return sign * std::exp(ln_rising(dn + 1.0, c) - lg.val);
}

// L_n^a(0) = (n + a choose n) for n > loop_degree_limit.
double laguerre_at_zero(int n, double a)
{
    const double dn = n;
    const double parity = odd(dn) ? -1.0 : 1.0;
    if (std::isinf(a))
        return a > 0.0 ? INFINITY : parity * INFINITY;
    if (a >= dn)
        return INFINITY;
    if (a <= -dn - 1.0)
        return parity * binomial(dn, -a - 1.0 - dn);
    if (a < 0.0 && a == std::floor(a)) // -n - 1 < a <= -1: the factor k = -a is zero
        return (odd(-a - 1.0) ? -1.0 : 1.0) * 0.0;
    return binomial(dn, a);
}

} // namespace

MATHPHYS_EXPORT value gsl_Lna(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Lna>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const double a = RVAL(arg[1]);
    const double x = RVAL(arg[2]);
    if (std::isnan(a) || std::isnan(x))
        return mathphys::result(mathphys::not_a_number);
    if (x == 0.0 && n > mathphys::loop_degree_limit)
        return mathphys::result(laguerre_at_zero(n, a));

    gsl_sf_result L;
    const int status = gsl_sf_laguerre_n_e(n, a, x, &L);
    return mathphys::result(mathphys::gsl_value(status, L));
}
