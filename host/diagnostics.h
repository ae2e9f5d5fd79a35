// What the command says about a call it cannot evaluate: where a call cannot
// be read (an excerpt of it with a caret), which export a misspelt name is
// near, and why a function rejected a call.
#ifndef MATHPHYS_HOST_DIAGNOSTICS_H
#define MATHPHYS_HOST_DIAGNOSTICS_H

#include <string>
#include <string_view>
#include <vector>

#include "call.h"
#include "library.h"
#include "mathphys/value.h"

namespace mathphys {

// Reports a call that cannot be read, with an excerpt of it and a caret
// under the column; `where` is "" or "line N, ".
void report_syntax(std::string_view text, const syntax_error &e, const std::string &where);

// A call's text in a one-line message, shortened when long, a newline in it
// written as \x0a.
std::string shown_call(const std::string &text);

// Reports a call of a name the library does not export, with the nearest
// exports when some are near.
void report_unknown(const library &lib, const call &c, const std::string &where);

// Why `f` rejected a call with these records: the count, or the first
// argument that is not a number (the function's own checks, in its order).
std::string why_rejected(const function_info &f, const std::vector<value> &records);

} // namespace mathphys

#endif
