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

// A token quoted in a message: whole up to `n` bytes, else its first `n`
// bytes (never splitting a UTF-8 character) and " [...]".
std::string cut(std::string_view s, std::size_t n = 40);

// `s` fit for a terminal: every byte that is a control character (but a
// newline or a tab), DEL, a C1 control or not part of well-formed UTF-8
// written as \xNN, so that binary garbage in a call or a path cannot drive
// the terminal.
std::string printable(std::string_view s);

// A path as a message shows it: lexically normal (a/./b/../c is a/c),
// otherwise as given.
std::string shown_path(const std::string &path);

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
