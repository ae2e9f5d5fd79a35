// L_n^a(x) for degrees beyond GSL's loop and x from near 0 into the
// oscillation, as far as the values are finite and beyond: Tricomi's
// convergent series of Bessel functions, whose cost does not grow with the
// degree.
//
// Method, for n > 2^16, x > 0, -1 < a <= 256 or 16 a^2 <= n (laguerre.cpp has taken
// n x <= (a + 1)/4 before).  With N = n + (a + 1)/2, the function
// f(x) = e^(-x/2) M(-n, a + 1, x) solves x f'' + (a + 1) f' + (N - x/4) f = 0,
// and expanding it in the solutions x^k 0F1(; a + 1 + k; -N x) of the
// equation without the term -x/4 gives
//     L_n^a(x) = Gamma(n + a + 1) / Gamma(n + 1) e^(x/2) (N x)^(-a/2)
//                sum_k A_k t^k J_(a+k)(w),   t = sqrt(x / (4N)),  w = 2 sqrt(N x),
// with A_0 = 1, A_1 = 0, A_2 = (a + 1)/2 and
//     (k + 1) A_(k+1) = (k + a) A_(k-1) - 2N A_(k-2)
// (the same recurrence in the variable z = 2t says that
// sum_k A_k z^k = (1 - z^2/4)^(-(a+1)/2) exp(N z - 2N artanh(z/2)) times
// 2^-k; it converges for every x).  The terms B_k = A_k t^k are carried
// directly.  Their sum in absolute value is at most the majorant
//     M = (1 - t^2)^(-(a+1)/2) exp(2N (artanh t - t)),
// both of whose factors have positive coefficients; ln M ~ (a + 1) t^2/2 +
// x^(3/2) / (12 sqrt N).  The form is taken where ln M <= 24 (x up to
// about (288 sqrt N)^(2/3): 1758 at n = 2^16, where the values pass the
// double range near x = 1420); the terms fall like r^(k/3) / (k/3)!,
// r = x^(3/2) / (12 sqrt N) <= 24, and the sum ends (three B_k in a row below
// 2^-66) after at most about 310 terms.  The cancellation is far less than
// M suggests: at ln M = 24 the sum was measured within 2e-15 of the local
// magnitude (30 points at the edge against mpmath), at ln M <= 8 within
// 2e-16.
// J_(a+k)(w): for w > 1000 with every order a + k below w/2 (always so at
// a <= 64), Debye's expansion in long double
// (bessel/debye.h) gives J_a and J_(a+1), and the
// recurrence J_(nu+1) = (2 nu / w) J_nu - J_(nu-1), neutral for nu < w, gives
// the rest; otherwise (w <= 1000, or w <= 2 (a + K + 1), some thousand
// steps at most) Miller's recurrence normalised by Neumann's sum rule
// (laguerre/bessel_j.cpp, within 6e-18 of the modulus), in place of GSL's
// J_nu at the two lowest orders, whose error grows to 7.5e-14 of the
// modulus near w = 1000.
// The value is formed through its logarithm, ln Gamma(n + a + 1) -
// ln Gamma(n + 1) by Stirling's series as a difference, so that it is the
// infinity of its sign where it is beyond the double range.
#include <cmath>
#include <numbers>

#include <gsl/gsl_machine.h>

#include "bessel/debye.h"
#include "common/gamma_ratio.h"
#include "gsl/call.h"
#include "methods.h"

namespace {

// The most terms the sum can need where ln M <= 24 (about 310), and a
// margin.
constexpr int max_terms = 400;
// A term below this (relative to B_0 = 1) no longer moves the sum.
constexpr long double negligible = 0x1p-66L;
// The argument of J from which Debye's expansion is taken.
constexpr long double debye_from = 1000.0L;
// Beyond laguerre_oscillation_parameter, the parameters up to which the
// series is still taken: every finite value of L there lies within its
// reach (above a ~ 215 none does at n > 2^16), and Miller's recurrence
// below runs a few thousand steps at most.
constexpr double tricomi_parameter = 256.0;

// ln M, the logarithm of the majorant of the terms (see Method).
long double ln_majorant(long double N, long double a, long double t)
{
    return -0.5L * (a + 1.0L) * std::log1p(-t * t) + 2.0L * N * (std::atanh(t) - t);
}

// 2 sqrt(N x), N = n + (a + 1)/2, as hi + *lo to about 2^-100 relative.
// Beyond w ~ 10^4 the long double rounding of w alone, 2^-64 w, moves the
// phase of J by more than 1e-15 (1e-13 at w = 10^6, where x ~ 1000 at
// n ~ 5 10^8), so that the argument is carried to twice the precision: N as
// the exact sum of n + 1/2 and a/2, the product 4 N x with its exact error
// (fmal), and one Newton step for the root.
long double twice_root(int n, double a, double x, long double *lo)
{
    const long double u = static_cast<long double>(n) + 0.5L; // exact
    const long double v = static_cast<long double>(a) / 2.0L; // exact
    const long double N_hi = u + v;
    const long double N_lo = (u - N_hi) + v; // exact, |u| >= |v|
    const long double X = 4.0L * static_cast<long double>(x);
    const long double P_hi = N_hi * X;
    const long double P_lo = std::fma(N_hi, X, -P_hi) + N_lo * X;
    const long double r = std::sqrt(P_hi);
    const long double r_lo = (std::fma(-r, r, P_hi) + P_lo) / (2.0L * r);
    const long double hi = r + r_lo;
    *lo = r_lo - (hi - r);
    return hi;
}

// J_nu(w_hi + w_lo) by Debye's sum (bessel/debye.h) for w_hi > 1000,
// 2 |nu| <= w_hi, with the cosine and sine of w - (2 nu + 1) pi/4 from the
// exact reduction of w_hi by sincosl, turned by w_lo (below 2^-60 w_hi, so
// that its square is negligible), then by (2 nu + 1) pi/4.
long double debye_J_pair(long double nu, long double w_hi, long double w_lo)
{
    long double sx = 0.0L;
    long double cx = 0.0L;
    sincosl(w_hi, &sx, &cx);
    const long double s = sx + cx * w_lo;
    const long double c = cx - sx * w_lo;
    long double sp = 0.0L;
    long double cp = 0.0L;
    sincosl((2.0L * nu + 1.0L) * (std::numbers::pi_v<long double> / 4.0L), &sp, &cp);
    return mathphys::debye_sum(nu, w_hi, c * cp + s * sp, s * cp - c * sp);
}

} // namespace

namespace mathphys {

bool laguerre_tricomi_applies(int n, double a, double x)
{
    if (!(n > loop_degree_limit && x > 0.0 &&
          (laguerre_oscillation_parameter(n, a) || (a > -1.0 && a <= tricomi_parameter))))
        return false;
    const long double N = static_cast<long double>(n) + (static_cast<long double>(a) + 1.0L) / 2.0L;
    const long double t2 = static_cast<long double>(x) / (4.0L * N);
    // Beyond t = 1/2 the majorant's second factor alone exceeds e^1.
    return t2 < 0.25L && ln_majorant(N, a, std::sqrt(t2)) <= 24.0L;
}

double laguerre_tricomi(int n, double a, double x)
{
    const long double la = a;
    const long double lx = x;
    const long double N = static_cast<long double>(n) + (la + 1.0L) / 2.0L;
    const long double t2 = lx / (4.0L * N);
    const long double t = std::sqrt(t2);
    // w = 2 sqrt(N x) as the pair w_hi + w_lo (see phase_of).
    long double w_lo = 0.0L;
    const long double w = twice_root(n, a, x, &w_lo);

    // B_k = A_k t^k.
    long double B[max_terms + 1] = {};
    B[0] = 1.0L;
    B[1] = 0.0L;
    B[2] = 0.5L * (la + 1.0L) * t2;
    const long double c3 = 2.0L * N * t2 * t;
    int K = 2; // B[0..K] are the terms taken
    int small = 0;
    for (int k = 2; k < max_terms; ++k) {
        B[k + 1] = ((static_cast<long double>(k) + la) * t2 * B[k - 1] - c3 * B[k - 2]) /
                   static_cast<long double>(k + 1);
        K = k + 1;
        small = std::fabs(B[k + 1]) < negligible ? small + 1 : 0;
        if (small == 3)
            break;
    }
    if (small < 3) // not reached where ln M <= 24
        return laguerre_recurrence(n, a, x);

    // J[k] = J_(a+k)(w), k = 0..K+1.
    long double J[max_terms + 2] = {};
    // Debye's expansion for every order up to a + K + 1 (and the upward
    // recurrence neutral there); always so at a <= 64, where
    // a + max_terms + 1 < 500.
    if (w > debye_from && 2.0L * (la + static_cast<long double>(K) + 1.0L) <= w) {
        J[0] = debye_J_pair(la, w, w_lo);
        J[1] = debye_J_pair(la + 1.0L, w, w_lo);
        for (int k = 1; k <= K; ++k)
            J[k + 1] = (2.0L * (la + k) / w) * J[k] - J[k - 1];
    } else if (!laguerre_bessel_orders(a, w, K + 1, J)) {
        return laguerre_recurrence(n, a, x);
    }

    long double S = 0.0L;
    for (int k = K; k >= 0; --k)
        S += B[k] * J[k];
    if (S == 0.0L)
        return 0.0;

    const long double ln_value = ln_gamma_ratio(static_cast<long double>(n) + 1.0L, la) +
                                 lx / 2.0L - (la / 2.0L) * std::log(N * lx) +
                                 std::log(std::fabs(S));
    const double sign = S < 0.0L ? -1.0 : 1.0;
    return value_from_log(ln_value, sign);
}

} // namespace mathphys
