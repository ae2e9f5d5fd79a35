// mathphys: calls the functions of the plug-in from the command line.
//
//   mathphys 'Hn(3, 2)' 'Tn(2, 0.5)'          one line per call
//   mathphys < calls.txt                      calls from standard input
//   mathphys --table 'Tn(3, x)' --range -1.5:1.5:301
//   mathphys --list
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>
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
constexpr int exit_usage = 2;    // bad options, or the plug-in cannot be loaded

constexpr long max_points = 1000000;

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
wrong count or a record of the wrong type.

Each call prints one line, the call as typed and its result:
  Hn(3, 2) = 40
A result is the shortest decimal that reads back to the same double; a call
the function rejects (an INVALID_VALUE result) prints "= invalid".  A call
that cannot be read is reported on standard error with its column.

With no CALL, or with "-" among them, calls are read from standard input, one
per line; blank lines and lines starting with # are skipped.

Options:
  --lib PATH       load this plug-in instead of the one installed or built
                   beside the command (a PATH without '/' is searched for by
                   the dynamic loader)
  --table CALL     tabulate CALL, in which the placeholder x stands for one or
                   more arguments (passed as CMPLX records); may be repeated,
                   one column per call
  --parametric XCALL YCALL
                   tabulate two calls of the parameter x together: the points
                   (XCALL, YCALL), e.g. --parametric 'C(x)' 'S(x)'
  --range A:B:N    N equally spaced values of x from A to B, both included
                   (A and B finite, N from 2 to 1000000)
  --svg FILE       draw the table as an SVG line plot into FILE ("-" for
                   standard output) instead of printing it: one line per
                   --table call with a legend, or the curve of --parametric;
                   a NaN or infinite value breaks the line
  --ylim A:B       the y window of the plot (default: the range of the
                   values, or their bulk when a few lie far outside it)
  --title TEXT     the title of the plot (default: the calls)
  --list           list the functions the library exports, with their arity
                   and the role of each argument
  --help           show this text
  --version        show the version

A table prints one row per x: x and the value of each call, separated by tabs.
Example: mathphys --table 'Tn(3, x)' --table 'Tn(4, x)' --range -1:1:201 --svg t.svg

Exit status: 0 when every call succeeded; 1 when any call was rejected, could
not be read or names a function the library does not export; 2 for a usage
error or when the plug-in cannot be loaded.
)";

// Writes `s` to `f`; a failure to write standard output is reported when the
// command ends.
bool output_failed = false;
void put(std::FILE *f, std::string_view s)
{
    if (std::fwrite(s.data(), 1, s.size(), f) != s.size())
        output_failed = true;
}

void print_caret(const std::string_view text, std::size_t offset)
{
    std::string line = "  ";
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const char c = text[i];
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue;
        line += c == '\t' ? '\t' : ' ';
    }
    line += '^';
    std::string shown(text);
    for (char &c : shown)
        if (c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            c = '?';
    put(stderr, concat("  ", shown, "\n", line, "\n"));
}

// Reports a call that cannot be read; `where` is "" or "line N, ".
void report_syntax(std::string_view text, const syntax_error &e, const std::string &where)
{
    put(stderr,
        concat("mathphys: ", where, "column ", std::to_string(e.column), ": ", e.message, "\n"));
    print_caret(text, e.offset);
}

void report_unknown(const call &c, const std::string &where)
{
    put(stderr,
        concat("mathphys: ", where, c.text, ": the library does not export a function named '",
               c.name, "' (mathphys --list shows those it does)\n"));
}

// Reads, resolves and evaluates one call, printing its line.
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
        report_unknown(c, where);
        return exit_rejected;
    }
    std::vector<value> records = c.records();
    const value result = f(static_cast<int>(records.size()), records.data(), nullptr);
    bool ok = false;
    const std::string shown = show_result(result, ok);
    std::printf("%s = %s\n", c.text.c_str(), shown.c_str());
    return ok ? exit_ok : exit_rejected;
}

int evaluate_stdin(const library &lib)
{
    int status = exit_ok;
    std::string line;
    for (long number = 1; std::getline(std::cin, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t\f\v");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (evaluate(lib, line, "line " + std::to_string(number) + ", ") != exit_ok)
            status = exit_rejected;
        // One result per line as it comes, for a script at the other end of a pipe.
        if (std::fflush(stdout) != 0)
            output_failed = true;
    }
    return status;
}

int list_functions(const library &lib)
{
    std::printf("%s\n", lib.path().c_str());
    std::string missing;
    for (const function_info &f : function_table()) {
        if (lib.lookup(f.name) == nullptr) {
            missing += missing.empty() ? "" : ", ";
            missing += f.name;
            continue;
        }
        std::string roles;
        for (int i = 0; i < f.arity && i < 3; ++i) {
            roles += i > 0 ? ", " : "";
            roles += f.roles[i];
        }
        std::printf("  %-18s arity %d  %-50s %s\n", signature(f).c_str(), f.arity, roles.c_str(),
                    f.what);
    }
    if (!missing.empty())
        put(stderr, concat("mathphys: the library does not export: ", missing, "\n"));
    return exit_ok;
}

struct range {
    double a = 0.0, b = 0.0;
    long n = 0;
    double at(long i) const
    {
        if (i == n - 1)
            return b;
        return a + (b - a) * static_cast<double>(i) / static_cast<double>(n - 1);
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
    if (!std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.b - r.a)) {
        error = "--range: A, B and B - A must be finite";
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

bool prepare(const library &lib, const std::string &text, double x0, table_call &t)
{
    parse_result r = parse_call(text, true);
    if (!r.ok) {
        report_syntax(text, r.error, "");
        return false;
    }
    t.parsed = std::move(r.parsed);
    if (!t.parsed.has_placeholder()) {
        put(stderr, concat("mathphys: ", t.parsed.text,
                           ": a table call needs the placeholder x among its arguments\n"));
        return false;
    }
    t.f = lib.lookup(t.parsed.name);
    if (t.f == nullptr) {
        report_unknown(t.parsed, "");
        return false;
    }
    // Whether a call is rejected depends on the count and types only, not on
    // the value of x: one trial call finds out.
    double y = 0.0;
    if (!t.evaluate(x0, y)) {
        put(stderr, concat("mathphys: ", t.parsed.text,
                           ": the function rejects this call (wrong argument count or type)\n"));
        return false;
    }
    return true;
}

struct picture {
    std::string file;  // where the SVG goes ("-": standard output)
    std::string title; // empty: made from the calls
    bool have_ylim = false;
    double ylo = 0.0;
    double yhi = 0.0;
};

std::string default_title(const std::vector<table_call> &calls, bool parametric, const range &r)
{
    std::string t;
    if (parametric) {
        return concat("(", calls[0].parsed.text, ", ", calls[1].parsed.text, ") for x from ",
                      shortest(r.a), " to ", shortest(r.b));
    }
    for (const table_call &c : calls) {
        t += t.empty() ? "" : ", ";
        t += c.parsed.text;
    }
    return t;
}

bool write_file(const std::string &file, const std::string &text)
{
    if (file == "-") {
        put(stdout, text);
        return true;
    }
    std::FILE *f = std::fopen(file.c_str(), "w");
    if (f == nullptr) {
        const std::string why = std::error_code(errno, std::generic_category()).message();
        put(stderr, concat("mathphys: cannot write ", file, ": ", why, "\n"));
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) {
        put(stderr, concat("mathphys: cannot write ", file, "\n"));
        return false;
    }
    return true;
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
    int status = exit_ok;
    const double rejected = std::nan("");
    std::vector<double> xs(static_cast<std::size_t>(r.n));
    std::vector<std::vector<double>> columns(calls.size(), std::vector<double>(xs.size()));
    std::vector<std::vector<char>> valid(calls.size(), std::vector<char>(xs.size(), 1));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = r.at(static_cast<long>(i));
        for (std::size_t k = 0; k < calls.size(); ++k) {
            double y = 0.0;
            if (calls[k].evaluate(xs[i], y)) {
                columns[k][i] = y;
            } else {
                columns[k][i] = rejected; // drawn as a break in the line
                valid[k][i] = 0;
                status = exit_rejected;
            }
        }
    }

    if (pic.file.empty()) {
        std::string row;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            row = shortest(xs[i]);
            for (std::size_t k = 0; k < calls.size(); ++k) {
                row += '\t';
                row += valid[k][i] ? shortest(columns[k][i]) : "invalid";
            }
            row += '\n';
            put(stdout, row);
        }
        return status;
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
        layout.xlabel = calls[0].parsed.text;
        layout.ylabel = calls[1].parsed.text;
        data.push_back({layout.title, columns[0], columns[1]});
    } else {
        layout.xlabel = "x";
        if (calls.size() == 1)
            layout.ylabel = calls[0].parsed.text;
        for (std::size_t k = 0; k < calls.size(); ++k)
            data.push_back({calls[k].parsed.text, xs, columns[k]});
    }
    if (!write_file(pic.file, render_svg(layout, data)))
        return exit_usage;
    return status;
}

struct options {
    std::string lib;
    bool list = false, help = false, version = false;
    std::vector<std::string> tables;
    std::vector<std::string> parametric; // XCALL, YCALL
    std::string range_text;
    bool have_range = false;
    std::string svg, title, ylim_text;
    bool have_ylim = false;
    std::vector<std::string> calls; // "-" stands for standard input
};

int usage_error(const std::string &message)
{
    put(stderr, concat("mathphys: ", message, "\n(mathphys --help shows the usage)\n"));
    return exit_usage;
}

// Parses the command line into `o`; returns -1 when all is well, else the
// exit status.
int parse_options(int argc, char **argv, options &o)
{
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options_end || arg == "-" || arg.substr(0, 1) != "-") {
            o.calls.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        std::string_view name = arg;
        std::string inline_value;
        bool has_inline = false;
        if (arg.substr(0, 2) == "--") {
            const auto eq = arg.find('=');
            if (eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inline_value = std::string(arg.substr(eq + 1));
                has_inline = true;
            }
        }
        auto take = [&](std::string &out) -> bool {
            if (has_inline) {
                out = inline_value;
                has_inline = false;
                return true;
            }
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        auto flag = [&](bool &b) -> int {
            if (has_inline)
                return usage_error(std::string(name) + " takes no value");
            b = true;
            return -1;
        };
        std::string v;
        if (name == "--help" || name == "-h") {
            if (const int e = flag(o.help); e >= 0)
                return e;
        } else if (name == "--version" || name == "-V") {
            if (const int e = flag(o.version); e >= 0)
                return e;
        } else if (name == "--list" || name == "-l") {
            if (const int e = flag(o.list); e >= 0)
                return e;
        } else if (name == "--lib") {
            if (!take(o.lib) || o.lib.empty())
                return usage_error("--lib needs a PATH");
        } else if (name == "--table") {
            if (!take(v))
                return usage_error("--table needs a CALL, e.g. --table 'Tn(3, x)'");
            o.tables.push_back(v);
        } else if (name == "--parametric") {
            std::string y;
            if (has_inline || !take(v) || !take(y))
                return usage_error("--parametric needs two calls, e.g. --parametric 'C(x)' 'S(x)'");
            if (!o.parametric.empty())
                return usage_error("--parametric may be given once");
            o.parametric = {v, y};
        } else if (name == "--svg") {
            if (!take(o.svg) || o.svg.empty())
                return usage_error("--svg needs a FILE");
        } else if (name == "--title") {
            if (!take(o.title))
                return usage_error("--title needs a TEXT");
        } else if (name == "--ylim") {
            if (!take(o.ylim_text))
                return usage_error("--ylim needs A:B, e.g. --ylim -5:5");
            o.have_ylim = true;
        } else if (name == "--range") {
            if (!take(o.range_text))
                return usage_error("--range needs A:B:N, e.g. --range -1.5:1.5:301");
            o.have_range = true;
        } else {
            return usage_error("unknown option " + std::string(name));
        }
    }
    return -1;
}

int run(int argc, char **argv)
{
    options o;
    if (const int e = parse_options(argc, argv, o); e >= 0)
        return e;
    if (o.help) {
        put(stdout, usage_text);
        return exit_ok;
    }
    if (o.version) {
        // The plug-in the command loads contains GSL, so what is distributed
        // together is covered by the GPL, version 3 or later.
        put(stdout, "mathphys " MATHPHYS_VERSION "\n"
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
        return usage_error("calls and --table/--parametric do not mix: give the calls separately");
    if (tabulating && !o.have_range)
        return usage_error("a table needs --range A:B:N");
    if (!tabulating && o.have_range)
        return usage_error("--range belongs to --table or --parametric");
    if (o.svg.empty() && (o.have_ylim || !o.title.empty()))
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

    library lib;
    std::string error;
    if (!(o.lib.empty() ? lib.open_default(error) : lib.open(o.lib, error))) {
        put(stderr, concat("mathphys: cannot load the plug-in: ", error, "\n"));
        return exit_usage;
    }

    if (o.list)
        return list_functions(lib);
    if (tabulating)
        return tabulate(lib, o.tables.empty() ? o.parametric : o.tables, r, !o.parametric.empty(),
                        pic);

    if (o.calls.empty())
        o.calls.emplace_back("-");
    int status = exit_ok;
    bool stdin_read = false;
    for (const std::string &text : o.calls) {
        int s = exit_ok;
        if (text == "-") {
            if (stdin_read)
                continue;
            stdin_read = true;
            s = evaluate_stdin(lib);
        } else {
            s = evaluate(lib, text, "");
        }
        if (s != exit_ok)
            status = exit_rejected;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const int status = run(argc, argv);
    if (std::fflush(stdout) != 0 || output_failed) {
        put(stderr, "mathphys: cannot write the output\n");
        return exit_usage;
    }
    return status;
}
