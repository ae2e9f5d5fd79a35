// mathphys: calls the functions of the plug-in from the command line.
//
//   mathphys 'Hn(3, 2)' 'Tn(2, 0.5)'          one line per call
//   mathphys < calls.txt                      calls from standard input
//   mathphys --table 'Tn(3, x)' --range -1.5:1.5:301
//   mathphys --list
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "call.h"
#include "format.h"
#include "library.h"
#include "mathphys/version.h"
#include "plot.h"

namespace {

using namespace mathphys;

constexpr int exit_ok = 0;
constexpr int exit_rejected = 1; // a call was rejected, unreadable or unknown
constexpr int exit_usage = 2;    // bad options, unloadable plug-in, failed input or output

constexpr long max_points = 1000000;

// A picture keeps every value it draws (and its SVG text grows with them):
// at most this many values (calls times points), two calls at the largest N.
constexpr long max_picture_values = 2000000;

// Series of a picture differ by colour, then by dash pattern: this many
// calls look different from one another.
constexpr std::size_t max_picture_calls = 48;

// A call longer than this many bytes is echoed in part in a message.
constexpr std::size_t max_echo = 160;

// A line of standard input may hold this many bytes before its comment (a
// comment may run on); a longer line is refused unread, so that no line
// takes more memory than a few times this.
constexpr std::size_t max_line = 1 << 20;

const char usage_text[] = R"(Usage:
  mathphys [--lib PATH] CALL...          evaluate each call, one line each
  mathphys [--lib PATH] [-]              read calls from standard input
  mathphys [--lib PATH] --table CALL... --range A:B:N [--svg FILE ...]
  mathphys [--lib PATH] --parametric XCALL YCALL --range A:B:N [--svg FILE ...]
  mathphys [--lib PATH] --list
  mathphys --help | --version

Calls the special functions of the mathphys plug-in the way a host program
does: loads the library with dlopen, finds each function by name and passes
it an argument count and an array of value records.

A CALL is a function name and its arguments, e.g. 'Hn(3, 2)'.  Arguments:
  42, -7           an integer: an INTGR record (it must fit an int)
  2.5, -1e-3, inf  a real number: a CMPLX record with imaginary part 0
  nan, -infinity   (a point or an exponent makes a number real: 3.0, 3e0)
  {2.5, 1}         a CMPLX record with that real and imaginary part
  "text"           a STRING record (escapes \" \\ \n \t)
The number of arguments is not checked here: the function itself rejects a
wrong count or a record of the wrong type, and standard error says which.
A '#' outside a string starts a comment, in a CALL as on an input line.

Each call prints one line, the call as typed and its result:
  Hn(3, 2) = 40
A result is the shortest decimal that reads back to the same double (every
NaN prints as nan); a call the function rejects (an INVALID_VALUE result)
prints "= invalid" and says why on standard error.  A call that cannot be
read is reported on standard error with its column.  A number too small
for a double rounds to a subnormal or to zero; one too large is an error.

With no CALL, or with "-" among them, calls are read from standard input, one
per line, until the end of the input; blank lines are skipped, and a '#'
outside a string starts a comment that runs to the end of the line.  A line
may hold 1 MiB (1048576 bytes) before its comment; a longer one is refused.

Options (a long option may be shortened to any unique prefix; short options
may be bundled, as in -lL PATH; "--" ends the options):
  -L, --lib PATH   load this plug-in (a PATH without '/' is searched for by
                   the dynamic loader).  Without it the command loads the one
                   named by the environment variable MATHPHYS_PLUGIN, else
                   the one installed or built beside the command
  -t, --table CALL tabulate CALL, in which the placeholder x stands for one or
                   more arguments (passed as CMPLX records); may be repeated,
                   one column per call
  -p, --parametric XCALL YCALL
                   tabulate two calls of the parameter x together: the points
                   (XCALL, YCALL), e.g. --parametric 'C(x)' 'S(x)'
  -r, --range A:B:N
                   N equally spaced values of x from A to B, both included
                   (A and B finite, N from 2 to 1000000): x_i = A + (B - A)
                   * i / (N - 1) in doubles, left to right, and x_N-1 = B
                   (in long double where (B - A) * i overflows)
  -s, --svg FILE   draw the table as an SVG line plot into FILE ("-" for
                   standard output) instead of printing it: one line per
                   --table call with a legend, or the curve of --parametric;
                   a NaN or infinite value breaks the line.  A picture holds
                   at most 48 calls and 2000000 values (calls times N).  An
                   existing FILE is replaced whole or, on a failure, kept
  -y, --ylim A:B   the y window of the plot (default: the range of the
                   values, or their bulk when a few lie far outside it)
  -T, --title TEXT the title of the plot (default: the calls)
  -l, --list       list the functions the library exports, with the role
                   of each argument and the domain (NaN outside it)
  -h, --help       show this text (the first of --help and --version counts)
  -V, --version    show the version
--lib, --range, --svg, --ylim, --title and --parametric may each be given
once.

A table prints one row per x as it is computed: x and the value of each call,
separated by tabs; a call that is NaN at some points says at how many and
where on standard error, and a picture with no finite value is not drawn
(exit status 1).  For example:
  mathphys --table 'Tn(3, x)' --table 'Tn(4, x)' --range -1:1:201 --svg t.svg

Exit status: 0 when every call succeeded; 1 when any call was rejected, could
not be read or names a function the library does not export; 2 for a usage
error, when the plug-in cannot be loaded, when the input cannot be read or
the output cannot be written, or when memory runs out.
)";

std::string reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// A message that needs no memory, for when there is none left.
void say_fixed(const char *message)
{
    static_cast<void>(std::fflush(stdout));
    static_cast<void>(std::fputs(message, stderr));
}

// Output that cannot be written ends the command at once: one message, exit
// status 2, and nothing more is read or computed.
[[noreturn]] void output_failed(int error)
{
    const std::string m = concat("mathphys: cannot write the output: ", reason(error), "\n");
    static_cast<void>(std::fwrite(m.data(), 1, m.size(), stderr));
    std::_Exit(exit_usage);
}

void flush()
{
    errno = 0;
    if (std::fflush(stdout) != 0)
        output_failed(errno != 0 ? errno : EIO);
}

// Messages go to standard error, after what standard output holds so far
// (so that the two read in order where they meet), with every byte that
// could drive a terminal escaped; a failure to write them cannot be
// reported.
void say(std::string_view s)
{
    flush();
    const std::string shown = printable(s);
    static_cast<void>(std::fwrite(shown.data(), 1, shown.size(), stderr));
}

// Writes `s` to standard output.
void put(std::string_view s)
{
    errno = 0;
    if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size())
        output_failed(errno != 0 ? errno : EIO);
}

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the UTF-8 character at or before byte `i`.
std::size_t char_start(std::string_view s, std::size_t i)
{
    while (i > 0 && i < s.size() && continuation_byte(s[i]))
        --i;
    return i;
}

// A call as echoed in a message: whole when short, else its start, the
// neighbourhood of byte `offset` and markers for what is left out.
// `caret` becomes the byte offset of `offset` in the result.
std::string excerpt(std::string_view text, std::size_t offset, std::size_t &caret)
{
    caret = offset;
    if (text.size() <= max_echo)
        return std::string(text);
    constexpr std::size_t context = 40; // bytes kept at the start and each side of the caret
    const std::size_t head = char_start(text, context);
    std::string shown(text.substr(0, head));
    std::size_t from = offset < context ? 0 : char_start(text, offset - context);
    if (from <= head) {
        from = head; // the neighbourhood joins the start
    } else {
        shown += " [...] ";
        caret = shown.size() + (offset - from);
    }
    const std::size_t to = char_start(text, std::min(text.size(), offset + context));
    shown += text.substr(from, to - from);
    if (to < text.size())
        shown += " [...]";
    return shown;
}

void print_caret(const std::string_view text, std::size_t offset)
{
    std::size_t caret = 0;
    std::string shown = excerpt(text, offset, caret);
    for (char &c : shown)
        if (c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            c = '?';
    // What else would be escaped (a stray byte, a C1 control) is escaped
    // here, before and after the caret apart, so that the caret stays under
    // its character.
    caret = std::min(caret, shown.size());
    const std::string before = printable(std::string_view(shown).substr(0, caret));
    std::string line = "  ";
    for (const char c : before) {
        if (continuation_byte(c))
            continue;
        line += c == '\t' ? '\t' : ' ';
    }
    line += '^';
    say(concat("  ", before, printable(std::string_view(shown).substr(caret)), "\n", line, "\n"));
}

// Reports a call that cannot be read; `where` is "" or "line N, ".
void report_syntax(std::string_view text, const syntax_error &e, const std::string &where)
{
    say(concat("mathphys: ", where, "column ", std::to_string(e.column), ": ", e.message, "\n"));
    print_caret(text, e.offset);
}

// `a` and `b` equal but for the case of their letters.
bool same_but_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The number of single-character insertions, deletions, substitutions and
// transpositions of two neighbours that turn `a` into `b` (Damerau's
// distance, each substring edited once), letters compared without case.
std::size_t edit_distance(std::string_view a, std::string_view b)
{
    // Three rows of the table: i - 2, i - 1 and i characters of `a`.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> prev(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + change});
            if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) &&
                fold(a[i - 2]) == fold(b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        std::swap(before, prev);
        std::swap(prev, row);
    }
    return prev[b.size()];
}

// The exports nearest to a misspelt `name`: those it differs from only in
// case or in the prefix gsl_ (hn -> Hn, Jn -> gsl_Jn, gsl_C -> C), else
// those within one edit (two for a name of five or more characters without
// its prefix: Hm -> Hn, gsl_Pmn -> gsl_Pnm), as "Hn" or "Hn or Tn"; "" when
// none is near, or when the nearest is a function of the table that this
// library lacks.  Of names equally far, those with the same first letter
// come first, then those of the same length (a slip of one key or two keys
// swapped rather than one missing).
std::string suggestion(const library &lib, std::string_view name)
{
    const std::string_view prefix = "gsl_";
    std::string_view bare = name;
    if (bare.size() > prefix.size() && same_but_case(bare.substr(0, prefix.size()), prefix))
        bare.remove_prefix(prefix.size());
    if (bare.size() > 64)
        return ""; // far from every name of the table
    const std::size_t most = bare.size() >= 5 ? 2 : 1;
    // The distance, then another first letter, then another length: the
    // smaller the nearer.
    const auto nearness = [&](std::string_view fbare) {
        const std::size_t d = same_but_case(bare, fbare) ? 0 : edit_distance(bare, fbare);
        const bool other_first = bare.empty() || fold(bare[0]) != fold(fbare[0]);
        const bool other_length = bare.size() != fbare.size();
        return 4 * d + (other_first ? 2 : 0) + (other_length ? 1 : 0);
    };
    std::size_t best = 4 * (most + 1);
    std::vector<const function_info *> nearest;
    for (const function_info &f : function_table()) {
        std::string_view fbare = f.name;
        if (fbare.substr(0, prefix.size()) == prefix)
            fbare.remove_prefix(prefix.size());
        const std::size_t key = nearness(fbare);
        if (key < best) {
            nearest.clear();
            best = key;
        }
        if (key == best)
            nearest.push_back(&f);
    }
    std::vector<std::string> names;
    for (const function_info *f : nearest)
        if (lib.lookup(f->name) != nullptr)
            names.emplace_back(f->name);
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += concat(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ", names[i]);
    return s;
}

// A call's text in a one-line message, shortened when long.
std::string shown_call(const std::string &text)
{
    if (text.size() <= max_echo)
        return text;
    return text.substr(0, char_start(text, 60)) + " [...]";
}

void report_unknown(const library &lib, const call &c, const std::string &where)
{
    const std::string better = suggestion(lib, c.name);
    say(concat("mathphys: ", where, shown_call(c.text),
               ": the library does not export a function named '", shown_call(c.name), "'",
               better.empty() ? "" : "; did you mean ", better, better.empty() ? "" : "?",
               " (mathphys --list shows those it does)\n"));
}

// Why `f` rejected a call with these records: the count, or the first
// argument that is not a number (the function's own checks, in its order).
std::string why_rejected(const function_info &f, const std::vector<value> &records)
{
    const std::string form = signature(f); // "Hn(n, x)"
    const std::string symbols = form.substr(form.find('('));
    const std::size_t n = records.size();
    if (n != static_cast<std::size_t>(f.arity))
        return concat(f.name, " takes ", std::to_string(f.arity),
                      f.arity == 1 ? " argument " : " arguments ", symbols, ", got ",
                      std::to_string(n));
    for (std::size_t i = 0; i < n; ++i)
        if (records[i].type != INTGR && records[i].type != CMPLX)
            return concat(f.name, ": argument ", std::to_string(i + 1), " (", f.roles[i],
                          ") is a string; it must be a number");
    return concat(f.name, " rejects this call");
}

// Reads, resolves and evaluates one call, printing its line; a rejected
// call is explained on standard error.
int evaluate(const library &lib, std::string_view text, const std::string &where)
{
    parse_result r = parse_call(text, false);
    if (!r.ok) {
        report_syntax(text, r.error, where);
        return exit_rejected;
    }
    call &c = r.parsed;
    const mathphys_function f = lib.lookup(c.name);
    if (f == nullptr) {
        report_unknown(lib, c, where);
        return exit_rejected;
    }
    std::vector<value> records = c.records();
    const value result = f(static_cast<int>(records.size()), records.data(), nullptr);
    bool ok = false;
    const std::string shown = show_result(result, ok);
    put(concat(c.text, " = ", shown, "\n"));
    if (result.type == INVALID_VALUE)
        say(concat("mathphys: ", where, why_rejected(*find_function(c.name), records), "\n"));
    return ok ? exit_ok : exit_rejected;
}

enum class line_read { line, too_long, end };

// Reads the next line of standard input into `line`, without its newline
// and without its comment, which is read through and dropped: a comment
// costs no memory however long it is.  A line whose part before the comment
// exceeds max_line bytes is read through too and comes back as too_long.
// Throws std::bad_alloc when the line cannot be held.
line_read read_line(std::string &line)
{
    line.clear();
    bool quoted = false;
    bool escaped = false;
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
        // A '#' outside a string starts the comment, as strip_comment reads it.
        if (escaped)
            escaped = false;
        else if (quoted && c == '\\')
            escaped = true;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '#' && !quoted)
            comment = true;
        if (comment)
            continue;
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

// Evaluates the calls of standard input, one per line; exit_usage when the
// input cannot be read.
int evaluate_stdin(const library &lib)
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
        if (evaluate(lib, line, where) != exit_ok)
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

// Each export in three lines: its call form and what it computes, the role
// of each argument, and its domain, within 80 columns.
int list_functions(const library &lib)
{
    std::string out = lib.path() + "\n";
    std::string missing;
    for (const function_info &f : function_table()) {
        if (lib.lookup(f.name) == nullptr) {
            missing += missing.empty() ? "" : ", ";
            missing += f.name;
            continue;
        }
        std::string form = "  " + signature(f);
        form.resize(std::max<std::size_t>(form.size() + 2, 20), ' ');
        std::string roles;
        for (int i = 0; i < f.arity && i < 3; ++i) {
            roles += i > 0 ? ", " : "";
            roles += f.roles[i];
        }
        const std::string indent(20, ' ');
        out += concat(form, f.what, "\n", indent, roles, "\n", indent, "domain: ", domain(f), "\n");
    }
    put(out);
    if (!missing.empty())
        say(concat("mathphys: the library does not export: ", missing, "\n"));
    return exit_ok;
}

struct range {
    double a = 0.0, b = 0.0;
    long n = 0;
    // x_i = A + (B - A) * i / (N - 1) in doubles, rounded at each step from
    // left to right, and x_(N-1) = B exactly.  Where (B - A) * i overflows
    // (ends near the largest doubles) the same steps are taken in long
    // double, whose range holds them, and the point rounded once to double.
    double at(long i) const
    {
        if (i == n - 1)
            return b;
        const auto di = static_cast<double>(i);
        const double step = (b - a) * di;
        if (std::isfinite(step))
            return a + step / static_cast<double>(n - 1);
        const long double wide = static_cast<long double>(b) - a;
        return static_cast<double>(a + wide * di / static_cast<long double>(n - 1));
    }
};

bool parse_range(std::string_view text, range &r, std::string &error)
{
    const auto c1 = text.find(':');
    const auto c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string_view::npos || text.find(':', c2 + 1) != std::string_view::npos) {
        error = "--range takes A:B:N, e.g. -1.5:1.5:301";
        return false;
    }
    if (!parse_real(text.substr(0, c1), r.a) ||
        !parse_real(text.substr(c1 + 1, c2 - c1 - 1), r.b)) {
        error = "--range: A and B must be numbers";
        return false;
    }
    if (!std::isfinite(r.a) || !std::isfinite(r.b)) {
        error = "--range: A and B must be finite";
        return false;
    }
    if (r.a == r.b) {
        error = "--range: A and B must differ";
        return false;
    }
    const std::string_view count = text.substr(c2 + 1);
    long n = 0;
    bool digits = !count.empty() && count.size() <= 8;
    for (char ch : count)
        digits = digits && ch >= '0' && ch <= '9';
    if (digits)
        for (char ch : count)
            n = n * 10 + (ch - '0');
    if (!digits || n < 2 || n > max_points) {
        error = "--range: N must be an integer from 2 to " + std::to_string(max_points);
        return false;
    }
    r.n = n;
    return true;
}

// A call of the table, read and resolved.
struct table_call {
    call parsed;
    mathphys_function f = nullptr;

    bool evaluate(double x, double &y)
    {
        std::vector<value> records = parsed.records(x);
        const value r = f(static_cast<int>(records.size()), records.data(), nullptr);
        if (r.type != CMPLX)
            return false;
        y = r.v.cmplx_val.real;
        return true;
    }
};

bool prepare(const library &lib, const std::string &given, double x0, table_call &t)
{
    const std::string_view text = strip_comment(given);
    parse_result r = parse_call(text, true);
    if (!r.ok) {
        report_syntax(text, r.error, "");
        return false;
    }
    t.parsed = std::move(r.parsed);
    if (!t.parsed.has_placeholder()) {
        say(concat("mathphys: ", shown_call(t.parsed.text),
                   ": a table call needs the placeholder x among its arguments\n"));
        return false;
    }
    t.f = lib.lookup(t.parsed.name);
    if (t.f == nullptr) {
        report_unknown(lib, t.parsed, "");
        return false;
    }
    // Whether a call is rejected depends on the count and types only, not on
    // the value of x: one trial call finds out.
    double y = 0.0;
    if (!t.evaluate(x0, y)) {
        say(concat("mathphys: ", shown_call(t.parsed.text), ": the function rejects this call: ",
                   why_rejected(*find_function(t.parsed.name), t.parsed.records(x0)), "\n"));
        return false;
    }
    return true;
}

// Where a column of a table is NaN: how many points, and the first few runs
// of consecutive NaN points as ranges of x.
class nan_points {
public:
    void add(double x, double y)
    {
        const bool nan = std::isnan(y);
        if (nan) {
            ++count_;
            if (!in_run_) {
                ++runs_;
                if (runs_ <= shown_runs)
                    shown_.emplace_back(x, x);
            } else if (runs_ <= shown_runs) {
                shown_.back().second = x;
            }
        }
        in_run_ = nan;
        ++points_;
    }

    long count() const { return count_; }
    bool all() const { return count_ == points_; }

    // "gsl_Pn(2, x) is NaN at 100 of 201 points: x from -2 to -1.01, x from
    // 1.01 to 2" in one line.
    std::string report(const std::string &call) const
    {
        std::string s = concat("mathphys: ", shown_call(call), " is NaN at ",
                               std::to_string(count_), " of ", std::to_string(points_),
                               " points: ");
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            const auto &[from, to] = shown_[i];
            s += i == 0 ? "" : ", ";
            s += from == to ? concat("x = ", shortest(from))
                            : concat("x from ", shortest(from), " to ", shortest(to));
        }
        if (runs_ > shown_runs)
            s += concat(" and in ", std::to_string(runs_ - shown_runs), " more runs");
        return s + "\n";
    }

private:
    static constexpr long shown_runs = 3;
    long count_ = 0, points_ = 0, runs_ = 0;
    bool in_run_ = false;
    std::vector<std::pair<double, double>> shown_;
};

// One line on standard error for each call that has NaN points.
void report_nans(const std::vector<table_call> &calls, const std::vector<nan_points> &nans)
{
    for (std::size_t k = 0; k < calls.size(); ++k)
        if (nans[k].count() > 0)
            say(nans[k].report(calls[k].parsed.text));
}

struct picture {
    std::string file;  // where the SVG goes ("-": standard output)
    std::string title; // empty: made from the calls
    bool have_ylim = false;
    double ylo = 0.0;
    double yhi = 0.0;
};

// The calls, with the minus sign of the ticks in their numbers.
std::string default_title(const std::vector<table_call> &calls, bool parametric, const range &r)
{
    if (parametric)
        return typeset_minus(concat("(", calls[0].parsed.text, ", ", calls[1].parsed.text,
                                    ") for x from ", shortest(r.a), " to ", shortest(r.b)));
    std::string t;
    for (const table_call &c : calls) {
        t += t.empty() ? "" : ", ";
        t += c.parsed.text;
    }
    return typeset_minus(t);
}

// Writes all of `text` to `fd`; false with errno set when a write fails.
bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool cannot_write(const std::string &file, int error)
{
    say(concat("mathphys: cannot write ", shown_path(file), ": ", reason(error), "\n"));
    return false;
}

// Writes `text` into `file` ("-": standard output).  A regular file, or one
// that does not exist yet, is replaced whole or not at all: the text goes
// into a new file beside it, which is synced to the disk and then renamed
// over it, so that a failed write (a full disk, a file size limit, no
// memory) leaves the old file as it was and no scratch file behind.  The new
// file takes the old one's permissions (or those a new file gets).  Any
// other file (a device such as /dev/null, a pipe) is written in place.
bool write_file(const std::string &file, const std::string &text)
{
    if (file == "-") {
        put(text);
        return true;
    }
    // A symbolic link is followed: the file it names is replaced.
    std::string target = file;
    struct stat st {};
    const bool exists = stat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return cannot_write(file, errno);
        const bool ok = write_all(fd, text);
        const int error = errno;
        if (close(fd) != 0 && ok)
            return cannot_write(file, errno);
        return ok || cannot_write(file, error);
    }
    if (exists) {
        char *real = realpath(file.c_str(), nullptr);
        if (real != nullptr)
            target = real;
        std::free(real);
    }
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string scratch = concat(dir, slash == std::string::npos ? "/." : ".", base, ".XXXXXX");
    const int fd = mkstemp(scratch.data());
    if (fd < 0)
        return cannot_write(file, errno);
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0); // read the mask, then put it back
        umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = fchmod(fd, mode) == 0 && write_all(fd, text) && fsync(fd) == 0;
    int error = errno;
    const bool closed = close(fd) == 0;
    if (ok && !closed)
        error = errno;
    if (!ok || !closed || rename(scratch.c_str(), target.c_str()) != 0) {
        if (ok && closed)
            error = errno;
        unlink(scratch.c_str());
        return cannot_write(file, error);
    }
    // The new name on the disk too (a failure here loses nothing written).
    const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        static_cast<void>(fsync(d));
        close(d);
    }
    return true;
}

// Prints the rows of the table as they are computed: x and the value of
// each call, tab-separated.  Nothing is kept from one row to the next but
// where each call is NaN, reported at the end.
int print_rows(std::vector<table_call> &calls, const range &r)
{
    int status = exit_ok;
    std::string row;
    std::vector<nan_points> nans(calls.size());
    for (long i = 0; i < r.n; ++i) {
        const double x = r.at(i);
        row = shortest(x);
        for (std::size_t k = 0; k < calls.size(); ++k) {
            double y = 0.0;
            row += '\t';
            if (calls[k].evaluate(x, y)) {
                row += shortest(y);
                nans[k].add(x, y);
            } else {
                row += "invalid";
                status = exit_rejected;
            }
        }
        row += '\n';
        put(row);
    }
    report_nans(calls, nans);
    return status;
}

// Tabulates the calls over the range: printed as rows of tab-separated
// columns, or drawn into an SVG picture when `pic` names a file.  A
// parametric table has two calls, drawn as the curve (first, second).
int tabulate(const library &lib, const std::vector<std::string> &texts, const range &r,
             bool parametric, const picture &pic)
{
    std::vector<table_call> calls(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!prepare(lib, texts[i], r.a, calls[i]))
            return exit_rejected;
    if (pic.file.empty())
        return print_rows(calls, r);

    int status = exit_ok;
    const double rejected = std::nan("");
    std::vector<double> xs(static_cast<std::size_t>(r.n));
    std::vector<std::vector<double>> columns(calls.size(), std::vector<double>(xs.size()));
    std::vector<nan_points> nans(calls.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = r.at(static_cast<long>(i));
        for (std::size_t k = 0; k < calls.size(); ++k) {
            double y = 0.0;
            if (calls[k].evaluate(xs[i], y)) {
                columns[k][i] = y;
                nans[k].add(xs[i], y);
            } else {
                columns[k][i] = rejected; // drawn as a break in the line
                status = exit_rejected;
            }
        }
    }
    report_nans(calls, nans);
    // A picture with no point to draw is not written: the calls give
    // nothing over this range.
    bool drawable = false;
    for (std::size_t i = 0; i < xs.size() && !drawable; ++i) {
        if (parametric) {
            drawable = std::isfinite(columns[0][i]) && std::isfinite(columns[1][i]);
        } else {
            for (const std::vector<double> &c : columns)
                drawable = drawable || std::isfinite(c[i]);
        }
    }
    if (!drawable) {
        say(concat("mathphys: nothing to draw: every value from x = ", shortest(r.a), " to ",
                   shortest(r.b), " is NaN or infinite",
                   pic.file == "-" ? "" : concat("; ", shown_path(pic.file), " is left as it was"),
                   "\n"));
        return exit_rejected;
    }

    plot_layout layout;
    layout.title = pic.title.empty() ? default_title(calls, parametric, r) : pic.title;
    layout.have_ylim = pic.have_ylim;
    layout.ylo = pic.ylo;
    layout.yhi = pic.yhi;
    std::vector<series> data;
    if (parametric) {
        layout.equal_aspect = true;
        layout.width = 640; // nearly square: one unit is as long on both axes
        layout.height = 600;
        layout.xlabel = typeset_minus(calls[0].parsed.text);
        layout.ylabel = typeset_minus(calls[1].parsed.text);
        data.push_back({layout.title, std::move(columns[0]), std::move(columns[1])});
    } else {
        layout.xlabel = "x";
        if (calls.size() == 1)
            layout.ylabel = typeset_minus(calls[0].parsed.text);
        for (std::size_t k = 0; k < calls.size(); ++k)
            data.push_back({typeset_minus(calls[k].parsed.text), xs, std::move(columns[k])});
    }
    if (!write_file(pic.file, render_svg(layout, data)))
        return exit_usage;
    return status;
}

struct options {
    std::string lib;
    bool list = false;
    char info = 0; // 'h' or 'V', the first of --help and --version given
    std::vector<std::string> tables;
    std::vector<std::string> parametric; // XCALL, YCALL
    std::string range_text;
    bool have_range = false;
    std::string svg, title, ylim_text;
    bool have_title = false, have_ylim = false;
    std::vector<std::string> calls; // "-" stands for standard input
};

int usage_error(const std::string &message)
{
    say(concat("mathphys: ", message, "\n(mathphys --help shows the usage)\n"));
    return exit_usage;
}

const char short_options[] = ":L:t:p:r:s:y:T:lhV";
const option long_options[] = {
    {"lib", required_argument, nullptr, 'L'},
    {"table", required_argument, nullptr, 't'},
    {"parametric", required_argument, nullptr, 'p'},
    {"range", required_argument, nullptr, 'r'},
    {"svg", required_argument, nullptr, 's'},
    {"ylim", required_argument, nullptr, 'y'},
    {"title", required_argument, nullptr, 'T'},
    {"list", no_argument, nullptr, 'l'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "--table" for 't', and so on.
std::string long_name(int code)
{
    for (const option &o : long_options)
        if (o.name != nullptr && o.val == code)
            return concat("--", o.name);
    return concat("-", std::string(1, static_cast<char>(code)));
}

// What an option lacking its value needs.
std::string needs(int code)
{
    switch (code) {
    case 'L':
        return "--lib needs a PATH";
    case 't':
        return "--table needs a CALL, e.g. --table 'Tn(3, x)'";
    case 'p':
        return "--parametric needs two calls, e.g. --parametric 'C(x)' 'S(x)'";
    case 'r':
        return "--range needs A:B:N, e.g. --range -1.5:1.5:301";
    case 's':
        return "--svg needs a FILE";
    case 'y':
        return "--ylim needs A:B, e.g. --ylim -5:5";
    default:
        return "--title needs a TEXT";
    }
}

// The message for an option getopt_long did not accept, `arg` as given.
std::string bad_option(std::string_view arg, int code)
{
    if (arg.substr(0, 2) != "--")
        return concat("unknown option -", std::string(1, static_cast<char>(code)));
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const option &o : long_options) {
        if (o.name == nullptr || std::string_view(o.name).substr(0, name.size()) != name)
            continue;
        if (name == o.name)
            return concat("--", name, " takes no value");
        matches += concat(count > 0 ? ", " : "", "--", o.name);
        ++count;
    }
    if (count == 0 || name.empty())
        return concat("unknown option --", name);
    if (count == 1)
        return concat(matches, " takes no value");
    return concat("ambiguous option --", name, " (", matches, ")");
}

// Parses the command line into `o`; returns -1 when all is well, else the
// exit status.  Single-value options may be given once.
int parse_options(int argc, char **argv, options &o)
{
    opterr = 0; // the messages are ours
    bool have_lib = false;
    bool have_svg = false;
    auto once = [](bool &seen, int code) {
        if (seen)
            return usage_error(long_name(code) + " may be given only once");
        seen = true;
        return -1;
    };
    for (;;) {
        const int at = optind;
        // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread, at start-up
        const int c = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (c == -1)
            break;
        int e = -1;
        switch (c) {
        case 'L':
            e = once(have_lib, c);
            o.lib = optarg;
            if (e < 0 && o.lib.empty())
                return usage_error(needs(c));
            break;
        case 't':
            o.tables.emplace_back(optarg);
            break;
        case 'p': {
            bool seen = !o.parametric.empty();
            e = once(seen, c);
            // The second call is the word after the first.
            if (optind >= argc || argv[optind][0] == '-')
                return usage_error(needs(c));
            o.parametric = {optarg, argv[optind]};
            ++optind;
            break;
        }
        case 'r':
            e = once(o.have_range, c);
            o.range_text = optarg;
            break;
        case 's':
            e = once(have_svg, c);
            o.svg = optarg;
            if (e < 0 && o.svg.empty())
                return usage_error(needs(c));
            break;
        case 'y':
            e = once(o.have_ylim, c);
            o.ylim_text = optarg;
            break;
        case 'T':
            e = once(o.have_title, c);
            o.title = optarg;
            break;
        case 'l':
            o.list = true;
            break;
        case 'h':
        case 'V':
            // The first of them is acted on, as GNU tools do.
            if (o.info == 0)
                o.info = static_cast<char>(c);
            break;
        case ':':
            return usage_error(needs(optopt));
        default:
            // An unknown short option leaves optind on its word while the
            // bundle goes on; a long one has moved past it.
            return usage_error(bad_option(argv[optind > at ? optind - 1 : at], optopt));
        }
        if (e >= 0)
            return e;
    }
    for (int i = optind; i < argc; ++i)
        o.calls.emplace_back(argv[i]);
    return -1;
}

int run(int argc, char **argv)
{
    options o;
    if (const int e = parse_options(argc, argv, o); e >= 0)
        return e;
    if (o.info == 'h') {
        put(usage_text);
        return exit_ok;
    }
    if (o.info == 'V') {
        // The plug-in the command loads contains GSL, so what is distributed
        // together is covered by the GPL, version 3 or later.
        put("mathphys " MATHPHYS_VERSION "\n"
            "License GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>: the plug-in "
            "contains GSL; the sources of mathphys are MIT-licensed.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
        return exit_ok;
    }
    const bool tabulating = !o.tables.empty() || !o.parametric.empty();
    if (!o.tables.empty() && !o.parametric.empty())
        return usage_error("--table and --parametric do not mix");
    if (tabulating && !o.calls.empty())
        return usage_error(
            concat("calls and --table/--parametric do not mix: give the calls separately (",
                   shown_call(o.calls.front()), ")"));
    if (tabulating && !o.have_range)
        return usage_error("a table needs --range A:B:N");
    if (!tabulating && o.have_range)
        return usage_error("--range belongs to --table or --parametric");
    if (o.svg.empty() && (o.have_ylim || o.have_title))
        return usage_error("--ylim and --title belong to --svg");
    if (!tabulating && !o.svg.empty())
        return usage_error("--svg draws a --table or --parametric call");
    picture pic;
    pic.file = o.svg;
    pic.title = o.title;
    if (o.have_ylim) {
        const auto colon = o.ylim_text.find(':');
        pic.have_ylim = true;
        if (colon == std::string::npos ||
            !parse_real(std::string_view(o.ylim_text).substr(0, colon), pic.ylo) ||
            !parse_real(std::string_view(o.ylim_text).substr(colon + 1), pic.yhi) ||
            !std::isfinite(pic.ylo) || !std::isfinite(pic.yhi) || !(pic.ylo < pic.yhi) ||
            !std::isfinite(pic.yhi - pic.ylo))
            return usage_error("--ylim takes A:B with finite A < B, e.g. --ylim -5:5");
    }
    if (o.list && (tabulating || !o.calls.empty()))
        return usage_error("--list takes no calls");
    range r;
    if (o.have_range) {
        std::string error;
        if (!parse_range(o.range_text, r, error))
            return usage_error(error);
    }
    const std::size_t drawn = o.tables.empty() ? 2 : o.tables.size();
    if (!pic.file.empty() && !o.tables.empty() && drawn > max_picture_calls)
        return usage_error(concat("a picture draws at most ", std::to_string(max_picture_calls),
                                  " calls; this one has ", std::to_string(drawn)));
    if (!pic.file.empty() && static_cast<long>(drawn) * r.n > max_picture_values)
        return usage_error(concat("a picture holds at most ", std::to_string(max_picture_values),
                                  " values (calls times points); this one would hold ",
                                  std::to_string(static_cast<long>(drawn) * r.n),
                                  ": use a smaller N in --range"));

    library lib;
    std::string error;
    if (!(o.lib.empty() ? lib.open_default(error) : lib.open(o.lib, error))) {
        say(concat("mathphys: cannot load the plug-in: ", error, "\n"));
        return exit_usage;
    }

    if (o.list)
        return list_functions(lib);
    if (tabulating)
        return tabulate(lib, o.tables.empty() ? o.parametric : o.tables, r, !o.parametric.empty(),
                        pic);

    if (o.calls.empty()) {
        if (isatty(STDIN_FILENO) != 0)
            say("mathphys: reading calls from standard input, one per line, until the end of "
                "the input (Ctrl-D); mathphys --help shows the usage\n");
        o.calls.emplace_back("-");
    }
    int status = exit_ok;
    bool stdin_read = false;
    for (const std::string &text : o.calls) {
        int s = exit_ok;
        if (text == "-") {
            if (stdin_read)
                continue;
            stdin_read = true;
            s = evaluate_stdin(lib);
            if (s == exit_usage)
                return s;
        } else {
            // A '#' comment ends a call here too, as on an input line.
            s = evaluate(lib, strip_comment(text), "");
        }
        if (s != exit_ok)
            status = exit_rejected;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // A write beyond the file size limit then fails with EFBIG, which is
    // reported (and a picture's old file kept), instead of ending the
    // command with a signal.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    int status = exit_ok;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc &) {
        say_fixed("mathphys: out of memory: Cannot allocate memory\n");
        status = exit_usage;
    } catch (const std::length_error &) {
        say_fixed("mathphys: out of memory: Cannot allocate memory\n");
        status = exit_usage;
    }
    flush();
    return status;
}
