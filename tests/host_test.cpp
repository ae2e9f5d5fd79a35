// The mathphys command, run as a process: what it prints on standard output
// and standard error and the status it exits with.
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
#include "plugin.h"

namespace {

using mptest::input_kind;
using mptest::outcome;
using mptest::output_kind;

outcome run(const std::vector<std::string> &args, const std::string &input = "")
{
    return mptest::run_command(args, input);
}

std::vector<std::string> lines(const std::string &s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// One call, one line: the call as typed (trimmed) and its value.
struct value_row {
    const char *call;
    const char *line;
    int status;
};

TEST(Command, PrintsOneLinePerCall)
{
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
        EXPECT_EQ(o.err, "");
        const auto l = lines(o.out);
        ASSERT_EQ(l.size(), 1u);
        if (r.line != nullptr) {
            EXPECT_EQ(l[0], r.line);
        } else {
            EXPECT_EQ(l[0], std::string(r.call) +
                                (r.status == 0 ? l[0].substr(l[0].rfind(" = ")) : " = invalid"));
        }
    }
}

// Text that cannot be read: the message names the column, a caret marks it.
struct syntax_row {
    const char *call;
    const char *message; // expected in standard error
};

TEST(Command, NamesTheColumnOfASyntaxError)
{
    const syntax_row rows[] = {
        {"Hn(3, 2", "column 8: expected ',' or ')'"},
        {"Hn 3, 2)", "column 4: expected '('"},
        {"Hn(3,, 2)", "column 6: expected a number"},
        {"Hn(3, 2) 7", "column 10: expected the end of the call after ')', found '7'"},
        {"Hn(3, 2)\x01", "found the control character U+0001"},
        {"Hn(3, 2)\x7f", "found the control character U+007F"},
        {"(3, 2)", "column 1: expected a function name"},
        {"Hn(3, \"ab", "column 7: unterminated string"},
        {R"(Hn(3, "\q"))", "column 8: unknown escape"},
        {"Hn(1e, 2)", "column 5: the exponent has no digits"},
        {"Hn(0x10, 2)", "column 4: malformed number"},
        {"Hn(1.2.3, 2)", "column 4: malformed number"},
        {"Hn(3, pi)", "column 7: expected a number, {re, im} or \"text\", found 'pi'"},
        {"Hn(3, x)", "column 7: the placeholder x stands only in"},
        {"Hn({1 2}, 2)", "column 7: expected ',' between"},
        {"Hn({1, 2, 3)", "column 9: expected '}'"},
        {"Hn({1, 2", "column 4: unclosed '{'"},
        {"Hn({\"a\", 2}, 2)", "column 5: expected a number"},
        {"Hn(3, 2147483648)", "column 7: the integer 2147483648 is outside the range of int"},
        {"Hn(-2147483649, 2)", "column 4: the integer -2147483649 is outside the range of int"},
        {"Hn(3, 1e400)", "column 7: the number 1e400 is outside the range of a double"},
        {"Hn(\"\xc3\xa9\", 2", "column 10: expected ','"}, // characters, not bytes
        {"Hn(\"\xe2\x82\xac\xf0\x9f\x98\x80\", 2 3)", "column 12: expected ',' or ')', found '3'"},
        {"", "column 1: expected a function name"},
    };
    for (const syntax_row &r : rows) {
        SCOPED_TRACE(r.call);
        const outcome o = run({r.call});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
    }
    EXPECT_EQ(run({"Hn(3, 2"}).err,
              "mathphys: column 8: expected ',' or ')', found the end of the call\n"
              "  Hn(3, 2\n"
              "         ^\n");
    // The caret counts characters: one blank under each multibyte one.
    EXPECT_EQ(run({"Hn(\"\xc3\xa9\xe2\x82\xac\", 2) 7"}).err,
              "mathphys: column 13: expected the end of the call after ')', found '7'\n"
              "  Hn(\"\xc3\xa9\xe2\x82\xac\", 2) 7\n"
              "              ^\n");
    // Control characters are shown as '?', a tab as a tab.
    EXPECT_EQ(run({"Hn(\t3,\x01 2)"}).err,
              "mathphys: column 7: expected a number, {re, im} or \"text\", found the control "
              "character U+0001\n"
              "  Hn(\t3,? 2)\n"
              "     \t  ^\n");
}

TEST(Command, EchoesALongUnreadableCallShortened)
{
    // The start of the call, the neighbourhood of the caret and markers for
    // what is left out: a bad 100 kB line prints a few hundred bytes.
    const std::string call = "Hn(3, " + std::string(50000, '1') + "q" + std::string(50000, '1');
    const outcome o = run({call});
    EXPECT_EQ(o.status, 1);
    const auto l = lines(o.err);
    ASSERT_EQ(l.size(), 3u) << o.err.substr(0, 400);
    EXPECT_EQ(l[0], "mathphys: column 7: malformed number");
    EXPECT_EQ(l[1], "  " + call.substr(0, 46) + " [...]");
    EXPECT_EQ(l[2], "        ^");
    const std::string middle = "Hn(3, 1)" + std::string(100000, ' ') + "\xc3\xa9" +
                               std::string(100, 'y');
    const auto m = lines(run({middle}).err);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0],
              "mathphys: column 100009: expected the end of the call after ')', found '\xc3\xa9'");
    EXPECT_EQ(m[1], "  Hn(3, 1)" + std::string(32, ' ') + " [...] " + std::string(40, ' ') +
                        "\xc3\xa9" + std::string(38, 'y') + " [...]");
    EXPECT_EQ(m[2], std::string(2 + 40 + 7 + 40, ' ') + "^");
    // Up to 160 bytes a call is echoed whole.
    for (const std::size_t size : {160, 161}) {
        const std::string bad = "Hn(3, 2)" + std::string(size - 9, ' ') + "z";
        const auto e = lines(run({bad}).err);
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[1], size <= 160 ? "  " + bad
                                    : "  " + bad.substr(0, 40) + " [...] " + bad.substr(size - 41));
    }
    // An unknown name is shortened in its message too.
    const outcome name = run({std::string(10000, 'H') + "(1)"});
    EXPECT_LT(name.err.size(), 400u);
    EXPECT_NE(name.err.find(std::string(60, 'H') + " [...]"), std::string::npos);
}

TEST(Command, RejectsANameTheLibraryDoesNotExport)
{
    // A name that differs from an export only in case or in the prefix
    // gsl_ gets a suggestion; others do not.
    const std::pair<const char *, const char *> rows[] = {
        {"Foo(1)", ""},
        {"dlopen(1, 2)", ""},
        {"main()", ""},
        {"gsl_(1)", ""},
        {"Jn0(1, 2)", ""},
        {"hn(3, 2)", "; did you mean Hn?"},
        {"HN(3, 2)", "; did you mean Hn?"},
        {"Jn(0, 1)", "; did you mean gsl_Jn?"},
        {"gsl_jn(0, 1)", "; did you mean gsl_Jn?"},
        {"gsl_Hn(3, 2)", "; did you mean Hn?"},
        {"GSL_SI(1)", "; did you mean gsl_Si?"},
        {"c(1)", "; did you mean C?"},
    };
    for (const auto &[c, hint] : rows) {
        SCOPED_TRACE(c);
        const outcome o = run({c});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        const std::string name(c, std::string_view(c).find('('));
        EXPECT_EQ(o.err, "mathphys: " + std::string(c) +
                             ": the library does not export a function named '" + name + "'" +
                             hint + " (mathphys --list shows those it does)\n");
    }
}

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

TEST(Command, SurvivesHostileText)
{
    std::string many = "Hn(";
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
        SCOPED_TRACE(t.substr(0, 40));
        const outcome o = run({t});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err, "");
    }
    EXPECT_NE(run({many}).err.find("too many arguments"), std::string::npos);

    // 64 arguments are passed on (and rejected by the function); 65 are not.
    std::string call = "Hn(1";
    for (int i = 1; i < 64; ++i)
        call += ", 1";
    const outcome at_most = run({call + ")"});
    EXPECT_EQ(at_most.status, 1);
    EXPECT_EQ(at_most.err, "");
    EXPECT_EQ(at_most.out, call + ") = invalid\n");
    const outcome beyond = run({call + ", 1)"});
    EXPECT_EQ(beyond.out, "");
    EXPECT_NE(beyond.err.find("column 196: too many arguments (at most 64)"), std::string::npos)
        << beyond.err;
}

TEST(Command, ReadsCallsFromStandardInput)
{
    const std::string input = "Hn(3, 2)\n"
                              "\n"
                              "   # a comment\n"
                              "  Tn(2, 0.5)  \r\n"
                              "\r\n"
                              "Hn(3,\n"
                              "Tn(2, 0.5)  # check\n"
                              "Hn(3, \"#\\\"#\")#\n"
                              "Hn(1)";
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"-"}}) {
        const outcome o = run(args, input);
        EXPECT_EQ(o.out, "Hn(3, 2) = 40\nTn(2, 0.5) = -0.5\nTn(2, 0.5) = -0.5\n"
                         "Hn(3, \"#\\\"#\") = invalid\nHn(1) = invalid\n");
        EXPECT_EQ(o.err, "mathphys: line 6, column 6: expected a number, {re, im} or \"text\", "
                         "found the end of the call\n  Hn(3,\n       ^\n");
        EXPECT_EQ(o.status, 1);
    }
    const outcome good = run({"Hn(1, 1)", "-", "Hn(1, 3)"}, "Hn(1, 2)\n");
    EXPECT_EQ(good.out, "Hn(1, 1) = 2\nHn(1, 2) = 4\nHn(1, 3) = 6\n");
    EXPECT_EQ(good.status, 0);
}

TEST(Command, TabulatesBothEndsOfTheRangeExactly)
{
    // N = 2 gives A and B; the last x is B as written, not A + (B - A).
    EXPECT_EQ(run({"--table", "Hn(1, x)", "--range", "0:1:2"}).out, "0\t0\n1\t2\n");
    EXPECT_EQ(run({"--table", "Hn(1, x)", "--range", "-1:0.1:2"}).out, "-1\t-2\n0.1\t0.2\n");
    EXPECT_EQ(run({"--table", "Hn(1, x)", "--range", "-1:0.1:3"}).out,
              "-1\t-2\n-0.44999999999999996\t-0.8999999999999999\n0.1\t0.2\n");
    // The largest N; rows are printed as they come, so several calls at it
    // need no more memory than one.
    const outcome big = run(
        {"--table", "Hn(1, x)", "-t", "Hn(2, x)", "-t", "C(x)", "--range", "0:1:1000000"});
    EXPECT_EQ(big.status, 0);
    const auto l = lines(big.out);
    ASSERT_EQ(l.size(), 1000000u);
    EXPECT_EQ(l[1], "1.000001000001e-06\t2.000002000002e-06\t-1.999999999996\t"
                    "1.000001000001e-06");
    EXPECT_EQ(l.back(), "1\t2\t2\t0.7798934003768229");
    // A NaN value prints as nan.
    EXPECT_EQ(run({"--table", "Hn(x, -nan)", "--table", "Hn(1, x)", "--range", "1:2:2"}).out,
              "1\tnan\t2\n2\tnan\t4\n");
}

TEST(Command, TabulatesOverAnInclusiveRange)
{
    const outcome o = run({"--table", "Hn(1, x)", "--range", "-1.5:1.5:301"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto l = lines(o.out);
    ASSERT_EQ(l.size(), 301u);
    EXPECT_EQ(l.front(), "-1.5\t-3");
    EXPECT_EQ(l[100], "-0.5\t-1");
    EXPECT_EQ(l[150], "0\t0");
    EXPECT_EQ(l.back(), "1.5\t3");
    for (const std::string &row : l) {
        const auto tab = row.find('\t');
        ASSERT_NE(tab, std::string::npos) << row;
        EXPECT_EQ(row.find('\t', tab + 1), std::string::npos) << row;
        char *end = nullptr;
        const double x = std::strtod(row.c_str(), &end);
        ASSERT_EQ(end, row.c_str() + tab) << row;
        const double y = std::strtod(row.c_str() + tab + 1, &end);
        ASSERT_EQ(*end, '\0') << row;
        EXPECT_EQ(y, 2 * x) << row;
    }

    // The placeholder may stand anywhere, and several calls give columns.
    const outcome two = run({"--table", "Tn(3, x)", "--table=Hn(x, 2.0)", "--range=0:3:4"});
    ASSERT_EQ(two.status, 0) << two.err;
    const auto t = lines(two.out);
    ASSERT_EQ(t.size(), 4u);
    const char *hermite[] = {"\t1", "\t4", "\t14", "\t40"}; // H_n(2), n = 0..3
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(t[i]);
        EXPECT_EQ(t[i].substr(0, 2), std::to_string(i) + "\t");
        EXPECT_EQ(std::count(t[i].begin(), t[i].end(), '\t'), 2);
        EXPECT_EQ(t[i].substr(t[i].rfind('\t')), hermite[i]);
    }
}

struct usage_row {
    std::vector<std::string> args;
    const char *message;
    int status;
};

TEST(Command, ValidatesTablesAndOptions)
{
    const usage_row rows[] = {
        {{"--table", "Hn(1, x)", "--range", "1:1:10"}, "A and B must differ", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:1"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:1000001"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:2.5"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "0:1:-5"}, "N must be an integer from 2", 2},
        {{"--table", "Hn(1, x)", "--range", "a:1:5"}, "A and B must be numbers", 2},
        {{"--table", "Hn(1, x)", "--range", "0:inf:5"}, "must be finite", 2},
        {{"--table", "Hn(1, x)", "--range", "-1e308:1e308:5"}, "must be finite", 2},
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
    // The path of the library, then two lines per export in the order of the
    // table: its call form and what it computes, then the argument roles in
    // plain words; within 80 columns.
    const outcome o = run({"--list"});
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    const std::string rows =
        "  Hn(n, x)          Hermite polynomial H_n(x)\n"
        "                    integer degree n, real point x\n"
        "  Tn(n, x)          Chebyshev polynomial T_n(x)\n"
        "                    integer degree n, real point x\n"
        "  C(x)              Fresnel cosine integral C(x)\n"
        "                    real point x\n"
        "  S(x)              Fresnel sine integral S(x)\n"
        "                    real point x\n"
        "  gsl_Jn(n, x)      Bessel function J_n(x)\n"
        "                    integer order n, real point x\n"
        "  gsl_Pn(n, x)      Legendre polynomial P_n(x)\n"
        "                    integer degree n, real point x\n"
        "  gsl_Pnm(n, m, x)  associated Legendre function P_n^m(x)\n"
        "                    integer degree n, integer order m, real point x\n"
        "  gsl_Lna(n, a, x)  generalised Laguerre polynomial L_n^a(x)\n"
        "                    integer degree n, real parameter a, real point x\n"
        "  gsl_Si(x)         sine integral Si(x)\n"
        "                    real point x\n"
        "  gsl_Ci(x)         cosine integral Ci(x)\n"
        "                    real point x\n"
        "  gsl_Ati(x)        arctangent integral Ati(x)\n"
        "                    real point x\n"
        "  gsl_Am(u, k)      Jacobi amplitude am(u | k^2)\n"
        "                    real argument u, real modulus k\n";
    const std::string path = lines(o.out).front();
    EXPECT_EQ(o.out, path + "\n" + rows);
    for (const std::string &l : lines(rows))
        EXPECT_LE(l.size(), 80u) << l;
    // Every export of the table is listed, in its order.
    std::size_t at = 0;
    for (const auto &e : mptest::exports()) {
        const auto found = o.out.find("  " + std::string(e.name) + "(");
        ASSERT_NE(found, std::string::npos) << e.name;
        EXPECT_GT(found, at) << e.name;
        at = found;
    }
}

TEST(Command, UsesTheExportsOfALibraryThatLacksSome)
{
    // --list shows the exports there are and names the others; only an
    // export is suggested for a misspelt name.
    const outcome listed = run({"--lib", MATHPHYS_PARTIAL_PLUGIN, "--list"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, std::string(MATHPHYS_PARTIAL_PLUGIN) +
                              "\n  Tn(n, x)          Chebyshev polynomial T_n(x)\n"
                              "                    integer degree n, real point x\n");
    EXPECT_EQ(listed.err, "mathphys: the library does not export: Hn, C, S, gsl_Jn, gsl_Pn, "
                          "gsl_Pnm, gsl_Lna, gsl_Si, gsl_Ci, gsl_Ati, gsl_Am\n");
    const outcome calls = run(
        {"--lib", MATHPHYS_PARTIAL_PLUGIN, "Tn(1, 2)", "hn(3, 2)", "tn(1, 2)"});
    EXPECT_EQ(calls.status, 1);
    EXPECT_EQ(calls.out, "Tn(1, 2) = invalid\n");
    EXPECT_EQ(calls.err, "mathphys: hn(3, 2): the library does not export a function named 'hn' "
                         "(mathphys --list shows those it does)\n"
                         "mathphys: tn(1, 2): the library does not export a function named 'tn'; "
                         "did you mean Tn? (mathphys --list shows those it does)\n");
}

TEST(Command, LoadsTheLibraryGivenWithLib)
{
    const outcome o = run({"--lib", MATHPHYS_PLUGIN_PATH, "Hn(3, 2)"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Hn(3, 2) = 40\n");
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
        const char *documented;
    };
    const std::string table_out = "0\t0\n1\t2\n";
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
        EXPECT_NE(a.out, "");
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(help.out.find(r.documented), std::string::npos);
    }
    for (const char *documented : {"-y, --ylim A:B", "-T, --title TEXT"})
        EXPECT_NE(help.out.find(documented), std::string::npos) << documented;
    // Every short option in the help text is one of those above.
    std::size_t shorts = 0;
    for (const std::string &l : lines(help.out))
        if (l.size() > 6 && l.compare(0, 3, "  -") == 0 && l[4] == ',' && l[5] == ' ')
            ++shorts;
    EXPECT_EQ(shorts, 10u);

    // Unique prefixes of long options, bundled short ones, options after
    // the calls, and "--" ending the options.
    EXPECT_EQ(run({"--tab", "Hn(1, x)", "--ra=0:1:2"}).out, table_out);
    EXPECT_EQ(run({"--par", "Hn(1, x)", "Hn(2, x)", "--ran", "0:1:2"}).out, "0\t0\t-2\n1\t2\t2\n");
    EXPECT_EQ(run({"-lL", MATHPHYS_PLUGIN_PATH}).out, run({"--list"}).out);
    EXPECT_EQ(run({"Hn(3, 2)", "--lib", MATHPHYS_PLUGIN_PATH}).out, "Hn(3, 2) = 40\n");
    EXPECT_EQ(run({"--", "Hn(3, 2)"}).out, "Hn(3, 2) = 40\n");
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
    const outcome missing = mptest::run_command({"Hn(3, 2)"}, env);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "mathphys: cannot load the plug-in: no plug-in could be loaded; tried, in order:\n"
              "  /nonexistent/libmathphys.so (MATHPHYS_PLUGIN): no such file\n"
              "give the plug-in with --lib PATH or the environment variable MATHPHYS_PLUGIN\n");

    // A copy of the command with no plug-in beside it names both places it
    // looks, in order.
    char dir[] = "/tmp/mathphys-lonely-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string bin = std::string(dir) + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string copy = bin + "/mathphys";
    // NOLINTNEXTLINE(cert-env33-c): a fixed command on paths of our own
    ASSERT_EQ(std::system(("cp '" MATHPHYS_COMMAND "' '" + copy + "'").c_str()), 0);
    mptest::setup lonely;
    lonely.command = copy;
    lonely.env = {"MATHPHYS_PLUGIN"};
    const outcome none = mptest::run_command({"Hn(3, 2)"}, lonely);
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "mathphys: cannot load the plug-in: no plug-in could be loaded; tried, in "
                        "order:\n  " +
                            bin + "/" MATHPHYS_PLUGIN_FROM_BINDIR ": no such file\n  " + bin +
                            "/../lib/libmathphys.so: no such file\n"
                            "give the plug-in with --lib PATH or the environment variable "
                            "MATHPHYS_PLUGIN\n");
    std::filesystem::remove_all(dir);
}

TEST(Command, ReportsInputThatCannotBeRead)
{
    const std::pair<input_kind, const char *> rows[] = {
        {input_kind::closed, "mathphys: cannot read standard input: Bad file descriptor\n"},
        {input_kind::directory, "mathphys: cannot read standard input: Is a directory\n"},
    };
    for (const auto &[kind, message] : rows) {
        SCOPED_TRACE(message);
        mptest::setup how;
        how.in = kind;
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{}, {"Hn(3, 2)", "-", "Hn(1, 2)"}}) {
            const outcome o = mptest::run_command(args, how);
            EXPECT_EQ(o.status, 2);
            EXPECT_EQ(o.err, message);
            EXPECT_EQ(o.out, args.empty() ? "" : "Hn(3, 2) = 40\n");
        }
    }
}

TEST(Command, StopsAtTheFirstFailedWrite)
{
    // Calls on standard input keep coming; the command stops at the first
    // write that fails, long before the end of its input.
    std::string input;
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
        EXPECT_LT(o.input_read, static_cast<long>(input.size()) / 10);
        how.input.clear();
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

TEST(Command, SaysItReadsATerminalWhenStartedWithoutCalls)
{
    // A minimal root (a chroot or container without devpts) has no
    // pseudo-terminals: nothing to test there.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        GTEST_SKIP() << "no pseudo-terminal here (posix_openpt: " << std::strerror(errno)
                     << "; is /dev/pts mounted?)";
    }
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    if (access(terminal.c_str(), R_OK | W_OK) != 0) {
        close(master);
        GTEST_SKIP() << "no pseudo-terminal here (" << terminal << ": " << std::strerror(errno)
                     << "; is /dev/pts mounted?)";
    }
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        dup2(slave, 0);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execl(MATHPHYS_COMMAND, MATHPHYS_COMMAND, static_cast<char *>(nullptr));
        _exit(127);
    }
    // A call, then the end of input as typed on a terminal.
    const char typed[] = "Hn(3, 2)\n\x04";
    ASSERT_EQ(write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    int st = 0;
    waitpid(pid, &st, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(mptest::slurp(out), "Hn(3, 2) = 40\n");
    EXPECT_EQ(mptest::slurp(err),
              "mathphys: reading calls from standard input, one per line, until the end of the "
              "input (Ctrl-D); mathphys --help shows the usage\n");
    // Not from a file, nor when "-" asks for standard input.
    EXPECT_EQ(run({}, "Hn(3, 2)\n").err, "");
}

TEST(Command, AnswersEachLineOfAPipeAsItComes)
{
    // A script at the other end of two pipes writes a call and reads its
    // result before it writes the next.
    int to[2];
    int from[2];
    ASSERT_EQ(pipe(to), 0);
    ASSERT_EQ(pipe(from), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to[0], 0);
        dup2(from[1], 1);
        close(to[1]);
        close(from[0]);
        execl(MATHPHYS_COMMAND, MATHPHYS_COMMAND, "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to[0]);
    close(from[1]);
    auto read_line = [&] {
        std::string l;
        char c = 0;
        while (read(from[0], &c, 1) == 1 && c != '\n')
            l += c;
        return l;
    };
    for (const auto &[call, answer] :
         {std::pair<std::string, std::string>{"Hn(3, 2)\n", "Hn(3, 2) = 40"},
          {"Tn(2, 0.5)  # and the next\n", "Tn(2, 0.5) = -0.5"}}) {
        ASSERT_EQ(write(to[1], call.data(), call.size()), static_cast<ssize_t>(call.size()));
        EXPECT_EQ(read_line(), answer);
    }
    close(to[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    close(from[0]);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

} // namespace
