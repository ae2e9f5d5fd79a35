// The mathphys command, run as a process: what it prints on standard output
// and standard error and the status it exits with, for calls, options and
// the plug-in it loads.  Its messages about calls, standard input, and
// tables and pictures have test files of their own (host_*_test.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command.h"
#include "host_test.h"
#include "plugin.h"

namespace {

using namespace hosttest;

// One call, one line: the call as typed (trimmed) and its value.
struct value_row {
    const char *call;
    // The exact line expected, or null where the value is not pinned down; the test then checks
    // only that the call is echoed ahead of " = ".
    const char *line;
    // 0 whenever the function returns a number, even inf or nan; 1 when it rejects the call and
    // the line ends in "= invalid".
    int status;
};

// Each row is a process of its own with a single argument, so its status, its one output line and
// its silence on standard error belong to that call alone.
TEST(Command, PrintsOneLinePerCall)
{
    // Several rows lean on H_1(x) = 2x: 0.1 gives 0.2, the smallest subnormal 5e-324 gives 1e-323,
    // and 1e308 overflows to inf. Others are variants of Hn(3, 2) = 8 * 8 - 12 * 2 = 40: a degree
    // of 3.9 is cut to 3, and of the pairs {3, 7} and {2, -1.5} only the first parts count.
    const value_row rows[] = {
        {"Hn(3, 2)", "Hn(3, 2) = 40", 0},
        {"Hn(5, 0.5)", "Hn(5, 0.5) = 41", 0},
        {"Tn(2, 0.5)", "Tn(2, 0.5) = -0.5", 0},
        {"  Hn( 3 ,2 )  ", "Hn( 3 ,2 ) = 40", 0},
        // the shortest decimal that reads back to the same double
        {"Hn(1, 0.1)", "Hn(1, 0.1) = 0.2", 0},
        {"Hn(1, 1e300)", "Hn(1, 1e300) = 2e+300", 0},
        {"Hn(1, 5e-324)", "Hn(1, 5e-324) = 1e-323", 0},
        {"Hn(1, 1e308)", "Hn(1, 1e308) = inf", 0},
        {"Hn(0, nan)", "Hn(0, nan) = 1", 0},
        // a NaN prints without a sign, whatever its sign bit
        {"Hn(1, nan)", "Hn(1, nan) = nan", 0},
        {"Hn(1, -nan)", "Hn(1, -nan) = nan", 0},
        {"Hn(1, -inf)", "Hn(1, -inf) = -inf", 0},
        // literals of every kind: INTGR, CMPLX, {re, im}, STRING
        {"Hn(+3, +2.)", "Hn(+3, +2.) = 40", 0},
        {"Hn(3.9, 2e0)", "Hn(3.9, 2e0) = 40", 0},
        {"Hn(-3.9, 2)", "Hn(-3.9, 2) = 0", 0}, // the degree truncates to -3
        {"Hn({3, 7}, {2, -1.5})", "Hn({3, 7}, {2, -1.5}) = 40", 0},
        {"Hn(3, \"2\")", "Hn(3, \"2\") = invalid", 1},
        {R"(Hn("a \" b", 2))", R"(Hn("a \" b", 2) = invalid)", 1},
        {"Hn(2147483647, 0.5)", nullptr, 0},
        {"Tn(-2147483648, 0.5)", nullptr, 0},
        // the count is the function's to check
        {"Hn(1)", "Hn(1) = invalid", 1},
        {"Hn(1, 2, 3)", "Hn(1, 2, 3) = invalid", 1},
        {"Hn()", "Hn() = invalid", 1},
        // the escapes of a string, and blanks inside a pair
        {R"(Hn("a\\", 2))", R"(Hn("a\\", 2) = invalid)", 1},
        {"Hn({ 3, 0 }, { 2 , 0})", "Hn({ 3, 0 }, { 2 , 0}) = 40", 0},
    };
    for (const value_row &r : rows) {
        SCOPED_TRACE(r.call);
        const outcome o = run({r.call});
        EXPECT_EQ(o.status, r.status);
        // A rejected call says why on standard error (SaysWhyACallIsRejected).
        EXPECT_EQ(o.err.empty(), r.status == 0) << o.err;
        const auto l = lines(o.out);
        // The checks below index l[0], so the test has to end here if no line was printed.
        ASSERT_EQ(l.size(), 1u);
        if (r.line != nullptr) {
            EXPECT_EQ(l[0], r.line);
        } else {
            // With no expected line, the tail from the last " = " is borrowed from the output
            // itself. The comparison then proves that the call text is repeated exactly and that
            // nothing stands between it and the value, while the value stays open.
            EXPECT_EQ(l[0], std::string(r.call) +
                                (r.status == 0 ? l[0].substr(l[0].rfind(" = ")) : " = invalid"));
        }
    }
}

// Two kinds of failure differ on standard output. Hn(1) parses and is refused by the function, so
// it still gets its "= invalid" line; "Hn(3, 2" has no closing parenthesis, never becomes a call
// and leaves no line there. Either one makes the status 1.
TEST(Command, ExitsWithOneWhenAnyCallFails)
{
    const outcome all_good = run({"Hn(3, 2)", "Tn(2, 0.5)"});
    EXPECT_EQ(all_good.status, 0);
    EXPECT_EQ(all_good.out, "Hn(3, 2) = 40\nTn(2, 0.5) = -0.5\n");

    // Every call is still evaluated after a failure.
    const outcome mixed = run({"Hn(1)", "Hn(3, 2)", "Hn(3, 2", "Tn(2, 0.5)"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, "Hn(1) = invalid\nHn(3, 2) = 40\nTn(2, 0.5) = -0.5\n");
}

// Malformed, oversized and non-printing texts have to end in an ordinary reported error: status
// exactly 1 and some message, whatever its wording. Only the limit on the number of arguments has
// its text checked.
TEST(Command, SurvivesHostileText)
{
    std::string many = "Hn(";
    // A hundred times "1," and the closing "1" make 101 arguments, well past the limit of 64.
    for (int i = 0; i < 100; ++i)
        many += "1,";
    many += "1)";
    const std::vector<std::string> texts = {
        "(",
        ")",
        "\"",
        "{",
        "}",
        ",",
        "Hn(",
        "Hn({",
        "Hn({1,",
        "Hn(-",
        "Hn(+",
        "Hn(.",
        "Hn(e5)",
        "Hn(-x)",
        "Hn(nan(1))",
        "Hn(1e999999999999999999999)",
        "Hn(" + std::string(100000, '9') + ")",
        std::string(10000, 'H') + "(1)",
        many,
        "Hn(\x01)",
        "Hn(3, 2)\x7f",
    };
    for (const std::string &t : texts) {
        // Two of the texts run to 10000 characters and more; the trace shows the first 40, which
        // is enough to tell which one failed.
        SCOPED_TRACE(t.substr(0, 40));
        const outcome o = run({t});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err, "");
    }
    EXPECT_NE(run({many}).err.find("too many arguments"), std::string::npos);

    // 64 arguments are passed on (and rejected by the function); 65 are not.
    std::string call = "Hn(1";
    // The string already holds the first argument, so counting from 1 adds 63 more and makes 64.
    for (int i = 1; i < 64; ++i)
        call += ", 1";
    const outcome at_most = run({call + ")"});
    // At the limit the call still reaches the check of Hn's own count, which is why the message
    // speaks of 2 arguments and an "= invalid" line is printed. One argument more fails in the
    // parser, and standard output stays empty.
    EXPECT_EQ(at_most.status, 1);
    EXPECT_EQ(at_most.err, "mathphys: Hn takes 2 arguments (n, x), got 64\n");
    EXPECT_EQ(at_most.out, call + ") = invalid\n");
    const outcome beyond = run({call + ", 1)"});
    EXPECT_EQ(beyond.out, "");
    // The column is that of the 65th argument: "Hn(1" takes 4 characters and 63 times ", 1" takes
    // 189, so the text so far ends at column 193; the comma is at 194, the blank at 195 and the
    // extra 1 at 196.
    EXPECT_NE(beyond.err.find("column 196: too many arguments (at most 64)"), std::string::npos)
        << beyond.err;
}

struct usage_row {
    std::vector<std::string> args;
    // A fragment to be found somewhere in standard error, not the whole message, so the wording
    // around it may change.
    const char *message;
    // 2 when the options, the range or the plug-in are at fault; 1 when the options are fine but
    // the call to be tabulated is not.
    int status;
};

// Each row must leave standard output empty, so a mistake has to be found before the first table
// row or listing is printed. In "-lq", for instance, the unknown q is reported and the list that l
// asks for does not appear.
TEST(Command, ValidatesTablesAndOptions)
{
    // Some rows sit right at a limit: N = 1000001 is one more than the largest N allowed, and
    // "column 7" is the place just after the six characters of "Hn(x, ". A "-" does not count as
    // the second call of --parametric. The prefix --lis is resolved first, so its message names
    // --list, while --li fits two options and is refused.
    const usage_row rows[] = {
        {{"--table", "Hn(1, x)", "--range", "1:1:10"}, "A and B must differ", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:1"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:1000001"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:2.5"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:-5"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "a:1:5"}, "A and B must be numbers", 2},
        {{"--table", "Hn(1, x)", "--range", "0:inf:5"}, "must be finite", 2},
        {{"--table", "Hn(1, x)", "--range", "-inf:0:5"}, "must be finite", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1e309:5"}, "A and B must be numbers", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1"}, "--range takes A:B:N", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:2:3"}, "--range takes A:B:N", 2},
        {{"--table", "Hn(1, x)"}, "a table needs --range", 2},
        {{"--range", "0:1:5", "Hn(1, 2)"}, "--range belongs to", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:5", "Hn(1, 2)"}, "do not mix", 2},
        {{"--parametric", "C(x)", "--range", "0:1:3"}, "--parametric needs two calls", 2},
        {{"--range", "0:1:3", "--parametric", "C(x)"}, "--parametric needs two calls", 2},
        {{"--parametric", "C(x)", "-", "--range", "0:1:3"}, "--parametric needs two calls", 2},
        {{"--parametric", "C(x)", "S(x)", "-p", "C(x)", "S(x)", "-r", "0:1:3"},
         "--parametric may be given only once",
         2},
        {{"-p", "C(x)", "S(x)", "-t", "C(x)", "-r", "0:1:3"}, "do not mix", 2},
        {{"--lib", "libm.so.6", "--list"}, "libm.so.6 exports none of the functions", 2},
        {{"--lib", "libm.so.6", "Hn(3, 2)"}, "libm.so.6 exports none of the functions", 2},
        {{"--table"}, "--table needs a CALL", 2},
        {{"--frobnicate"}, "unknown option --frobnicate", 2},
        {{"--list=yes"}, "--list takes no value", 2},
        {{"--lis=yes"}, "--list takes no value", 2},
        {{"--li", "x"}, "ambiguous option --li (--lib, --list)", 2},
        {{"--t", "Hn(1, x)"}, "ambiguous option --t (--table, --title)", 2},
        {{"-q"}, "unknown option -q", 2},
        {{"Hn(3, 2)", "--frob"}, "unknown option --frob", 2},
        {{"-lq"}, "unknown option -q", 2},
        {{"--range"}, "--range needs A:B:N", 2},
        {{"-t", "Hn(1, x)", "-r"}, "--range needs A:B:N", 2},
        // an option that takes one value takes it once
        {{"-t", "Hn(1, x)", "--range", "0:1:5", "--range", "0:1:5"},
         "--range may be given only once",
         2},
        {{"--lib", "a.so", "--lib", "b.so", "Hn(3, 2)"}, "--lib may be given only once", 2},
        {{"-t", "Hn(1, x)", "-r", "0:1:5", "--svg", "-", "-s", "-"},
         "--svg may be given only once",
         2},
        {{"-t", "Hn(1, x)", "-r", "0:1:5", "-s", "-", "-y", "0:1", "--ylim", "0:1"},
         "--ylim may be given only once",
         2},
        {{"-t", "Hn(1, x)", "-r", "0:1:5", "-s", "-", "-T", "a", "--title", "b"},
         "--title may be given only once",
         2},
        {{"--table", "Hn(1, 2)", "--range", "0:1:5"}, "needs the placeholder x", 1},
        {{"--table", "Hn(x)", "--range", "0:1:5"}, "the function rejects this call", 1},
        {{"--table", "Hn(x, \"s\")", "--range", "0:1:5"}, "the function rejects this call", 1},
        {{"--table", "Nope(x)", "--range", "0:1:5"}, "does not export", 1},
        {{"--table", "Hn(x, ", "--range", "0:1:5"}, "column 7", 1},
        {{"--lib", "/nonexistent/libmathphys.so", "Hn(3, 2)"}, "cannot load the plug-in", 2},
        {{"--lib", MATHPHYS_SOURCE_DIR "/CMakeLists.txt", "--list"}, "cannot load the plug-in", 2},
    };
    for (const usage_row &r : rows) {
        SCOPED_TRACE(r.message);
        const outcome o = run(r.args);
        EXPECT_EQ(o.status, r.status);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
    }
}

TEST(Command, ListsTheExportedFunctions)
{
    // The path of the library, then three lines per export in the order of
    // the table: its call form and what it computes, the argument roles in
    // plain words, and the domain; within 80 columns.
    const outcome o = run({"--list"});
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    const std::string rows =
        "  Hn(n, x)          Hermite polynomial H_n(x)\n"
        "                    integer degree n, real point x\n"
        "                    domain: every n, every x\n"
        "  Tn(n, x)          Chebyshev polynomial T_n(x)\n"
        "                    integer degree n, real point x\n"
        "                    domain: every n, every x\n"
        "  C(x)              Fresnel cosine integral C(x)\n"
        "                    real point x\n"
        "                    domain: every x\n"
        "  S(x)              Fresnel sine integral S(x)\n"
        "                    real point x\n"
        "                    domain: every x\n"
        "  gsl_Jn(n, x)      Bessel function J_n(x)\n"
        "                    integer order n, real point x\n"
        "                    domain: n > -2147483648, every x\n"
        "  gsl_Pn(n, x)      Legendre polynomial P_n(x)\n"
        "                    integer degree n, real point x\n"
        "                    domain: n >= 0, -1 <= x <= 1\n"
        "  gsl_Pnm(n, m, x)  associated Legendre function P_n^m(x)\n"
        "                    integer degree n, integer order m, real point x\n"
        "                    domain: 0 <= m <= n, -1 <= x <= 1\n"
        "  gsl_Lna(n, a, x)  generalised Laguerre polynomial L_n^a(x)\n"
        "                    integer degree n, real parameter a, real point x\n"
        "                    domain: n >= 0, a > -1, every x (GSL's values for a <= -1)\n"
        "  gsl_Si(x)         sine integral Si(x)\n"
        "                    real point x\n"
        "                    domain: every x\n"
        "  gsl_Ci(x)         cosine integral Ci(x)\n"
        "                    real point x\n"
        "                    domain: every x (Ci(0) = -inf)\n"
        "  gsl_Ati(x)        arctangent integral Ati(x)\n"
        "                    real point x\n"
        "                    domain: every x\n"
        "  gsl_Am(u, k)      Jacobi amplitude am(u | k^2)\n"
        "                    real argument u, real modulus k\n"
        "                    domain: every u, -1 <= k <= 1\n";
    // The path is taken from the output, so this test does not fix where the library lies;
    // everything after that first line must match the rows character for character.
    const std::string path = lines(o.out).front();
    EXPECT_EQ(o.out, path + "\n" + rows);
    for (const std::string &l : lines(rows))
        EXPECT_LE(l.size(), 80u) << l;
    // Every export of the table is listed, in its order.
    std::size_t at = 0;
    // The two blanks before the name and the parenthesis after it make the match exact: "
    // gsl_Pn(" does not stop at gsl_Pnm, nor "  C(" at the C(x) in a description, which has one
    // blank before it.
    for (const auto &e : mptest::exports()) {
        const auto found = o.out.find("  " + std::string(e.name) + "(");
        ASSERT_NE(found, std::string::npos) << e.name;
        // Each search starts from the top of the output, so an entry out of order is found at or
        // before the previous one and fails. Starting from 0 works for the first entry because the
        // path line stands ahead of it.
        EXPECT_GT(found, at) << e.name;
        at = found;
    }
}

TEST(Command, UsesTheExportsOfALibraryThatLacksSome)
{
    // --list shows the exports there are and names the others; only an
    // export is suggested for a misspelt name.
    const outcome listed = run({"--lib", MATHPHYS_PARTIAL_PLUGIN, "--list"});
    // A library with at least one known export is usable, so the missing ones are only named on
    // standard error and the status stays 0. One with none of them, such as libm.so.6, is refused
    // with status 2.
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, std::string(MATHPHYS_PARTIAL_PLUGIN) +
                              "\n  Tn(n, x)          Chebyshev polynomial T_n(x)\n"
                              "                    integer degree n, real point x\n"
                              "                    domain: every n, every x\n");
    EXPECT_EQ(listed.err, "mathphys: the library does not export: Hn, C, S, gsl_Jn, gsl_Pn, "
                          "gsl_Pnm, gsl_Lna, gsl_Si, gsl_Ci, gsl_Ati, gsl_Am\n");
    // Three outcomes in one run: Tn is exported but refuses two arguments in this plug-in; hn
    // resembles Hn, which is not exported here, so nothing is suggested; tn resembles Tn, which
    // is. Only the first gets a line on standard output, since the other two name no function to
    // call.
    const outcome calls = run(
        {"--lib", MATHPHYS_PARTIAL_PLUGIN, "Tn(1, 2)", "hn(3, 2)", "tn(1, 2)"});
    EXPECT_EQ(calls.status, 1);
    EXPECT_EQ(calls.out, "Tn(1, 2) = invalid\n");
    EXPECT_EQ(calls.err, "mathphys: Tn rejects this call\n"
                         "mathphys: hn(3, 2): the library does not export a function named 'hn' "
                         "(mathphys --list shows those it does)\n"
                         "mathphys: tn(1, 2): the library does not export a function named 'tn'; "
                         "did you mean Tn? (mathphys --list shows those it does)\n");
}

TEST(Command, LoadsTheLibraryGivenWithLib)
{
    const outcome o = run({"--lib", MATHPHYS_PLUGIN_PATH, "Hn(3, 2)"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Hn(3, 2) = 40\n");
    // The option and the path are adjacent string literals joined by the compiler, which needs
    // MATHPHYS_PLUGIN_PATH to be a string literal; the result is the --lib=PATH spelling with the
    // value in the same argument.
    const outcome listed = run({"--lib=" MATHPHYS_PLUGIN_PATH, "--list"});
    EXPECT_EQ(lines(listed.out).front(), MATHPHYS_PLUGIN_PATH);
}

TEST(Command, DocumentsItself)
{
    const outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char *word :
         {"--table", "--range", "--list", "--lib", "{2.5, 1}", "invalid", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    for (const std::string &l : lines(help.out))
        EXPECT_LE(l.size(), 80u) << l; // an 80-column terminal
    // Only the leading "mathphys ", nine characters with the blank, is compared, so a new version
    // number does not break the test.
    const outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, 9), "mathphys ");
}

TEST(Command, ReadsOptionsAsGnuToolsDo)
{
    const outcome help = run({"--help"});
    // Each short option is documented beside its long one and does what it does.
    struct pair_row {
        std::vector<std::string> short_form, long_form;
        // The text that must appear in --help; it also labels the row in a failure.
        const char *documented;
    };
    // H_1(x) = 2x at the two ends of 0:1:2, used again below for the abbreviated options.
    const std::string table_out = "0\t0\n1\t2\n";
    // Both forms of a row must print the same bytes. The value of a short option may be attached,
    // as in "-r0:1:2"; "-pHn(1, x)" attaches the first of its two calls and takes the second from
    // the next argument. The -s row also exercises -y and -T, which have no row of their own.
    const pair_row rows[] = {
        {{"-t", "Hn(1, x)", "-r", "0:1:2"},
         {"--table", "Hn(1, x)", "--range", "0:1:2"},
         "-t, --table CALL"},
        {{"-r0:1:2", "-tHn(1, x)"}, {"--range=0:1:2", "--table=Hn(1, x)"}, "-r, --range A:B:N"},
        {{"-pHn(1, x)", "Hn(2, x)", "-r", "0:1:2"},
         {"--parametric", "Hn(1, x)", "Hn(2, x)", "--range", "0:1:2"},
         "-p, --parametric XCALL"},
        {{"-L", MATHPHYS_PLUGIN_PATH, "Hn(3, 2)"},
         {"--lib", MATHPHYS_PLUGIN_PATH, "Hn(3, 2)"},
         "-L, --lib PATH"},
        {{"-t", "Hn(1, x)", "-r", "0:1:2", "-s", "-", "-y", "0:1", "-T", "t"},
         {"--table", "Hn(1, x)", "--range", "0:1:2", "--svg", "-", "--ylim", "0:1", "--title", "t"},
         "-s, --svg FILE"},
        {{"-l"}, {"--list"}, "-l, --list"},
        {{"-h"}, {"--help"}, "-h, --help"},
        {{"-V"}, {"--version"}, "-V, --version"},
    };
    for (const pair_row &r : rows) {
        SCOPED_TRACE(r.documented);
        const outcome a = run(r.short_form);
        const outcome b = run(r.long_form);
        EXPECT_EQ(a.status, 0) << a.err;
        // Two runs that both printed nothing would compare equal below, so an empty output is
        // ruled out first.
        EXPECT_NE(a.out, "");
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(help.out.find(r.documented), std::string::npos);
    }
    for (const char *documented : {"-y, --ylim A:B", "-T, --title TEXT"})
        EXPECT_NE(help.out.find(documented), std::string::npos) << documented;
    // Every short option in the help text is one of those above.
    std::size_t shorts = 0;
    // An option line looks like "  -t, --table": two blanks and a dash, the letter at index 3,
    // then a comma and a blank. The length is tested first so that indexes 4 and 5 exist.
    for (const std::string &l : lines(help.out))
        if (l.size() > 6 && l.compare(0, 3, "  -") == 0 && l[4] == ',' && l[5] == ' ')
            ++shorts;
    // Eight options have a row above, and -y and -T make ten. A new short option in the help text
    // fails here until it is given a row and this count is raised.
    EXPECT_EQ(shorts, 10u);

    // Unique prefixes of long options, bundled short ones, options after
    // the calls, and "--" ending the options.
    EXPECT_EQ(run({"--tab", "Hn(1, x)", "--ra=0:1:2"}).out, table_out);
    // A parametric row is the parameter followed by both values. With 2x and 4x^2 - 2, x = 0 gives
    // 0, 0, -2 and x = 1 gives 1, 2, 2.
    EXPECT_EQ(run({"--par", "Hn(1, x)", "Hn(2, x)", "--ran", "0:1:2"}).out, "0\t0\t-2\n1\t2\t2\n");
    // l takes no value, so the bundle goes on to L, whose value is the next argument. The
    // comparison includes the path line, so both runs must also name the library alike.
    EXPECT_EQ(run({"-lL", MATHPHYS_PLUGIN_PATH}).out, run({"--list"}).out);
    EXPECT_EQ(run({"Hn(3, 2)", "--lib", MATHPHYS_PLUGIN_PATH}).out, "Hn(3, 2) = 40\n");
    EXPECT_EQ(run({"--", "Hn(3, 2)"}).out, "Hn(3, 2) = 40\n");
    // After "--" the text --list is read as a call. It fails in the parser at its first character,
    // with status 1 for a bad call rather than 2 for a bad option.
    const outcome ended = run({"--", "--list"});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.out, "");
    EXPECT_NE(ended.err.find("column 1: expected a function name, found '-'"), std::string::npos)
        << ended.err;
}

TEST(Command, FindsThePlugInAndSaysWhereItLooked)
{
    mptest::setup env;
    env.env = {"MATHPHYS_PLUGIN=" MATHPHYS_PLUGIN_PATH};
    const outcome named = mptest::run_command({"Hn(3, 2)"}, env);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, "Hn(3, 2) = 40\n");
    // With a null buffer realpath allocates the result, which has to be freed. The comparison
    // below is an EXPECT, which does not leave the test, so the free is reached even when it
    // fails.
    char *real = realpath(MATHPHYS_PLUGIN_PATH, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(lines(mptest::run_command({"--list"}, env).out).front(), real);
    std::free(real);
    // --lib wins over the environment.
    env.env = {"MATHPHYS_PLUGIN=/nonexistent/libmathphys.so"};
    EXPECT_EQ(mptest::run_command({"--lib", MATHPHYS_PLUGIN_PATH, "Hn(3, 2)"}, env).out,
              "Hn(3, 2) = 40\n");
    // A name without '/' is the dynamic loader's to find.
    env.env = {"MATHPHYS_PLUGIN=libm.so.6"};
    EXPECT_EQ(mptest::run_command({"Hn(3, 2)"}, env).err,
              "mathphys: cannot load the plug-in: no plug-in could be loaded; tried, in order:\n"
              "  libm.so.6 (MATHPHYS_PLUGIN): libm.so.6 exports none of the functions of the "
              "table (Hn, Tn, C, S, gsl_Jn, ...): it is not the mathphys plug-in\n"
              "give the plug-in with --lib PATH or the environment variable MATHPHYS_PLUGIN\n");
    env.env = {"MATHPHYS_PLUGIN=/nonexistent/libmathphys.so"};
    // The message lists this one path and nothing else: when the variable names a plug-in that is
    // missing, the command does not fall back on the places it would search otherwise.
    const outcome missing = mptest::run_command({"Hn(3, 2)"}, env);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "mathphys: cannot load the plug-in: no plug-in could be loaded; tried, in order:\n"
              "  /nonexistent/libmathphys.so (MATHPHYS_PLUGIN): no such file\n"
              "give the plug-in with --lib PATH or the environment variable MATHPHYS_PLUGIN\n");

    // A copy of the command with no plug-in beside it names both places it
    // looks, in order, as normal paths (no bin/../).
    char dir[] = "/tmp/mathphys-lonely-XXXXXX";
    // mkdtemp writes the unique name over the X's, so dir has to be a writable array and holds the
    // real path from here on.
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The copy goes into a bin directory because one of the places searched is ../lib as seen from
    // the command, which here is lib inside the scratch directory.
    const std::string bin = std::string(dir) + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string copy = bin + "/mathphys";
    // NOLINTNEXTLINE(cert-env33-c): a fixed command on paths of our own
    ASSERT_EQ(std::system(("cp '" MATHPHYS_COMMAND "' '" + copy + "'").c_str()), 0);
    mptest::setup lonely;
    lonely.command = copy;
    // A bare name without '=' gives the variable no value; the message expected below accordingly
    // has no entry marked (MATHPHYS_PLUGIN).
    lonely.env = {"MATHPHYS_PLUGIN"};
    const outcome none = mptest::run_command({"Hn(3, 2)"}, lonely);
    EXPECT_EQ(none.status, 2);
    // The first place is MATHPHYS_PLUGIN_FROM_BINDIR, relative to the command's directory.
    // lexically_normal folds any ".." by text alone, which matters because the file does not exist
    // and could not be resolved on disk.
    EXPECT_EQ(none.err, "mathphys: cannot load the plug-in: no plug-in could be loaded; tried, in "
                        "order:\n  " +
                            std::filesystem::path(bin + "/" MATHPHYS_PLUGIN_FROM_BINDIR)
                                .lexically_normal()
                                .string() +
                            ": no such file\n  " + dir +
                            "/lib/libmathphys.so: no such file\n"
                            "give the plug-in with --lib PATH or the environment variable "
                            "MATHPHYS_PLUGIN\n");
    std::filesystem::remove_all(dir);
}

TEST(Command, StopsAtTheFirstFailedWrite)
{
    // Calls on standard input keep coming; the command stops at the first
    // write that fails, long before the end of its input.
    std::string input;
    // 200000 lines of 9 bytes make 1800000 bytes, far more than may be consumed before the command
    // gives up.
    for (int i = 0; i < 200000; ++i)
        input += "Hn(3, 2)\n";
    const std::pair<output_kind, const char *> rows[] = {
        {output_kind::full, "mathphys: cannot write the output: No space left on device\n"},
        {output_kind::broken_pipe, "mathphys: cannot write the output: Broken pipe\n"},
    };
    for (const auto &[kind, message] : rows) {
        SCOPED_TRACE(message);
        mptest::setup how;
        how.out = kind;
        how.input = input;
        const outcome o = mptest::run_command({}, how);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, message);
        // A tenth of the input is 180000 bytes. The margin allows for reading ahead and buffered
        // output, yet fails a command that reads to the end and reports the error only then.
        EXPECT_LT(o.input_read, static_cast<long>(input.size()) / 10);
        how.input.clear();
        // The failure must be noticed on each way of producing output, from a single line to a
        // million rows, with the same message and status as for calls from standard input.
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"Hn(3, 2)"},
              {"--table", "Hn(1, x)", "--range", "0:1:1000000"},
              {"--table", "Hn(1, x)", "--range", "0:1:10", "--svg", "-"},
              {"--list"},
              {"--help"}}) {
            SCOPED_TRACE(args.front());
            const outcome one = mptest::run_command(args, how);
            EXPECT_EQ(one.status, 2);
            EXPECT_EQ(one.err, message);
        }
    }
}

// What --list gives as each function's domain is where it has a value: a
// call at its edge gives a number, one just beyond it NaN.
TEST(Command, ListsWhereEachFunctionHasAValue)
{
    struct domain_row {
        const char *name;
        // Calls at or within the edges of the domain, which must not give NaN, and calls just
        // beyond them, which must; outside is empty where the list says every argument has a
        // value.
        std::vector<const char *> inside, outside;
    };
    // 1.0000000000000002 is the next double above 1, so those rows test the edge as closely as a
    // double can. gsl_Lna(3, -2, 1) counts as inside although a is not above -1, because the list
    // promises GSL's values there.
    const domain_row rows[] = {
        {"Hn",
         {"Hn(-3, 2)", "Hn(8192, 3)", "Hn(100000, 0)", "Hn(100000, 1000)", "Hn(100000, 3)"},
         {}},
        {"Tn", {"Tn(-2147483648, 0.5)", "Tn(2147483647, -3)", "Tn(3, 1e300)"}, {}},
        {"C", {"C(-1e308)", "C(inf)"}, {}},
        {"S", {"S(-1e308)", "S(-inf)"}, {}},
        {"gsl_Jn", {"gsl_Jn(-2147483647, 1)", "gsl_Jn(3, -1e300)"}, {"gsl_Jn(-2147483648, 1)"}},
        {"gsl_Pn",
         {"gsl_Pn(0, -1)", "gsl_Pn(5, 1)", "gsl_Pn(5, -1.0)"},
         {"gsl_Pn(-1, 0.5)", "gsl_Pn(2, 1.0000000000000002)", "gsl_Pn(2, -1.0000000000000002)"}},
        {"gsl_Pnm",
         {"gsl_Pnm(2, 2, -1)", "gsl_Pnm(2, 0, 1)", "gsl_Pnm(0, 0, 0.5)"},
         {"gsl_Pnm(2, 3, 0.5)", "gsl_Pnm(2, -1, 0.5)", "gsl_Pnm(-1, 0, 0.5)",
          "gsl_Pnm(2, 1, 1.0000000000000002)"}},
        {"gsl_Lna",
         {"gsl_Lna(0, -0.5, 2)", "gsl_Lna(3, -0.99, -1e3)", "gsl_Lna(3, -2, 1)"},
         {"gsl_Lna(-1, 0.5, 1)"}},
        {"gsl_Si", {"gsl_Si(-1e308)", "gsl_Si(0)"}, {}},
        {"gsl_Ci", {"gsl_Ci(-1)", "gsl_Ci(1e308)"}, {}},
        {"gsl_Ati", {"gsl_Ati(-1e308)", "gsl_Ati(3)"}, {}},
        {"gsl_Am", {"gsl_Am(1, 1)", "gsl_Am(-1e10, -1)"}, {"gsl_Am(1, 1.0000000000000002)"}},
    };
    const std::string list = run({"--list"}).out;
    for (const domain_row &r : rows) {
        SCOPED_TRACE(r.name);
        const auto at = list.find("  " + std::string(r.name) + "(");
        ASSERT_NE(at, std::string::npos);
        const auto domain = list.find("domain: ", at);
        ASSERT_NE(domain, std::string::npos);
        // Guards against taking the domain of a later function. The inner find gives the end of
        // the entry's first line and the outer one the end of its second; the domain stands 21
        // characters after that, behind 20 blanks, so it must come within 30.
        EXPECT_LT(domain, list.find('\n', list.find('\n', at) + 1) + 30);
        for (const char *c : r.inside) {
            const outcome o = run({c});
            EXPECT_EQ(o.status, 0) << c;
            // Only NaN is ruled out; an infinite value would count as a value.
            EXPECT_EQ(o.out.find("= nan"), std::string::npos) << o.out;
        }
        // Beyond the domain the call is still answered: the line reads "= nan", not "= invalid",
        // which is kept for calls the function rejects.
        for (const char *c : r.outside)
            EXPECT_EQ(run({c}).out, std::string(c) + " = nan\n");
    }
}

TEST(Command, ActsOnTheFirstOfHelpAndVersion)
{
    const std::string help = run({"--help"}).out;
    const std::string version = run({"--version"}).out;
    // If the two texts were equal, the comparisons below could not tell which option had been
    // acted on.
    ASSERT_NE(help, version);
    EXPECT_EQ(run({"--version", "--help"}).out, version);
    EXPECT_EQ(run({"--help", "--version"}).out, help);
    EXPECT_EQ(run({"-Vh"}).out, version);
    EXPECT_EQ(run({"-hV"}).out, help);
}

// The smallest subnormal is about 4.94e-324 and half of it about 2.47e-324. So 2e-324 rounds to 0,
// while 2.5e-324 rounds up to that subnormal, which H_1 doubles to 1e-323. None of these may leave
// a message or a status other than 0.
TEST(Command, ReadsLiteralsThatUnderflowAsNumbers)
{
    // Below the smallest subnormal a literal rounds to a zero of its sign,
    // between the subnormals to the nearest; only beyond the largest double
    // is it an error.
    const value_row rows[] = {
        {"Hn(1, 1e-400)", "Hn(1, 1e-400) = 0", 0},
        {"Hn(1, -1e-400)", "Hn(1, -1e-400) = -0", 0},
        {"Hn(1, 2e-324)", "Hn(1, 2e-324) = 0", 0},
        {"Hn(1, 2.5e-324)", "Hn(1, 2.5e-324) = 1e-323", 0},
        {"Hn(1, 3e-324)", "Hn(1, 3e-324) = 1e-323", 0},
        {"Hn(1, 1e-310)", "Hn(1, 1e-310) = 2e-310", 0},
        {"Hn({1e-999999999, 0}, {-1e-400, 1e-400})", "Hn({1e-999999999, 0}, {-1e-400, 1e-400}) = 1",
         0},
        {"Hn(1, 1e-99999999999999999999)", "Hn(1, 1e-99999999999999999999) = 0", 0},
    };
    for (const value_row &r : rows) {
        SCOPED_TRACE(r.call);
        const outcome o = run({r.call});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out,
                  r.line != nullptr ? std::string(r.line) + "\n" : std::string(r.call) + " = 0\n");
    }
    // (x_0 = A + 0 is +0 for A = -0.)
    EXPECT_EQ(run({"-t", "Hn(1, x)", "-r", "-1e-400:1e-320:2"}).out, "0\t0\n1e-320\t2e-320\n");
    // The third call has its overflow in the second part of a pair. Hn makes no use of that part,
    // but the literal is refused all the same, as the range is checked while the text is read.
    for (const char *c : {"Hn(1, 1e309)", "Hn(1, -2e308)", "Hn({1, 1e400}, 1)"}) {
        const outcome o = run({c});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("is outside the range of a double"), std::string::npos) << c;
    }
    // The same overflow in a range is reported as a fault of --range, in that option's own words.
    EXPECT_NE(run({"-t", "Hn(1, x)", "-r", "-1e309:0:2"}).err.find("A and B must be numbers"),
              std::string::npos);
}

TEST(Command, TakesCommentsOnTheCommandLine)
{
    // A '#' outside a string starts a comment in a call as on an input line.
    const outcome o = run({"Hn(3, 2)  # check", "Hn(1, \"#\") #", "Tn(2, 0.5)#"});
    // The echoed call ends before the comment and is trimmed, while the '#' within quotes is kept
    // as part of the string.
    EXPECT_EQ(o.out, "Hn(3, 2) = 40\nHn(1, \"#\") = invalid\nTn(2, 0.5) = -0.5\n");
    EXPECT_EQ(run({"-t", "Hn(1, x) # twice x", "-r", "0:1:2"}).out, "0\t0\n1\t2\n");
    // A '#' after an escaped quote is still in the string.
    EXPECT_EQ(run({R"(Hn(1, "\"#") # a comment)"}).out, "Hn(1, \"\\\"#\") = invalid\n");
    // An argument that is only a comment leaves an empty call, which is an error here, whereas
    // such a line on standard input is skipped. The message echoes the empty text, so the caret
    // stands alone at column 1.
    EXPECT_EQ(run({"# Hn(3, 2)"}).err,
              "mathphys: column 1: expected a function name, found the end of the call\n"
              "  \n  ^\n");
}

} // namespace
