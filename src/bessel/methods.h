// J_n(x) at large orders and arguments, where GSL's Jn and Jnu lose the
// phase: Debye's expansion with its phase to twice long double, and Olver's
// uniform expansion about the turning point.
#ifndef MATHPHYS_SRC_BESSEL_METHODS_H
#define MATHPHYS_SRC_BESSEL_METHODS_H

namespace mathphys {

// The first order whose square GSL's Jn cannot form in int, 46341^2 > 2^31:
// from there on GSL's Jn is NaN at every argument.
inline constexpr int jn_int_square_limit = 46341;

// J_m(x) for integer m >= 2 and x > m with debye_applies(m, sqrt(x^2 - m^2))
// (bessel/debye.h), with the phase correction delta carried as a twofold
// (bessel/debye_twofold.cpp).
long double debye_J_twofold(int m, double x);

// J_m(x) for integer m >= 46341 and 0 < x about the turning point, into
// *value: from where the value lies far below the double range,
// (m^2 - x^2) <= 200 m^(4/3), up to where Debye's expansion takes over; false
// (and *value untouched) below that (bessel/turning_point.cpp).
bool bessel_turning_point(int m, double x, long double *value);

// J_m(x) for integer m >= 46341 and x > 0 where Debye's expansion does not
// answer, into *value: Olver's form about the turning point, and below its
// band GSL's real-order Jnu, whose values there lie far below the double
// range.  The GSL status: GSL_SUCCESS, or Jnu's own (bessel/bessel.cpp).
int bessel_large_order(int m, double x, long double *value);

} // namespace mathphys

#endif
