// How the command writes numbers and results.
#ifndef MATHPHYS_HOST_FORMAT_H
#define MATHPHYS_HOST_FORMAT_H

#include <string>
#include <string_view>

#include "mathphys/value.h"

namespace mathphys {

// The shortest decimal that reads back to the same double ("40", "0.1",
// "1e+300", "-0", "inf", "-inf"); every NaN, whatever its sign bit, is "nan".
// The command reads every such text back as the same number.
std::string shortest(double d);

// `s` with the hyphen of each negative number ("-2", "-0.5", "-inf") set as
// the minus sign U+2212, as on the ticks of a picture.
std::string typeset_minus(std::string_view s);

// A result record as text: the real part of a CMPLX result (as {re, im} in
// the unexpected case of a non-zero imaginary part), "invalid" for
// INVALID_VALUE.  `ok` is false unless the result is CMPLX.
std::string show_result(const value &r, bool &ok);

// The parts (strings, string views, literals) joined into one string.
template <class... Parts>
std::string concat(const Parts &...parts)
{
    std::string s;
    (s.append(std::string_view(parts)), ...);
    return s;
}

} // namespace mathphys

#endif
