// gsl_Lna(n, a, x): the generalised Laguerre polynomial L_n^a(x).
//
// At x = 0 GSL multiplies out L_n^a(0) = prod_{k=1..n} (a + k) / k in a loop
// `for k <= n`, whose counter cannot pass n = INT_MAX.  Beyond
// loop_degree_limit that value, the binomial coefficient (n + a choose n), is
// taken from its closed form in logarithms of gamma functions:
//   a >= n           : ln (a + 1)_n - ln n!                (rising factorial)
//   -n - 1 < a < n   : ln (n + 1)_a - ln Gamma(a + 1), with the sign of
//                      Gamma(a + 1)
//   a <= -n - 1      : with b = -a - 1 >= n every factor is negative and the
//                      value is (-1)^n (b choose n) = (-1)^n (b - n + 1)_n / n!
//   a = -j, 1 <= j <= n (an integer): a factor is zero; the product's sign
//                      is that of the j - 1 negative factors before it
//   a = +inf or -inf : +inf, or (-1)^n inf
// Each form keeps the large logarithms from cancelling where the result is
// finite.  A NaN parameter or point gives NaN without the call.
#include <cmath>

#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_sf_laguerre.h>

#include "gsl_call.h"
#include "plugin.h"

namespace {

bool odd(double integer) { return std::fmod(integer, 2.0) != 0.0; }

// ln |(s)_t| and its sign, or false when GSL cannot form it.
bool ln_rising(double s, double t, double &ln, double &sign)
{
    gsl_sf_result r;
    if (gsl_sf_lnpoch_sgn_e(s, t, &r, &sign) != GSL_SUCCESS)
        return false;
    ln = r.val;
    return true;
}

bool ln_gamma(double s, double &ln, double &sign)
{
    gsl_sf_result r;
    if (gsl_sf_lngamma_sgn_e(s, &r, &sign) != GSL_SUCCESS)
        return false;
    ln = r.val;
    return true;
}

// L_n^a(0) = (n + a choose n) for n > loop_degree_limit.
double laguerre_at_zero(int n, double a)
{
    const double dn = n;
    const double parity = odd(dn) ? -1.0 : 1.0;
    if (std::isinf(a))
        return a > 0.0 ? INFINITY : parity * INFINITY;

    double ln = 0.0, sign = 1.0, ln_den = 0.0, sign_den = 1.0;
    if (a >= dn) {
        if (!ln_rising(a + 1.0, dn, ln, sign) || !ln_gamma(dn + 1.0, ln_den, sign_den))
            return mathphys::not_a_number;
    } else if (a <= -dn - 1.0) {
        const double b = -a - 1.0;
        if (!ln_rising(b - dn + 1.0, dn, ln, sign) || !ln_gamma(dn + 1.0, ln_den, sign_den))
            return mathphys::not_a_number;
        sign *= parity;
    } else if (a < 0.0 && a == std::floor(a)) {
        // -n - 1 < a <= -1: the factor k = -a is zero.
        const double j = -a;
        return (odd(j - 1.0) ? -1.0 : 1.0) * 0.0;
    } else {
        if (!ln_rising(dn + 1.0, a, ln, sign) || !ln_gamma(a + 1.0, ln_den, sign_den))
            return mathphys::not_a_number;
    }
    return sign * sign_den * std::exp(ln - ln_den);
}

} // namespace

MATHPHYS_EXPORT value gsl_Lna(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Lna>(nargs, arg))
        return mathphys::rejected();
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
