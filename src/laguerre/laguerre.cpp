// gsl_Lna(n, a, x): the generalised Laguerre polynomial L_n^a(x), forwarded to
// GSL's gsl_sf_laguerre_n, with methods of our own where GSL is wrong or slow.
//
// Regions, in the order tried (N = n + (a + 1)/2; "error" is relative to the
// local magnitude, measured as docs/accuracy.md says; "cost" from make bench):
//
//  row test                                  method (file)                error    cost
//   1  0 <= n <= 2^16, +0 <= a <= 2^20,      GSL, then row 12             GSL's    31 ns
//      -inf < x < 4n - 3                                                           at n = 10
//   2  a or x NaN                            NaN                          -        -
//   3  n >= 1, a or x infinite               limit of (a - x)^n / n!      exact    -
//                                            (recurrence.cpp)
//   4  x = 0, n > 2^16                       (n + a choose n) in closed   2e-16    0.17 us
//                                            form (near_zero.cpp)
//   5  n >= 2, x != 0, and a > -1,           outside the oscillation:     4e-16;   0.02-12 us
//      x >= 4n + 2a - 3, or n > 2^16         (-1)^n inf beyond the        signs
//      outside rows 6 to 8                   turning point, dominant
//                                            terms, the band x ~ a of a
//                                            huge a, the series about 0
//                                            (outer.cpp)
//   6  n > 2^16, a > -1, 0 < n x <= (a+1)/4  L_n^a(0) times the series    2e-16    0.2 us
//                                            about 0 (near_zero.cpp)
//   7  n > 2^24, a > -1, 0 < x < 1           Bessel form (bessel_form,    1.5e-14  0.9-1.3 us
//                                            J from bessel_j.cpp)
//   8  n > 2^16, a > -1, 0 < x <= 4N         Tricomi's series, beyond it  2.2e-16; 0.5-5 us
//                                            the sign of the Bessel or    signs
//                                            Airy forms (oscillation.cpp,
//                                            tricomi.cpp)
//   9  n >= 2, a > 2^20, x < 0 or n < 5;     the recurrence in the degree 3e-15    7 ns a
//      -1 < a < 0, x > 0, n >= 5;            with its own exponent                 step
//      n > 10^7, a > -1, 0 < x < 2a + 2 + 4n (recurrence.cpp)
//  10  a = -1, x > 0, n >= 2                 -(x/n) L_(n-1)^1(x) by the   2e-15    7 ns a
//                                            recurrence (minus_one.cpp)           step
//  11  every other call                      GSL, then row 12             GSL's    -
//  12  GSL's domain error                    NaN                          -        -
//      GSL's overflow, inf or NaN            x = 0: GSL's product with    exact    n steps
//                                            its exponent apart; a <= -1:
//                                            the series about 0 where it
//                                            does not cancel (outer.cpp);
//                                            else the recurrence
//
// Row 1 is a test of the degree, the parameter and the point that keeps every
// other row out of the way of a typical call: none of rows 2 to 10 can answer
// there (n <= 2^16 keeps rows 4 and 6 to 8 away, x < 4n - 3 with a >= 0 row
// 5's rule beyond the turning point; a >= 0 and a <= 2^20 keep rows 9 and 10
// away), so that it is row 11 itself.  The calls it leaves out at its edges,
// n < 0 and a = -0, reach row 11 through the others as well.  Why GSL fails
// in each other region is said in the method's file.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gsl/gsl_sf_laguerre.h>

#include "gsl/call.h"
#include "methods.h"
#include "plugin.h"

namespace {

// Parameters above which GSL's scaled hypergeometric sum loses more than
// 1e-9 of the value to the difference of its ln Gamma values.
constexpr double large_parameter = 0x1p20;

// Row 1, in integer comparisons where they serve.  As unsigned, a negative
// degree lies above the bound.  The bits of a double, as an unsigned
// integer, grow with its value from +0 to +inf; every negative double and
// every NaN lies above those of 2^20.  With a >= 0, x < 4n - 3 (formed in
// int, exact at these degrees) keeps x - 2a below 4n - 3 too.
bool typical(int n, double a, double x)
{
    return static_cast<unsigned>(n) <= mathphys::loop_degree_limit &&
           std::bit_cast<std::uint64_t>(a) <= std::bit_cast<std::uint64_t>(large_parameter) &&
           x < static_cast<double>(4 * n - 3) && x > -std::numeric_limits<double>::infinity();
}

// Row 9: GSL's scaled hypergeometric sum with a large parameter, its
// term-by-term sum with -1 < a < 0, and its large-degree form (the tests in
// GSL's order and arithmetic).
bool gsl_form_unsound(int n, double a, double x)
{
    if (n >= 2 && a > large_parameter && (x < 0.0 || (x > 0.0 && n < 5)))
        return true;
    if (!(x > 0.0 && a > -1.0))
        return false;
    if (a < 0.0 && n >= 5)
        return true;
    return n > 1.0e+07 && x < 2.0 * (a + 1.0) + 4.0 * n;
}

// Row 12, for GSL's status and value.
double gsl_failed(int n, double a, double x, int status)
{
    if (status == GSL_EDOM)
        return mathphys::not_a_number;
    if (x == 0.0)
        return mathphys::laguerre_product_at_zero(n, a);
    double series = 0.0;
    if (a <= -1.0 && mathphys::laguerre_series_about_zero(n, a, x, &series))
        return series;
    return mathphys::laguerre_recurrence(n, a, x);
}

// Rows 11 and 12, for the numbers n, a, x of the records at arg.  Row 12
// reads them again from the records: nothing then lives across GSL's call.
inline double gsl_or_mended(const value *arg, int n, double a, double x)
{
    gsl_sf_result L;
    const int status = gsl_sf_laguerre_n_e(n, a, x, &L);
    if (status == GSL_SUCCESS && mathphys::finite(L.val)) [[likely]]
        return L.val;
    return gsl_failed(mathphys::int_arg(arg[0]), mathphys::real_arg(arg[1]),
                      mathphys::real_arg(arg[2]), status);
}

// Rows 2 to 12, out of line: the typical call keeps none of their registers.
[[gnu::noinline]] double rare(const value *arg, int n, double a, double x)
{
    if (std::isnan(a) || std::isnan(x))
        return mathphys::not_a_number;
    if (n >= 1 && (std::isinf(a) || std::isinf(x)))
        return mathphys::laguerre_at_infinity(n, a, x);
    if (x == 0.0 && n > mathphys::loop_degree_limit)
        return mathphys::laguerre_at_zero(n, a);
    double outer = 0.0;
    if (mathphys::laguerre_outer(n, a, x, &outer))
        return outer;
    if (x > 0.0 && a > -1.0 && n > mathphys::loop_degree_limit &&
        static_cast<double>(n) * x <= 0.25 * (a + 1.0))
        return mathphys::laguerre_near_zero(n, a, x);
    if (mathphys::laguerre_bessel_applies(n, a, x))
        return mathphys::laguerre_bessel(n, a, x);
    if (mathphys::laguerre_oscillation_applies(n, a, x))
        return mathphys::laguerre_oscillation(n, a, x);
    if (gsl_form_unsound(n, a, x))
        return mathphys::laguerre_recurrence(n, a, x);
    if (a == -1.0 && x > 0.0 && n >= 2)
        return mathphys::laguerre_minus_one(n, x);
    return gsl_or_mended(arg, n, a, x);
}

} // namespace

MATHPHYS_EXPORT value gsl_Lna(int nargs, const value *arg, void *)
{
    if (!mathphys::arguments_ok<mathphys::arity::gsl_Lna>(nargs, arg))
        return mathphys::rejected();
    const mathphys::boundary guard;
    const int n = mathphys::int_arg(arg[0]);
    const double a = mathphys::real_arg(arg[1]);
    const double x = mathphys::real_arg(arg[2]);
    if (typical(n, a, x)) [[likely]]
        return mathphys::result(gsl_or_mended(arg, n, a, x));
    return mathphys::result(rare(arg, n, a, x));
}
