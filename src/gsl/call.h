// What the GSL-backed functions share: the reading of a GSL status.
//
// GSL is linked into the plug-in statically and privately (see error.cpp): an
// error inside it does nothing but return its status, so every call goes
// through the `_e` form and its status decides the result.
#ifndef MATHPHYS_SRC_GSL_CALL_H
#define MATHPHYS_SRC_GSL_CALL_H

#include <gsl/gsl_errno.h>
#include <gsl/gsl_machine.h>
#include <gsl/gsl_sf_result.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mathphys {

inline constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The value of a call that returned `status` after writing `r`: NaN on a
// domain error; otherwise the value GSL set, which on an overflow is the
// infinity and on an underflow the zero that GSL stores.
inline double gsl_value(int status, const gsl_sf_result &r)
{
    return status == GSL_EDOM ? not_a_number : r.val;
}

// std::isfinite(v), tested on the bits in an integer register: twice the
// bits (the sign shifted out) lie below those of twice +inf just when the
// exponent field is not all ones.  On the common path the value is bound
// for the result record anyway, and this test costs fewer instructions than
// the mask and compare of std::isfinite.
inline bool finite(double v)
{
    return (std::bit_cast<std::uint64_t>(v) << 1) < (std::uint64_t{0x7ff} << 53);
}

// sign * e^ln_value as a double, for a value formed through its logarithm:
// the infinity of its sign beyond the double range, and a zero of its sign
// far below it (e^ln_value then rounds to zero in double anyway).
inline double value_from_log(long double ln_value, double sign)
{
    if (ln_value > GSL_LOG_DBL_MAX)
        return sign * HUGE_VAL;
    if (ln_value < GSL_LOG_DBL_MIN - 40.0)
        return sign * 0.0;
    return sign * static_cast<double>(std::exp(ln_value));
}

// Degrees and orders up to this bound go to GSL's loops, which cost at most
// a fraction of a millisecond there; beyond it the closed forms take over
// where GSL's loop would run for seconds or never end.
inline constexpr int loop_degree_limit = 1 << 16;

} // namespace mathphys

#endif
