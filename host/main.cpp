// mathphys: calls the functions of the plug-in from the command line.
//
//   mathphys 'Hn(3, 2)' 'Tn(2, 0.5)'          one line per call
//   mathphys < calls.txt                      calls from standard input
//   mathphys --table 'Tn(3, x)' --range -1.5:1.5:301
//   mathphys --list
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "call.h"
#include "diagnostics.h"
#include "format.h"
#include "input.h"
#include "library.h"
#include "mathphys/version.h"
#include "options.h"
#include "output.h"
#include "table.h"

namespace {

using namespace mathphys;

// Reads, resolves and evaluates one call, printing its line; a rejected
// call is explained on standard error.
int evaluate(const library &lib, std::string_view text, const std::string &where)
{
    // The call is parsed, then looked up, then run, and each failure returns at once, so a
    // rejected text gets one message and no result line.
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
    // The records stay in a named vector because they are used twice: passed to the function, then
    // handed to why_rejected when the result is invalid.
    std::vector<value> records = c.records();
    const value result = f(static_cast<int>(records.size()), records.data(), nullptr);
    bool ok = false;
    const std::string shown = show_result(result, ok);
    // The result line goes out before the explanation below. say flushes standard output first, so
    // the reason follows the line it belongs to.
    put(concat(c.text, " = ", shown, "\n"));
    // The pointer from find_function is not null here: lookup has returned a function, which it
    // does only for names in the table.
    if (result.type == INVALID_VALUE)
        say(concat("mathphys: ", where, why_rejected(*find_function(c.name), records), "\n"));
    return ok ? exit_ok : exit_rejected;
}

// Each export in three lines: its call form and what it computes, the role
// of each argument, and its domain, within 80 columns.
int list_functions(const library &lib)
{
    std::string out = lib.path() + "\n";
    std::string missing;
    for (const function_info &f : function_table()) {
        // A function the library lacks is gathered for one message after the list, and the status
        // stays exit_ok.
        if (lib.lookup(f.name) == nullptr) {
            missing += missing.empty() ? "" : ", ";
            missing += f.name;
            continue;
        }
        std::string form = "  " + signature(f);
        // Pads the call form to column 20, or to two spaces past its end when it is longer: "
        // Hn(n, x)" has 10 characters and grows to 20, while a form of 24 would grow to 26.
        form.resize(std::max<std::size_t>(form.size() + 2, 20), ' ');
        std::string roles;
        // roles holds three entries, so the index stays below 3 whatever arity says.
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

// Settles what the command line alone can decide first, so a usage error is reported without
// loading the plug-in; only then does it list, tabulate or evaluate. Memory exceptions pass
// through to main.
int run(int argc, char **argv)
{
    options o;
    if (const int e = parse_options(argc, argv, o); e >= 0)
        return e;
    // Comes before the checks on combinations, so --help still answers next to a --table that
    // lacks its --range.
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
    // --table takes a single word, so in --table 'Tn(3, x)' 'Tn(4, x)' the second call lands in
    // o.calls and is refused here instead of being dropped.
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
        // The npos test must come first: without a colon, colon + 1 would wrap to 0. The last test
        // refuses a window whose height overflows: -1e308:1e308 has finite ends, but their
        // difference is infinite as a double.
        if (colon == std::string::npos ||
            !parse_real(std::string_view(o.ylim_text).substr(0, colon), pic.ylo) ||
            !parse_real(std::string_view(o.ylim_text).substr(colon + 1), pic.yhi) ||
            !std::isfinite(pic.ylo) || !std::isfinite(pic.yhi) || !(pic.ylo < pic.yhi) ||
            !std::isfinite(pic.yhi - pic.ylo))
            return usage_error("--ylim takes A:B with finite A < B, e.g. --ylim -5:5");
    }
    // --list with --range or --svg has already been refused above, since both need a table.
    if (o.list && (tabulating || !o.calls.empty()))
        return usage_error("--list takes no calls");
    range r;
    if (o.have_range) {
        std::string error;
        if (!parse_range(o.range_text, r, error))
            return usage_error(error);
    }
    // --parametric always draws from two calls, hence the 2.
    const std::size_t drawn = o.tables.empty() ? 2 : o.tables.size();
    if (!pic.file.empty() && !o.tables.empty() && drawn > max_picture_calls)
        return usage_error(concat("a picture draws at most ", std::to_string(max_picture_calls),
                                  " calls; this one has ", std::to_string(drawn)));
    // With --svg a range has been parsed by now, so r.n is set. Two calls at N = 1000000 make
    // 2000000 values, the limit in the usage text, and pass; three make 3000000 and are refused.
    if (!pic.file.empty() && static_cast<long>(drawn) * r.n > max_picture_values)
        return usage_error(concat("a picture holds at most ", std::to_string(max_picture_values),
                                  " values (calls times points); this one would hold ",
                                  std::to_string(static_cast<long>(drawn) * r.n),
                                  ": use a smaller N in --range"));

    library lib;
    std::string error;
    // An empty o.lib means that --lib was not given, because parse_options refuses an empty PATH.
    if (!(o.lib.empty() ? lib.open_default(error) : lib.open(o.lib, error))) {
        say(concat("mathphys: cannot load the plug-in: ", error, "\n"));
        return exit_usage;
    }

    if (o.list)
        return list_functions(lib);
    if (tabulating)
        return tabulate(lib, o.tables.empty() ? o.parametric : o.tables, r, !o.parametric.empty(),
                        pic);

    // With no call given, a "-" is added, so standard input takes the same way through the loop as
    // when it is asked for. The notice appears only at a terminal, not for a pipe or a file.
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
            // Standard input is read once; a further "-" is skipped and leaves the status alone.
            if (stdin_read)
                continue;
            stdin_read = true;
            s = evaluate_stdin([&lib](std::string_view line, const std::string &where) {
                return evaluate(lib, line, where);
            });
            // Unlike a rejected call, exit_usage ends the run, and the calls after "-" are not
            // evaluated.
            if (s == exit_usage)
                return s;
        } else {
            // A '#' comment ends a call here too, as on an input line.
            s = evaluate(lib, strip_comment(text), "");
        }
        // A rejection sticks: a later success does not set the status back to 0.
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
        // Strings and vectors throw length_error when asked to grow past max_size(), so it is
        // reported as lack of memory too.
        say_fixed("mathphys: out of memory: Cannot allocate memory\n");
        status = exit_usage;
    }
    // Results may still sit in the stdio buffer, so a full disk can show only now; flush then ends
    // the command with status 2, whatever status holds.
    flush();
    return status;
}
