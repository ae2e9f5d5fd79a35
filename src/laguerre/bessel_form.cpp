// L_n^a(x) for large degrees and small positive x: a Bessel form in place of
// the recurrence, which would take 2^31 steps (17 s) at n = INT_MAX.
//
// Method, for n > 2^24, 0 < x < 1, a > -1 (laguerre.cpp has taken
// n x <= (a + 1)/4 before, so a + 1 < 4n here).
// With N = n + (a + 1)/2, u(x) = e^(-x/2) x^((a+1)/2) L_n^a(x) solves exactly
//     u'' + (N/x + (1 - a^2)/(4 x^2) - 1/4) u = 0,
// and sqrt(xi) J_a(2 sqrt(N xi)) solves the same equation in xi without the
// constant -1/4.  The change of variable that carries one into the other
// matches the phases,
//     2 sqrt(N xi) = int_0^x sqrt(N/t - 1/4) dt = 2N (phi + sin phi cos phi),
//     sin^2 phi = x / (4N),
// so that xi = N g^2 with g = phi + sin phi cos phi, and
// dxi/dx = g cos phi / (2 sin phi).  In xi the equation keeps
// (1 - a^2)/(4 xi^2) up to (1 - a^2)/(24 N xi) + O(N^-2) (since
// x = xi (1 + xi/(12 N) + ...)), whose first part is taken into the order's
// companion, N' = N + (1 - a^2)/(24 N).  Liouville's transformation then
// gives, normalised by the value at x = 0,
//     L_n^a(x) = (n + a choose n) e^(x/2) (g / (2 sin phi))^(a+1)
//                sqrt(2 sin phi / (g cos phi)) Gamma(a + 1) (w/2)^-a J_a(w),
//     w = 2 sqrt(N' xi) = 2 N g sqrt(1 + (1 - a^2)/(24 N^2)).
// What remains of the equation moves the phase w by about
// (1 + a^2) sqrt(x) N^-3/2 / 100 and less: measured against the exact
// fixed-point recurrence at n = 2^24 + 1 for a up to 64, within 2e-15 of
// the value.  From
// a ~ 90 on every value here is beyond the double range (|L| >= e^(8a - 709)
// where J is not below 1e-308), and only its sign is needed: the infinities
// had the recurrence's signs at 174 random points of n = 2^24 + 1 and
// 2^27 + 1 for a up to 4096, at 96 more of 2^27 + 1 for a from 4096 to
// 40000 with w > 0.6 a, and at INT_MAX for a up to 1.5e5.  Beyond, w, at
// most 2 sqrt(N), is below a: there where GSL's J_nu underflows
// (J_a(w) < 1e-308, far below the turning point w = a) the value is +inf by
// the bound below (so at 67 random points up to a = 5e8), and where GSL
// fails otherwise the recurrence answers.
// The value is formed through its logarithm: ln (n + a choose n) plus
// ln Gamma(a + 1) is ln Gamma(n + a + 1) - ln Gamma(n + 1), by Stirling's
// series as a difference (no two large logarithms subtracted), so that the
// value is the infinity of its sign where it is beyond the double range.
// J_a(w): Debye's expansion in long double (bessel/debye.h) for w > 1000
// and 2|a| <= w, where its first omitted term is below 2e-18 of the
// amplitude and its phase is reduced exactly; below, Miller's recurrence
// (laguerre/bessel_j.cpp, within 6e-18 of the modulus at every order up to
// 130) for a <= 128, and GSL's J_nu beyond, where only the sign and the
// size are needed (bessel_J below).
#include <cmath>

#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_bessel.h>

#include "bessel/debye.h"
#include "common/gamma_ratio.h"
#include "gsl/call.h"
#include "methods.h"

namespace {

// The argument of J from which Debye's expansion is taken.
constexpr long double debye_from = 1000.0L;

// The parameters up to which J_a comes from Miller's recurrence (at most
// some 1250 steps below w = 1000); from a ~ 90 on every value of the form is
// beyond the double range.
constexpr double miller_parameter = 128.0;

// What bessel_J found.
enum class bessel_status { value, underflow, failed };

// J_a(w) for -1 < a, 0 < w into *J; underflow where GSL finds J_a or J_(a+1)
// below the double range, failed where GSL fails otherwise.  For
// a <= miller_parameter (where every finite value of the form lies) Miller's
// recurrence of laguerre/bessel_j.cpp, at w itself, at every order; GSL's
// J_nu there is off by up to 6e-9 at orders within 0.03 of an integer above
// 14 (J_19.031990550801048(9.3) 3.3e-9).  Beyond, where the value is beyond
// the double range and only J's sign and size are asked for, GSL's functions
// take w rounded to double, w_d; the first term of Taylor's series,
// J_a'(w_d) (w - w_d) with J_a' = (a/w) J_a - J_(a+1), moves the value back
// to w.
// legendre/ends.cpp keeps its own J for integer orders m >= 1: GSL's Jn
// there (its recurrence and phase, against which that file's errors were
// measured), no negative orders and no underflow status; one function for
// both would move one of the two sets of measured values.
bessel_status bessel_J(double a, long double w, long double *J)
{
    if (w > debye_from && 2.0L * std::fabs(a) <= w) {
        *J = mathphys::debye_J_real(a, w);
        return bessel_status::value;
    }
    if (a <= miller_parameter) {
        long double orders[2] = {};
        if (!mathphys::laguerre_bessel_orders(a, w, 1, orders))
            return bessel_status::failed;
        *J = orders[0];
        return bessel_status::value;
    }
    const auto wd = static_cast<double>(w);
    gsl_sf_result r;
    gsl_sf_result above; // J_(a+1)(w_d), a + 1 > 0
    const int status_above = gsl_sf_bessel_Jnu_e(a + 1.0, wd, &above);
    if (status_above == GSL_EUNDRFLW)
        return bessel_status::underflow;
    if (status_above != GSL_SUCCESS)
        return bessel_status::failed;
    const int status = gsl_sf_bessel_Jnu_e(a, wd, &r);
    if (status == GSL_EUNDRFLW)
        return bessel_status::underflow;
    if (status != GSL_SUCCESS)
        return bessel_status::failed;
    const long double Ja = r.val;
    const long double slope = (static_cast<long double>(a) / wd) * Ja - above.val;
    *J = Ja + slope * (w - wd);
    return bessel_status::value;
}

} // namespace

namespace mathphys {

bool laguerre_bessel_applies(int n, double a, double x)
{
    return n > bessel_form_degree && x > 0.0 && x < 1.0 && a > -1.0;
}

double laguerre_bessel(int n, double a, double x)
{
    const long double la = a;
    const long double dN = static_cast<long double>(n) + (la + 1.0L) / 2.0L;
    const long double s = std::sqrt(static_cast<long double>(x) / (4.0L * dN)); // sin phi
    const long double c = std::sqrt(1.0L - s * s);                              // cos phi
    const long double g = std::asin(s) + s * c;
    const long double w = 2.0L * dN * g * std::sqrt(1.0L + (1.0L - la * la) / (24.0L * dN * dN));
    // ln of (n + a choose n) Gamma(a + 1) and of the factors of the form
    // apart from Gamma(a + 1) (w/2)^-a J_a(w).
    const long double ln_rising = ln_gamma_ratio(static_cast<long double>(n) + 1.0L, la);
    const long double ln_factors = static_cast<long double>(x) / 2.0L +
                                   (la + 1.0L) * std::log(g / (2.0L * s)) +
                                   0.5L * std::log(2.0L * s / (g * c));
    long double J = 0.0L;
    const bessel_status status = bessel_J(a, w, &J);
    if (status == bessel_status::underflow && w < la) {
        // Below the first zero j_(a,1) > a, J_a > 0, and by its product over
        // the zeros, with sum 1/j_(a,k)^2 = 1/(4(a + 1)),
        //   ln (Gamma(a + 1) (w/2)^-a J_a(w)) >= -(w^2 / (4(a + 1))) / (1 - (w/a)^2).
        int sign_of_gamma = 0;
        const long double ln_binomial = ln_rising - lgammal_r(la + 1.0L, &sign_of_gamma);
        const long double ratio = w / la;
        const long double ln_lower = ln_binomial + ln_factors -
                                     (w * w / (4.0L * (la + 1.0L))) / (1.0L - ratio * ratio);
        if (ln_lower > GSL_LOG_DBL_MAX + 1.0)
            return HUGE_VAL;
    }
    if (status != bessel_status::value)
        return laguerre_recurrence(n, a, x);
    if (J == 0.0L)
        return 0.0;
    const long double ln_value = ln_rising + ln_factors - la * std::log(w / 2.0L) +
                                 std::log(std::fabs(J));
    const double sign = J < 0.0L ? -1.0 : 1.0;
    return value_from_log(ln_value, sign);
}

} // namespace mathphys
