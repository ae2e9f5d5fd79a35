// P_n^m(x) for degrees beyond GSL's recurrence (n > 2^30), where a
// recurrence would take seconds: the expansion in the degree away from
// x = +-1, and near the ends the Bessel form or, for larger orders, the
// signed infinity.
#ifndef MATHPHYS_SRC_LEGENDRE_METHODS_H
#define MATHPHYS_SRC_LEGENDRE_METHODS_H

namespace mathphys {

// P_n^m(x) for n > 2^30, 1 <= m < n, 0 < |x| < 1, with the Condon-Shortley
// phase, into *value; false (and *value untouched) where x is too close to
// +-1 for the expansion to converge.
bool legendre_large_degree(int n, int m, double x, double *value);

// P_n^m(x) for n > 2^30, 1 <= m < n, 0 < |x| < 1, where the expansion above
// does not converge, with the Condon-Shortley phase.
double legendre_near_ends(int n, int m, double x);

// P_n^m(x) for 0 <= m < n, |x| < 1, by the Bessel form of legendre/ends.cpp,
// with the Condon-Shortley phase, into *value, where it holds to about 1e-13
// of the local magnitude (t = acos |x| <= 1/4, (m t)^2 <= 4e-5 (n + 1/2)) and
// J_m stays in the normal range; false (and *value untouched) elsewhere.
bool legendre_bessel_form(int n, int m, double x, double *value);

// P_n^m(x) for 4096 < m, n - m > 2^17, 0 < |x| < 1, by the terminating
// hypergeometric series of legendre/end_series.cpp, with the Condon-Shortley
// phase, into *value (for x > 0; the caller reflects), where it converges
// at once, (n - m)(n + m + 1)(1 - |x|)/2 <= (m + 1)/4; false (and *value
// untouched) elsewhere.
bool legendre_end_series(int n, int m, double x, double *value);

// The infinity of the sign of P_n^m(x), 0 <= m < n, |x| < 1, into *value,
// where x lies inside the oscillation (nu sin t >= 2 m) and the envelope there
// is beyond the double range by a margin; the sign from the zeros of
// Langer's form.  False (and *value untouched) elsewhere.
bool legendre_overflow_sign(int n, int m, double x, double *value);

} // namespace mathphys

#endif
