// The mathphys command, run as a process: what it prints on standard output
// and standard error and the status it exits with.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command.h"
#include "plugin.h"

namespace {

using mptest::outcome;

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
        {"Hn(3, 2) 7", "column 10: unexpected '7' after the call"},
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
}

TEST(Command, RejectsANameTheLibraryDoesNotExport)
{
    for (const char *c : {"Foo(1)", "dlopen(1, 2)", "hn(3, 2)", "main()"}) {
        SCOPED_TRACE(c);
        const outcome o = run({c});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("the library does not export a function named"), std::string::npos);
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
}

TEST(Command, ReadsCallsFromStandardInput)
{
    const std::string input = "Hn(3, 2)\n"
                              "\n"
                              "   # a comment\n"
                              "  Tn(2, 0.5)  \r\n"
                              "Hn(3,\n"
                              "Hn(1)\n";
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"-"}}) {
        const outcome o = run(args, input);
        EXPECT_EQ(o.out, "Hn(3, 2) = 40\nTn(2, 0.5) = -0.5\nHn(1) = invalid\n");
        EXPECT_NE(o.err.find("mathphys: line 5, column 6: expected a number"), std::string::npos)
            << o.err;
        EXPECT_EQ(o.status, 1);
    }
    const outcome good = run({"Hn(1, 1)", "-", "Hn(1, 3)"}, "Hn(1, 2)\n");
    EXPECT_EQ(good.out, "Hn(1, 1) = 2\nHn(1, 2) = 4\nHn(1, 3) = 6\n");
    EXPECT_EQ(good.status, 0);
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
        {{"--table"}, "--table needs a CALL", 2},
        {{"--frobnicate"}, "unknown option --frobnicate", 2},
        {{"--list=yes"}, "--list takes no value", 2},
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
    const outcome o = run({"--list"});
    ASSERT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Hn(n, x)"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("arity 2  degree n (IVAL), point x (RVAL)"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Hermite polynomial"), std::string::npos);
    // Exactly the rows of the table that the library exports, in its order.
    std::size_t at = 0;
    for (const auto &e : mptest::exports()) {
        const bool exported = dlsym(mptest::library(), e.name) != nullptr;
        const std::string key = "  " + std::string(e.name) + "(";
        const auto found = o.out.find(key);
        EXPECT_EQ(found != std::string::npos, exported) << e.name;
        if (found != std::string::npos) {
            EXPECT_GT(found, at) << e.name;
            at = found;
        }
    }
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
    const outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, 9), "mathphys ");
}

} // namespace
