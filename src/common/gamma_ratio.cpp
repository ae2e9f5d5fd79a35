#include "common/gamma_ratio.h"

#include <cmath>

namespace mathphys {

long double ln_gamma_ratio(long double a, long double y)
{
    // Stirling's series for both Gammas, subtracted term by term:
    //   (a - 1/2) ln(1 + y/a) + y ln(a + y) - y + (1/(a + y) - 1/a)/12,
    // the next terms below y a^-4 / 360.
    return (a - 0.5L) * std::log1p(y / a) + y * std::log(a + y) - y +
           (1.0L / (a + y) - 1.0L / a) / 12.0L;
}

} // namespace mathphys
