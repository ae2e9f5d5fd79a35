#include "input.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "call.h"
#include "format.h"
#include "output.h"

namespace mathphys {

namespace {

// A line of standard input may hold this many bytes before its comment (a
// comment may run on); a longer line is refused unread, so that no line
// takes more memory than a few times this.
constexpr std::size_t max_line = 1 << 20;

enum class line_read { line, too_long, end };

// Reads the next line of standard input into `line`, without its newline
// and without its comment, which is read through and dropped: a comment
// costs no memory however long it is.  A line whose part before the comment
// exceeds max_line bytes is read through too and comes back as too_long.
// Throws std::bad_alloc when the line cannot be held.
line_read read_line(std::string &line)
{
    line.clear();
    comment_scanner scan;
    bool comment = false;
    bool too_long = false;
    bool any = false;
    for (;;) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread reads standard input
        const int ch = getc_unlocked(stdin);
        if (ch == EOF)
            break;
        any = true;
        const char c = static_cast<char>(ch);
        if (c == '\n')
            break;
        if (comment || too_long)
            continue;
        // A '#' outside a string starts the comment, as in a call.
        if (scan.starts_comment(c)) {
            comment = true;
            continue;
        }
        if (line.size() == max_line) {
            too_long = true;
            line.clear();
            line.shrink_to_fit();
            continue;
        }
        line += c;
    }
    if (!any)
        return line_read::end;
    if (too_long)
        return line_read::too_long;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line_read::line;
}

} // namespace

int evaluate_stdin(const line_evaluator &evaluate)
{
    int status = exit_ok;
    std::string line;
    long number = 0;
    for (;;) {
        errno = 0;
        line_read got = line_read::end;
        try {
            got = read_line(line);
        } catch (const std::bad_alloc &) {
            say_fixed("mathphys: cannot read standard input: Cannot allocate memory\n");
            return exit_usage;
        }
        if (got == line_read::end)
            break;
        ++number;
        const std::string where = "line " + std::to_string(number) + ", ";
        if (got == line_read::too_long) {
            say(concat("mathphys: ", where, "more than ", std::to_string(max_line),
                       " bytes before any comment: the line is refused\n"));
            status = exit_rejected;
            continue;
        }
        if (line.find_first_not_of(" \t\f\v") == std::string::npos)
            continue;
        if (evaluate(line, where) != exit_ok)
            status = exit_rejected;
        // One result per line as it comes, for a script at the other end of a pipe.
        flush();
    }
    const int error = errno;
    if (std::ferror(stdin) != 0) {
        say(concat("mathphys: cannot read standard input: ", reason(error != 0 ? error : EIO),
                   "\n"));
        return exit_usage;
    }
    return status;
}

} // namespace mathphys
