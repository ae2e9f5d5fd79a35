// Calls read from standard input, one per line, each line bounded in the
// memory it takes.
#ifndef MATHPHYS_HOST_INPUT_H
#define MATHPHYS_HOST_INPUT_H

#include <functional>
#include <string>
#include <string_view>

namespace mathphys {

// Evaluates a call of standard input: its text without the comment, and
// "line N, " for its messages; returns an exit status.
using line_evaluator = std::function<int(std::string_view text, const std::string &where)>;

// Reads standard input to its end and hands each line that is not blank to
// `evaluate`, flushing its result before the next line is read.  Returns
// exit_ok, exit_rejected when a line was refused or evaluated to anything
// but exit_ok, or exit_usage when the input cannot be read.
int evaluate_stdin(const line_evaluator &evaluate);

} // namespace mathphys

#endif
