// The pieces of gsl_Lna (laguerre.cpp) that are computed without GSL's
// gsl_sf_laguerre_n: the three-term recurrence in the degree and the product
// at x = 0, with a separate binary exponent, and the limit at an infinite
// parameter or point (laguerre/recurrence.cpp); the closed form at x = 0 for
// degrees beyond GSL's loop (laguerre/near_zero.cpp).
#ifndef MATHPHYS_SRC_LAGUERRE_METHODS_H
#define MATHPHYS_SRC_LAGUERRE_METHODS_H

namespace mathphys {

// L_n^a(x) for n >= 1 and finite a and x, by the recurrence in the degree;
// the infinity of the true sign where the value leaves the double range.
double laguerre_recurrence(int n, double a, double x);

// Where one term of L_n^a(x) provably dominates and the value is beyond the
// double range (n > 2^16): the infinity of its sign; 0 elsewhere.
double laguerre_dominant_term(int n, double a, double x);

// L_n^a(x) outside the oscillation (laguerre/outer.cpp) for n >= 0 and finite
// a and x, into *value; false where the caller's own path answers.
bool laguerre_outer(int n, double a, double x, double *value);

// L_n^a(x) by its series about 0 for n >= 2, x != 0, where its terms have one
// sign or it ends within 2^14 terms without cancelling (laguerre/outer.cpp),
// into *value; false elsewhere.
bool laguerre_series_about_zero(int n, double a, double x, double *value);

// L_n^a(0) = prod_{k=1..n} (a + k) / k as GSL forms it, with the exponent
// kept apart, for n >= 0 and finite a.
double laguerre_product_at_zero(int n, double a);

// L_n^a(x) for n >= 1 where a or x is infinite (neither NaN).
double laguerre_at_infinity(int n, double a, double x);

// L_n^(-1)(x) = -(x/n) L_(n-1)^1(x) for x > 0, 2 <= n <= loop_degree_limit
// (laguerre/minus_one.cpp).
double laguerre_minus_one(int n, double x);

// L_n^a(0) = (n + a choose n) for n > loop_degree_limit and finite a
// (laguerre/near_zero.cpp).
double laguerre_at_zero(int n, double a);

// ln |(n + a choose n)| and its sign into *negative, for dn = n > 2^16 and
// a > -n - 1 or -2n - 1 < a <= -n - 1, a not a negative integer:
//   a >= -n/2          : (n + 1)_a / Gamma(a + 1)
//   -n - 1 < a < -n/2  : with b = -a, m = n + 1 - b, by the reflection
//                        Gamma(1 - b) Gamma(b) = pi / sin(pi b),
//                        sin(pi b) / pi * Gamma(m) / (b)_m
//   a <= -n - 1        : (-1)^n (n + c choose n), c = -a - 1 - n.
long double laguerre_ln_binomial(long double dn, long double a, bool *negative);

// The degrees beyond which, for 0 < x < 1 and a > -1, the Bessel form of
// laguerre/bessel_form.cpp replaces the recurrence.
inline constexpr int bessel_form_degree = 1 << 24;
bool laguerre_bessel_applies(int n, double a, double x);

// J_(a+k)(w) for k = 0..top into J[], for -1 < a and 0 < w, by Miller's
// recurrence normalised by Neumann's sum rule in long double
// (laguerre/bessel_j.cpp), in about max(a + top, w) + 20 + 10 w^(1/3) steps;
// false where the sum rule's factor is not finite.
bool laguerre_bessel_orders(double a, long double w, int top, long double *J);

// L_n^a(x) by that Bessel form, where laguerre_bessel_applies(n, a, x).
double laguerre_bessel(int n, double a, double x);

// L_n^a(x) for n > loop_degree_limit, a > -1 and 0 < n x <= (a + 1) / 4:
// L_n^a(0) times the rapidly falling series of the polynomial about 0.
double laguerre_near_zero(int n, double a, double x);

// The parameters for which Tricomi's series and the Bessel and Airy sign
// forms of the oscillation are taken beyond GSL's loop: -1 < a <= 64, or
// 16 a^2 <= n (the same bound at n = 2^16; a <= 1024 at 2^24, 11585 at
// INT_MAX), where the phase error of the Bessel form, of size a^2/n, stays
// below about 1/50 of a half-period (laguerre/oscillation.cpp).
inline bool laguerre_oscillation_parameter(int n, double a)
{
    return a > -1.0 && (a <= 64.0 || 16.0 * a * a <= static_cast<double>(n));
}

// Where Tricomi's series of Bessel functions (laguerre/tricomi.cpp) answers:
// n > loop_degree_limit, laguerre_oscillation_parameter(n, a) or
// -1 < a <= 256, x > 0 where the majorant of its terms stays below e^24.
bool laguerre_tricomi_applies(int n, double a, double x);

// L_n^a(x) by that series, where laguerre_tricomi_applies(n, a, x).
double laguerre_tricomi(int n, double a, double x);

// Inside the oscillation beyond GSL's loop (laguerre/oscillation.cpp):
// n > loop_degree_limit, a > -1, 0 < x <= 4n + 2a + 2; Tricomi's series
// where it holds, beyond it the sign of the Bessel form or, near the turning
// point, of the Airy form, and for a beyond
// laguerre_oscillation_parameter(n, a) the sign of the Airy form about the
// two turning points.
bool laguerre_oscillation_applies(int n, double a, double x);
double laguerre_oscillation(int n, double a, double x);

} // namespace mathphys

#endif
