// Reading one call of an exported function from text, e.g. `Hn(3, 2.5)`,
// and turning it into the argument records a host passes.
//
// Argument literals and the record each one gives:
//   42, -7, +3            INTGR (must fit an int)
//   2.5, 1e-3, -inf, nan  CMPLX with imaginary part 0
//   {2, 5}, {1.5, -0.5}   CMPLX with that real and imaginary part
//   "text"                STRING (with \" and \\ escapes)
//   x                     the placeholder of a table; CMPLX x when filled in
#ifndef MATHPHYS_HOST_CALL_H
#define MATHPHYS_HOST_CALL_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mathphys/value.h"

namespace mathphys {

// More arguments than any function takes are still passed on (the function
// rejects them); beyond this many the text is refused outright.
inline constexpr std::size_t max_arguments = 64;

struct argument {
    value record{};   // the record as written (unused for a placeholder)
    std::string text; // the contents of a STRING literal
    bool placeholder = false;
};

struct call {
    std::string text; // the call as typed, without surrounding blanks
    std::string name; // the function's name
    std::vector<argument> args;

    // True when some argument is the placeholder x.
    bool has_placeholder() const;

    // The argument records, with every placeholder set to CMPLX `x`.  STRING
    // records point into this call, which must outlive them unchanged.
    std::vector<value> records(double x = 0.0);
};

struct syntax_error {
    std::size_t offset = 0; // byte offset in the text as given
    std::size_t column = 0; // 1-based, in characters of the text as given
    std::string message;
};

struct parse_result {
    bool ok = false;
    call parsed;
    syntax_error error;
};

// Reads `text` as one call.  The placeholder x is accepted only when
// `allow_placeholder` is set.
parse_result parse_call(std::string_view text, bool allow_placeholder);

// The line up to its first '#' outside a string literal: what follows is a
// comment, as in `Tn(2, 0.5)  # check`.
std::string_view strip_comment(std::string_view line);

// The same rule read one byte at a time, as a line comes in: inside a
// string a backslash escapes the byte after it, so that \" does not end the
// string and a '#' after it is still in the string.
class comment_scanner {
public:
    // True when `c`, the next byte of the line, starts its comment.
    bool starts_comment(char c);

private:
    bool quoted_ = false;
    bool escaped_ = false;
};

// A real number on its own (as in a range bound): the literal forms of a
// CMPLX argument and of an integer, read as a double.  False when `text` is
// not exactly one such number or its magnitude is beyond the largest double
// (one below the smallest is a number: it rounds to a subnormal or a zero).
bool parse_real(std::string_view text, double &out);

} // namespace mathphys

#endif
