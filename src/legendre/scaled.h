// P_n^m(x) by the recurrence in the degree with a separate binary exponent,
// for the arguments where GSL's double-range computation fails.
#ifndef MATHPHYS_SRC_LEGENDRE_SCALED_H
#define MATHPHYS_SRC_LEGENDRE_SCALED_H

namespace mathphys {

// P_m^m(x) = (-1)^m (2m - 1)!! (1 - x^2)^(m/2) for 1 <= m, |x| <= 1, with the
// Condon-Shortley phase: the correctly signed value, infinity or zero.
double legendre_sectoral(int m, double x);

// P_n^m(x) for 1 <= m <= n, |x| <= 1, with the Condon-Shortley phase.
double legendre_scaled(int n, int m, double x);

// True when GSL's product for P_m^m(x), 1 <= m, leaves the normal double
// range on the way: its first factors (2i - 1) sqrt(1 - x^2) are below 1,
// and once the partial product is subnormal it has lost digits for good.
bool legendre_sectoral_underflows(int m, double x);

} // namespace mathphys

#endif
