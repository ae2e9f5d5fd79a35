// gsl_Pn(n, x): the Legendre polynomial P_n(x).
// gsl_Pnm(n, m, x): the associated Legendre function P_n^m(x), with the
// Condon-Shortley phase (-1)^m, as GSL defines it.
//
// gsl_Pnm keeps GSL away from the arguments its int arithmetic cannot take:
//   - Outside the domain (m < 0, n < m, |x| > 1) the result is NaN, GSL's
//     domain-error value, without the call: GSL forms n - m and n + m in int
//     before its own test, which overflows for orders of opposite sign or
//     both near INT_MAX.
//   - For n > m, GSL first estimates the size of P_n^m and reports an overflow
//     (value +inf) when it is beyond the double range, and otherwise runs the
//     upward recurrence in ell, whose coefficient 2 ell - 1 it forms in int.
//     Up to n = 2^30 that fits, and the call goes to GSL as it is.  Beyond
//     2^30 it would overflow (GSL's values there are wrong, and take 14 s
//     to come), so there the order 0 is P_n itself, which GSL evaluates
//     without the recurrence; for other orders the same overflow estimate is
//     made here in double, where n + m cannot overflow: it gives GSL's
//     overflow value +inf where it applies, and NaN where GSL's recurrence
//     cannot give a value.
//   - For n = m GSL's estimate is 0 * log 0 = NaN, so it never bails out and
//     builds P_m^m by a loop of m steps, which never ends at m = INT_MAX.
//     Beyond loop_degree_limit the closed form
//         P_m^m(x) = (-1)^m (2m - 1)!! (1 - x^2)^(m/2)
//     is evaluated through logarithms instead:
//         ln (2m - 1)!! = m ln 2 + ln Gamma(m + 1/2) - ln Gamma(1/2),
//         ln (1 - x^2)  = log1p(-x) + log1p(x),
//     which overflows to (-1)^m inf for |x| < 1 and is (-1)^m 0 at |x| = 1,
//     the signs of GSL's product.
// A NaN point gives NaN for both functions.
#include <cmath>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_gamma.h>
#include <gsl/gsl_sf_legendre.h>

#include "gsl_call.h"
#include "plugin.h"

namespace {

// The largest degree for which GSL's recurrence coefficient 2 ell - 1 fits an
// int.
constexpr int recurrence_degree_limit = 1 << 30;

// P_m^m(x) for 0 <= m, |x| <= 1, in closed form.
double legendre_Pmm(int m, double x)
{
    const double sign = (m % 2 != 0) ? -1.0 : 1.0;
    if (std::fabs(x) == 1.0)
        return sign * 0.0;
    gsl_sf_result lnpoch;
    const double dm = m;
    if (gsl_sf_lnpoch_e(0.5, dm, &lnpoch) != GSL_SUCCESS) // ln of Gamma(m + 1/2) / Gamma(1/2)
        return mathphys::not_a_number;
    const double ln_double_factorial = dm * M_LN2 + lnpoch.val;
    const double ln_circle = std::log1p(-x) + std::log1p(x);
    return sign * std::exp(ln_double_factorial + 0.5 * dm * ln_circle);
}

// GSL's estimate of ln |P_n^m| for n > m >= 0, below which it reports an
// overflow, evaluated in double.
bool legendre_overflows(int n, int m)
{
    const double l = n;
    const double dif = l - m;
    const double sum = l + m;
    const double exp_check = 0.5 * std::log(2.0 * l + 1.0) + 0.5 * dif * (std::log(dif) - 1.0) -
                             0.5 * sum * (std::log(sum) - 1.0);
    return exp_check < GSL_LOG_DBL_MIN + 10.0;
}

} // namespace

MATHPHYS_EXPORT value gsl_Pn(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Pn>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const double x = RVAL(arg[1]);
    if (std::isnan(x))
        return mathphys::result(mathphys::not_a_number);

    gsl_sf_result P;
    const int status = gsl_sf_legendre_Pl_e(n, x, &P);
    return mathphys::result(mathphys::gsl_value(status, P));
}

MATHPHYS_EXPORT value gsl_Pnm(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Pnm>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = IVAL(arg[0]);
    const int m = IVAL(arg[1]);
    const double x = RVAL(arg[2]);
    if (std::isnan(x) || m < 0 || n < m || x < -1.0 || x > 1.0)
        return mathphys::result(mathphys::not_a_number);
    if (n == m && m > mathphys::loop_degree_limit)
        return mathphys::result(legendre_Pmm(m, x));
    gsl_sf_result P;
    if (n != m && n > recurrence_degree_limit) {
        if (m != 0)
            return mathphys::result(legendre_overflows(n, m) ? INFINITY : mathphys::not_a_number);
        // P_n^0 = P_n, which GSL evaluates without the recurrence.
        return mathphys::result(mathphys::gsl_value(gsl_sf_legendre_Pl_e(n, x, &P), P));
    }
    const int status = gsl_sf_legendre_Plm_e(n, m, x, &P);
    return mathphys::result(mathphys::gsl_value(status, P));
}
