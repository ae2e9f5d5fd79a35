// ln Gamma(a + y) / Gamma(a) for large a, the growth factor of the large-degree
// forms of P_n^m and L_n^a, formed through its logarithm so that a value
// beyond the double range still has a finite logarithm.
#ifndef MATHPHYS_SRC_COMMON_GAMMA_RATIO_H
#define MATHPHYS_SRC_COMMON_GAMMA_RATIO_H

namespace mathphys {

// ln Gamma(a + y) / Gamma(a) for a > 2^24, a + y > 2^24, in long double
// (Stirling's series for both; the first omitted terms are below 1/(360 a^3)).
long double ln_gamma_ratio(long double a, long double y);

} // namespace mathphys

#endif
