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

// Runs the command with these arguments and this text on standard input, and gives back its status
// and both output streams. Tests that only need arguments and text come through here. Those that
// need an environment, resource limits, another program path or an unusual input or output fill an
// mptest::setup and call mptest::run_command directly.
outcome run(const std::vector<std::string> &args, const std::string &input = "")
{
    return mptest::run_command(args, input);
}

// Splits on newlines with getline, so a final newline adds no empty element: "a\nb" and "a\nb\n"
// both give two lines. A test that cares about the last newline has to compare the whole text
// instead. Empty text gives an empty vector, so front(), back() or an index needs output that is
// known to exist.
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
    // Passed as a single argument, so blanks inside the call reach the command unchanged.
    const char *call;
    // The whole expected line without its newline. A null pointer leaves the value open; the loop
    // then checks only the text in front of it.
    const char *line;
    int status;
};

TEST(Command, PrintsOneLinePerCall)
{
    // The values follow from the polynomials: H_3(x) = 8x^3 - 12x gives 64 - 24 = 40 at 2,
    // H_5(0.5) = 1 - 20 + 60 = 41, and T_2(0.5) = 2 * 0.25 - 1 = -0.5. H_1(x) = 2x makes the
    // number formatting visible: 1e308 doubles past the largest double to inf, and 5e-324 doubles
    // to 1e-323. A pair {re, im} counts by its real part, so {3, 7} acts as 3.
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
        // This must stop the test on failure, because l[0] is read next and would be out of range
        // for empty output.
        ASSERT_EQ(l.size(), 1u);
        if (r.line != nullptr) {
            EXPECT_EQ(l[0], r.line);
        } else {
            // With no fixed value, the expected text borrows the tail of the actual line from its
            // last " = " on. For "Hn(2147483647, 0.5)" the line may therefore end in whatever
            // number was computed, but it must be exactly the call, " = " and that number. A line
            // without " = " makes substr throw, which also fails the test.
            EXPECT_EQ(l[0], std::string(r.call) +
                                (r.status == 0 ? l[0].substr(l[0].rfind(" = ")) : " = invalid"));
        }
    }
}

// Text that cannot be read: the message names the column, a caret marks it.
struct syntax_row {
    const char *call;
    // Matched as a substring, so a row may stop in the middle of the message when the rest adds
    // nothing to the case.
    const char *message; // expected in standard error
};

TEST(Command, NamesTheColumnOfASyntaxError)
{
    // Columns start at 1 and count characters. "Hn(3, 2" has seven, so the missing parenthesis is
    // reported at column 8. In the row with the two-byte letter, the opening quote is column 4,
    // the letter 5, the closing quote 6, the comma 7 and the 2 stands at 9, so the end is column
    // 10; counting bytes would give 11.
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
        // An unreadable call leaves standard output empty, unlike a readable call that the
        // function rejects, which prints "= invalid" there.
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(r.message), std::string::npos) << o.err;
    }
    // The echoed call is indented by two blanks, so the caret follows 2 + (column - 1) blanks: 2 +
    // 7 = 9 for column 8.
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
    // The number starts at offset 6, and the excerpt runs 40 bytes on from there, 6 + 40 = 46. The
    // start of the call and the neighbourhood of the caret overlap here, so they print as one
    // piece with a marker only at the end.
    EXPECT_EQ(l[1], "  " + call.substr(0, 46) + " [...]");
    EXPECT_EQ(l[2], "        ^");
    const std::string middle = "Hn(3, 1)" + std::string(100000, ' ') + "\xc3\xa9" +
                               std::string(100, 'y');
    const auto m = lines(run({middle}).err);
    ASSERT_EQ(m.size(), 3u);
    // The eight characters of "Hn(3, 1)" and 100000 blanks come first, which puts the unexpected
    // letter at column 8 + 100000 + 1.
    EXPECT_EQ(m[0],
              "mathphys: column 100009: expected the end of the call after ')', found '\xc3\xa9'");
    // With the caret far from the start there are two pieces. The first is 40 bytes of the call, 8
    // of text and 32 blanks. The second has 40 bytes before the caret and 40 from it on: two for
    // the accented letter and 38 for the y's.
    EXPECT_EQ(m[1], "  Hn(3, 1)" + std::string(32, ' ') + " [...] " + std::string(40, ' ') +
                        "\xc3\xa9" + std::string(38, 'y') + " [...]");
    // The blanks before the caret add up over what is printed, not over the original call: indent
    // 2, first piece 40, the marker " [...] " 7, and 40 more before the letter.
    EXPECT_EQ(m[2], std::string(2 + 40 + 7 + 40, ' ') + "^");
    // Up to 160 bytes a call is echoed whole.
    for (const std::size_t size : {160, 161}) {
        // Eight characters of call, size - 9 blanks and the z make exactly size bytes, with the
        // unexpected character last. The two sizes lie on either side of the limit for echoing a
        // call whole.
        const std::string bad = "Hn(3, 2)" + std::string(size - 9, ' ') + "z";
        const auto e = lines(run({bad}).err);
        ASSERT_EQ(e.size(), 3u);
        // At 161 bytes the second piece starts at size - 41 = 120: the 40 bytes before the z and
        // the z itself. Nothing follows it, so there is no marker at the end.
        EXPECT_EQ(e[1], size <= 160 ? "  " + bad
                                    : "  " + bad.substr(0, 40) + " [...] " + bad.substr(size - 41));
    }
    // An unknown name is shortened in its message too.
    const outcome name = run({std::string(10000, 'H') + "(1)"});
    EXPECT_LT(name.err.size(), 400u);
    // The message keeps 60 characters of an unknown function name, where the excerpts of a call
    // work in pieces of 40.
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
        {"Jn0(1, 2)", "; did you mean gsl_Jn?"},
        {"hn(3, 2)", "; did you mean Hn?"},
        {"HN(3, 2)", "; did you mean Hn?"},
        {"Jn(0, 1)", "; did you mean gsl_Jn?"},
        {"gsl_jn(0, 1)", "; did you mean gsl_Jn?"},
        {"gsl_Hn(3, 2)", "; did you mean Hn?"},
        {"GSL_SI(1)", "; did you mean gsl_Si?"},
        {"c(1)", "; did you mean C?"},
        // one edit away (two swapped neighbours count as one), the prefix
        // aside; of those equally near, the same first letter, then the same
        // length
        {"Hm(3, 2)", "; did you mean Hn?"},
        {"Tm(3, 2)", "; did you mean Tn?"},
        {"gsl_Pmn(2, 1, 0.5)", "; did you mean gsl_Pnm?"},
        {"gsl_Lan(2, 1, 0.5)", "; did you mean gsl_Lna?"},
        {"Lna(2, 1, 0.5)", "; did you mean gsl_Lna?"},
        {"gsl_Jm(0, 1)", "; did you mean gsl_Jn?"},
        {"Sn(1)", "; did you mean gsl_Si?"},
        {"gsl_At(1)", "; did you mean gsl_Am?"},
        {"gsl_Aty(1)", "; did you mean gsl_Ati?"},
        {"gsl_Atti(1)", "; did you mean gsl_Ati?"},
        {"Hermite(3, 2)", ""},
        {"gsl_Pnmm(2, 1, 0.5)", "; did you mean gsl_Pnm?"},
        {"gsl_Lnaxy(2, 1, 0.5)", "; did you mean gsl_Lna?"},
        {"gsl_Lnaxyz(2, 1, 0.5)", ""},
    };
    // The rows show how ties are broken. "Sn" is one edit from S, Hn, Tn and gsl_Si among others;
    // the first letter leaves S and gsl_Si, and the equal length picks gsl_Si. "gsl_At" is one
    // edit from both gsl_Am and gsl_Ati and gets gsl_Am for the same reason. Two surplus letters,
    // as in gsl_Lnaxy, are still matched, but three are not.
    for (const auto &[c, hint] : rows) {
        SCOPED_TRACE(c);
        const outcome o = run({c});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        // The name is the text before the first parenthesis, which each row has. It is taken as
        // typed, with its case and prefix, because the message quotes it that way.
        const std::string name(c, std::string_view(c).find('('));
        // The whole message is compared, so a row with an empty hint also proves that no
        // suggestion is made.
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
    // Three lines for four calls: the call that cannot be read, "Hn(3, 2", appears only on
    // standard error, while the rejected "Hn(1)" keeps its place among the results.
    EXPECT_EQ(mixed.out, "Hn(1) = invalid\nHn(3, 2) = 40\nTn(2, 0.5) = -0.5\n");
}

TEST(Command, SurvivesHostileText)
{
    // One hundred times "1," and a last "1" make 101 arguments, well past the limit of 64 that the
    // end of this test pins down.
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
        // The label is cut to 40 characters because some of these texts are 100 kB long and would
        // flood the log of a failing run.
        SCOPED_TRACE(t.substr(0, 40));
        const outcome o = run({t});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err, "");
    }
    // The loop only asks for some message. This makes sure the long list is refused for its length
    // and not for another reason.
    EXPECT_NE(run({many}).err.find("too many arguments"), std::string::npos);

    // 64 arguments are passed on (and rejected by the function); 65 are not.
    std::string call = "Hn(1";
    for (int i = 1; i < 64; ++i)
        call += ", 1";
    const outcome at_most = run({call + ")"});
    EXPECT_EQ(at_most.status, 1);
    // The count of 64 comes from the function's own check, so the call was read in full and passed
    // on. That is also why an "= invalid" line is expected for it on standard output.
    EXPECT_EQ(at_most.err, "mathphys: Hn takes 2 arguments (n, x), got 64\n");
    EXPECT_EQ(at_most.out, call + ") = invalid\n");
    const outcome beyond = run({call + ", 1)"});
    EXPECT_EQ(beyond.out, "");
    // The first argument stands at column 4 and each further ", 1" moves three columns on, so
    // argument 65 is at 4 + 3 * 64 = 196.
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
    // Giving no arguments and giving "-" must read standard input in the same way, so one set of
    // expectations serves both.
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"-"}}) {
        const outcome o = run(args, input);
        // In the fourth result the '#' characters and the escaped quote belong to the string, so
        // they survive in the echo; only the '#' after the parenthesis starts a comment and is
        // dropped. The blank and comment lines leave no trace here.
        EXPECT_EQ(o.out, "Hn(3, 2) = 40\nTn(2, 0.5) = -0.5\nTn(2, 0.5) = -0.5\n"
                         "Hn(3, \"#\\\"#\") = invalid\nHn(1) = invalid\n");
        EXPECT_EQ(o.err, "mathphys: line 6, column 6: expected a number, {re, im} or \"text\", "
                         "found the end of the call\n  Hn(3,\n       ^\n"
                         "mathphys: line 8, Hn: argument 2 (real point x) is a string; it must "
                         "be a number\n"
                         "mathphys: line 9, Hn takes 2 arguments (n, x), got 1\n");
        EXPECT_EQ(o.status, 1);
    }
    // The "-" is replaced, at its place among the arguments, by the calls on standard input.
    // H_1(x) = 2x gives 2, 4 and 6, so a changed order would show in the output.
    const outcome good = run({"Hn(1, 1)", "-", "Hn(1, 3)"}, "Hn(1, 2)\n");
    EXPECT_EQ(good.out, "Hn(1, 1) = 2\nHn(1, 2) = 4\nHn(1, 3) = 6\n");
    EXPECT_EQ(good.status, 0);
}

TEST(Command, TabulatesBothEndsOfTheRangeExactly)
{
    // N = 2 gives A and B; the last x is B as written, not A + (B - A).
    EXPECT_EQ(run({"--table", "Hn(1, x)", "--range", "0:1:2"}).out, "0\t0\n1\t2\n");
    // In doubles -1 + (0.1 - -1) is 0.10000000000000009, so a last row of 0.1 shows that the end
    // of the range was used directly.
    EXPECT_EQ(run({"--table", "Hn(1, x)", "--range", "-1:0.1:2"}).out, "-1\t-2\n0.1\t0.2\n");
    EXPECT_EQ(run({"--table", "Hn(1, x)", "--range", "-1:0.1:3"}).out,
              "-1\t-2\n-0.44999999999999996\t-0.8999999999999999\n0.1\t0.2\n");
    // The largest N; rows are printed as they come, so several calls at it
    // need no more memory than one.
    const outcome big = run(
        {"--table", "Hn(1, x)", "-t", "Hn(2, x)", "-t", "C(x)", "--range", "0:1:1000000"});
    EXPECT_EQ(big.status, 0);
    const auto l = lines(big.out);
    // The rows are indexed below, so the count has to be right before the test may go on.
    ASSERT_EQ(l.size(), 1000000u);
    // The step is 1/999999, printed as 1.000001000001e-06. The columns are x, 2x, 4x^2 - 2 and the
    // Fresnel integral, in the order of the options; for so small an x the third is about -2 +
    // 4e-12 and the fourth is x itself.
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
    // 301 points over a width of 3 give a step of 0.01, so index 100 is -1.5 + 1 and index 150 is
    // zero. That zero has to print as 0, with no rounding residue and no minus sign.
    EXPECT_EQ(l[100], "-0.5\t-1");
    EXPECT_EQ(l[150], "0\t0");
    EXPECT_EQ(l.back(), "1.5\t3");
    // Each row must be two numbers with one tab between them and nothing else. The first strtod
    // has to stop exactly at the tab and the second at the end of the text.
    for (const std::string &row : l) {
        const auto tab = row.find('\t');
        ASSERT_NE(tab, std::string::npos) << row;
        EXPECT_EQ(row.find('\t', tab + 1), std::string::npos) << row;
        char *end = nullptr;
        const double x = std::strtod(row.c_str(), &end);
        ASSERT_EQ(end, row.c_str() + tab) << row;
        const double y = std::strtod(row.c_str() + tab + 1, &end);
        ASSERT_EQ(*end, '\0') << row;
        // Exact equality is right here: doubling a double in this range is exact, and the printed
        // decimals read back to the same doubles.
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
        // The step is (3 - 0) / 3 = 1, so x runs over 0, 1, 2, 3. In the second table x stands for
        // the degree, and its values reach an integer argument.
        EXPECT_EQ(t[i].substr(0, 2), std::to_string(i) + "\t");
        EXPECT_EQ(std::count(t[i].begin(), t[i].end(), '\t'), 2);
        // The last column belongs to the second table, since columns follow the order of the
        // options. H_0 to H_3 at 2 are 1, 4, 14 and 40.
        EXPECT_EQ(t[i].substr(t[i].rfind('\t')), hermite[i]);
    }
}

struct usage_row {
    std::vector<std::string> args;
    const char *message;
    // 2 stands for a mistake in the options or a library that cannot be used. 1 stands for a table
    // whose options are in order but whose call cannot be read, lacks x, names no export or is
    // rejected.
    int status;
};

TEST(Command, ValidatesTablesAndOptions)
{
    // Some rows sit right at a boundary. 1000001 is one more than the largest N. An end of 1e309
    // cannot be read as a double, while inf is read and then refused as not finite, so the two get
    // different messages. "--lis" is a unique prefix of --list, but "--li" also fits --lib. In
    // "-lq" the valid -l does not hide the unknown letter behind it.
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
        // Nothing may be printed before the options are known to be right. In the row "Hn(3, 2)"
        // "--frob" the call is fine and comes first, yet it must not be answered.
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
    // The path depends on the build, so it is taken from the output itself. The comparison then
    // still covers everything after it, byte for byte.
    const std::string path = lines(o.out).front();
    EXPECT_EQ(o.out, path + "\n" + rows);
    for (const std::string &l : lines(rows))
        EXPECT_LE(l.size(), 80u) << l;
    // Every export of the table is listed, in its order.
    std::size_t at = 0;
    for (const auto &e : mptest::exports()) {
        // The two blanks in front and the parenthesis behind tie the match to the start of an
        // entry. "C(" alone would also be found in the description "Fresnel cosine integral C(x)",
        // which has just one blank before it.
        const auto found = o.out.find("  " + std::string(e.name) + "(");
        ASSERT_NE(found, std::string::npos) << e.name;
        // Each entry has to begin after the previous one, which turns the search for names into a
        // check of their order.
        EXPECT_GT(found, at) << e.name;
        at = found;
    }
}

TEST(Command, UsesTheExportsOfALibraryThatLacksSome)
{
    // --list shows the exports there are and names the others; only an
    // export is suggested for a misspelt name.
    const outcome listed = run({"--lib", MATHPHYS_PARTIAL_PLUGIN, "--list"});
    // Absent exports are not an error for --list: the status stays 0, and the names that are
    // lacking go to standard error so that standard output holds only what can be called.
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, std::string(MATHPHYS_PARTIAL_PLUGIN) +
                              "\n  Tn(n, x)          Chebyshev polynomial T_n(x)\n"
                              "                    integer degree n, real point x\n"
                              "                    domain: every n, every x\n");
    EXPECT_EQ(listed.err, "mathphys: the library does not export: Hn, C, S, gsl_Jn, gsl_Pn, "
                          "gsl_Pnm, gsl_Lna, gsl_Si, gsl_Ci, gsl_Ati, gsl_Am\n");
    // The three calls show three outcomes. Tn is exported but this library rejects it although its
    // count and types are right, so the message can give no closer reason. "hn" gets no
    // suggestion, because Hn is not among this library's exports, while "tn" is led to Tn.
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
    // The path macro is joined to "--lib=" as adjacent string literals, so it has to expand to a
    // literal and not to an expression.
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
    // "mathphys " is nine characters long. The comparison stops before the number, so a new
    // release does not break the test.
    EXPECT_EQ(version.out.substr(0, 9), "mathphys ");
}

TEST(Command, ReadsOptionsAsGnuToolsDo)
{
    const outcome help = run({"--help"});
    // Each short option is documented beside its long one and does what it does.
    struct pair_row {
        // Two argument lists that must have the same effect. They may differ in more than the dash
        // form, such as a value attached to its option or the options in another order.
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
        // Without this, two runs that both printed nothing would count as equal.
        EXPECT_NE(a.out, "");
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(help.out.find(r.documented), std::string::npos);
    }
    for (const char *documented : {"-y, --ylim A:B", "-T, --title TEXT"})
        EXPECT_NE(help.out.find(documented), std::string::npos) << documented;
    // Every short option in the help text is one of those above.
    std::size_t shorts = 0;
    // An option line of the help text has two blanks, a dash, the letter at index 3, then a comma
    // and a blank. The length is tested first, so the indexing stays within the line.
    for (const std::string &l : lines(help.out))
        if (l.size() > 6 && l.compare(0, 3, "  -") == 0 && l[4] == ',' && l[5] == ' ')
            ++shorts;
    // Eight letters come from the rows above and two, -y and -T, from the loop after them. A short
    // option added to the help text fails here until this test covers it too.
    EXPECT_EQ(shorts, 10u);

    // Unique prefixes of long options, bundled short ones, options after
    // the calls, and "--" ending the options.
    EXPECT_EQ(run({"--tab", "Hn(1, x)", "--ra=0:1:2"}).out, table_out);
    // A parametric table prints x, then the first call, then the second: 2x and 4x^2 - 2 give 0
    // and -2 at x = 0, and 2 and 2 at x = 1.
    EXPECT_EQ(run({"--par", "Hn(1, x)", "Hn(2, x)", "--ran", "0:1:2"}).out, "0\t0\t-2\n1\t2\t2\n");
    // In the bundle -lL the last letter takes the next argument as its value. The first line of
    // the output is the library's path, so the default search and --lib also have to print the
    // same path.
    EXPECT_EQ(run({"-lL", MATHPHYS_PLUGIN_PATH}).out, run({"--list"}).out);
    EXPECT_EQ(run({"Hn(3, 2)", "--lib", MATHPHYS_PLUGIN_PATH}).out, "Hn(3, 2) = 40\n");
    EXPECT_EQ(run({"--", "Hn(3, 2)"}).out, "Hn(3, 2) = 40\n");
    // After "--" the text "--list" is a call. It therefore fails as a syntax error at its first
    // character, with status 1, and not as a usage error with status 2.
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
    // A plug-in found through the environment is listed by its resolved path, so the expectation
    // is resolved as well. With a null buffer realpath allocates the result, which is why it is
    // freed below.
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
    // With the variable set, the message lists that one place and no other: a wrong path there is
    // reported and not covered up by a plug-in found elsewhere.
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
    // mkdtemp writes the final name over the X's, so dir has to be a writable array. From here on
    // it holds the real directory.
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The copy goes into a bin directory because the command searches relative to where it lies:
    // the second place it names is the lib directory beside bin.
    const std::string bin = std::string(dir) + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string copy = bin + "/mathphys";
    // NOLINTNEXTLINE(cert-env33-c): a fixed command on paths of our own
    ASSERT_EQ(std::system(("cp '" MATHPHYS_COMMAND "' '" + copy + "'").c_str()), 0);
    mptest::setup lonely;
    lonely.command = copy;
    // The entry has a name and no value. The message expected below lists just the two places near
    // the command, so the variable must not name a plug-in in this run, even when the environment
    // of the tests does.
    lonely.env = {"MATHPHYS_PLUGIN"};
    const outcome none = mptest::run_command({"Hn(3, 2)"}, lonely);
    EXPECT_EQ(none.status, 2);
    // The path compiled in relative to the bin directory comes first, then lib/libmathphys.so. The
    // first is put through lexically_normal because it may contain "..", and the command prints
    // paths without it.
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

TEST(Command, ReportsInputThatCannotBeRead)
{
    // A closed descriptor makes read fail with EBADF and a directory makes it fail with EISDIR.
    // Neither may be taken for an empty input, which would end with status 0.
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
            // With the input in the middle, the call before it has already been answered and the
            // one after it is never evaluated: the failure ends the command at that point.
            EXPECT_EQ(o.out, args.empty() ? "" : "Hn(3, 2) = 40\n");
        }
    }
}

TEST(Command, StopsAtTheFirstFailedWrite)
{
    // Calls on standard input keep coming; the command stops at the first
    // write that fails, long before the end of its input.
    std::string input;
    // At nine bytes a line this makes 1.8 MB, far more than the command could have read ahead by
    // the time its first write fails.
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
        // In the broken-pipe case the default action of SIGPIPE would end the process without a
        // word. Status 2 and a message show that the command gets the write error and handles it
        // itself.
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, message);
        // A tenth of the input is 180000 bytes. That leaves room for reading ahead in buffers but
        // not for carrying on after the failed write.
        EXPECT_LT(o.input_read, static_cast<long>(input.size()) / 10);
        how.input.clear();
        // These runs cover the separate ways to produce output: a call, a long table, a picture,
        // the list and the help text. A short output may sit in a buffer until the command ends,
        // so the error has to be noticed at the final flush as well.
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
    // The other end of a pseudo-terminal can be opened only after grantpt and unlockpt, so both
    // come before the name is used.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
    // at once.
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
    // Pending output is flushed before the fork, so that the child does not start with a copy of
    // it in its own buffers.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // O_NOCTTY keeps this terminal from becoming the controlling terminal of the child.
        const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
        dup2(slave, 0);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execl(MATHPHYS_COMMAND, MATHPHYS_COMMAND, static_cast<char *>(nullptr));
        // Reached only when execl fails. _exit leaves without running the test program's exit
        // handlers in the child, and 127 fails the status check below.
        _exit(127);
    }
    // A call, then the end of input as typed on a terminal.
    const char typed[] = "Hn(3, 2)\n\x04";
    // One byte less than the array, so the terminating zero is not typed. The terminal turns \x04
    // at the start of a line into an end of input; the newline before it is therefore needed.
    ASSERT_EQ(write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    int st = 0;
    // The command has to finish before the master is closed: closing it earlier would hang up the
    // terminal while the command is still reading.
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
    // The test writes to to[1] and the command reads to[0] as its input; the command writes to
    // from[1] and the test reads from[0].
    ASSERT_EQ(pipe(to), 0);
    ASSERT_EQ(pipe(from), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to[0], 0);
        dup2(from[1], 1);
        // If the child kept a write end of its own input pipe, it would never see the end of the
        // input, and the wait at the end of this test would not return.
        close(to[1]);
        close(from[0]);
        execl(MATHPHYS_COMMAND, MATHPHYS_COMMAND, "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to[0]);
    // The command must be the only holder of this end. If it dies, read then reports the end of
    // the data; with the copy still open, read_line would block.
    close(from[1]);
    // Reads one byte at a time so that nothing beyond the newline is taken, and stops at the end
    // of the pipe as well, returning what it has got.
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
        // The next call is written only after the last answer has arrived. Output to a pipe is
        // normally held back until a buffer fills, so the command has to flush after each line;
        // otherwise read_line would wait forever.
        ASSERT_EQ(write(to[1], call.data(), call.size()), static_cast<ssize_t>(call.size()));
        EXPECT_EQ(read_line(), answer);
    }
    // Ends the command's input. It has to come before waitpid, since the command runs until it
    // sees that end.
    close(to[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    close(from[0]);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

// A rejected call prints "= invalid" on standard output, for scripts, and
// says why on standard error: the count, or which argument has which type.
TEST(Command, SaysWhyACallIsRejected)
{
    struct why_row {
        std::vector<std::string> args;
        const char *out;
        const char *err;
    };
    // The same reasons appear in two forms. A plain call gets "= invalid" on standard output and
    // the reason on standard error. A table is refused before its first row, so its standard
    // output is empty and the message starts with the text of the call. "gsl_Am("u")" has both a
    // wrong count and a wrong type, and just the count is reported.
    const why_row rows[] = {
        {{"Hn(3)"}, "Hn(3) = invalid\n", "mathphys: Hn takes 2 arguments (n, x), got 1\n"},
        {{"C(1, 2)"}, "C(1, 2) = invalid\n", "mathphys: C takes 1 argument (x), got 2\n"},
        {{"gsl_Pnm(2, 1)"},
         "gsl_Pnm(2, 1) = invalid\n",
         "mathphys: gsl_Pnm takes 3 arguments (n, m, x), got 2\n"},
        {{"Hn(\"3\", 2)"},
         "Hn(\"3\", 2) = invalid\n",
         "mathphys: Hn: argument 1 (integer degree n) is a string; it must be a number\n"},
        {{"gsl_Lna(2, 1, \"x\")"},
         "gsl_Lna(2, 1, \"x\") = invalid\n",
         "mathphys: gsl_Lna: argument 3 (real point x) is a string; it must be a number\n"},
        // the count first, as the function checks it
        {{"gsl_Am(\"u\")"},
         "gsl_Am(\"u\") = invalid\n",
         "mathphys: gsl_Am takes 2 arguments (u, k), got 1\n"},
        {{"--table", "Hn(x)", "--range", "0:1:3"},
         "",
         "mathphys: Hn(x): the function rejects this call: Hn takes 2 arguments (n, x), got 1\n"},
        {{"--table", "gsl_Pnm(2, \"1\", x)", "--range", "0:1:3"},
         "",
         "mathphys: gsl_Pnm(2, \"1\", x): the function rejects this call: gsl_Pnm: argument 2 "
         "(integer order m) is a string; it must be a number\n"},
    };
    for (const why_row &r : rows) {
        SCOPED_TRACE(r.args.front());
        const outcome o = run(r.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, r.out);
        EXPECT_EQ(o.err, r.err);
    }
    // Standard output is flushed before each message, so that where the two
    // streams meet they read in order.
    const std::string both = MATHPHYS_COMMAND " 'Hn(3, 2)' 'Hn(3)' 'Tn(2, 0.5)' 2>&1";
    std::FILE *p = popen(both.c_str(), "r"); // NOLINT(cert-env33-c): a fixed command
    ASSERT_NE(p, nullptr);
    // Both streams go into one pipe here, where standard output would normally be buffered and
    // standard error not. Without the flush, the message would come before the "Hn(3) = invalid"
    // it explains.
    EXPECT_EQ(mptest::slurp_pipe(p), "Hn(3, 2) = 40\nHn(3) = invalid\n"
                                     "mathphys: Hn takes 2 arguments (n, x), got 1\n"
                                     "Tn(2, 0.5) = -0.5\n");
    pclose(p);
}

// What --list gives as each function's domain is where it has a value: a
// call at its edge gives a number, one just beyond it NaN.
TEST(Command, ListsWhereEachFunctionHasAValue)
{
    struct domain_row {
        // Used to find the function's entry in the list; the calls carry the name themselves.
        const char *name;
        std::vector<const char *> inside, outside;
    };
    // 1.0000000000000002 is the next double above 1, so the closed ends at 1 and -1 are tested as
    // tightly as doubles allow. An empty second list goes with a domain without limits. The call
    // gsl_Lna(3, -2, 1) is listed as inside although a is below -1, because the domain line
    // promises values there too.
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
        // An entry is three lines long. The inner searches find the end of its second line, and
        // the word "domain" starts 21 characters after that. The limit of 30 rules out a match in
        // the next entry.
        EXPECT_LT(domain, list.find('\n', list.find('\n', at) + 1) + 30);
        for (const char *c : r.inside) {
            const outcome o = run({c});
            EXPECT_EQ(o.status, 0) << c;
            // Only NaN counts as having no value; an infinite result passes.
            EXPECT_EQ(o.out.find("= nan"), std::string::npos) << o.out;
        }
        for (const char *c : r.outside)
            EXPECT_EQ(run({c}).out, std::string(c) + " = nan\n");
    }
}

TEST(Command, SaysWhereATableIsNaN)
{
    // One line per call that is NaN somewhere: how many points, and where
    // as runs of x; the rows are printed all the same, and the status is 0.
    const outcome t = run({"--table", "gsl_Pn(2, x)", "--table", "Hn(1, x)", "--table",
                           "gsl_Jn(0, x)  # no NaN", "--range", "-2:2:9"});
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(lines(t.out).size(), 9u);
    EXPECT_EQ(lines(t.out).front(), "-2\tnan\t-4\t0.22389077914123562");
    // The step is 0.5, so the points beyond 1 in size are -2, -1.5, 1.5 and 2: four of nine, in
    // two runs. The comment after the third call is left out of its text, and that call has no
    // message since it has a value at each point.
    EXPECT_EQ(t.err, "mathphys: gsl_Pn(2, x) is NaN at 4 of 9 points: x from -2 to -1.5, "
                     "x from 1.5 to 2\n");
    // The first of the three orders, -2147483648, is the one outside the domain of gsl_Jn. A run
    // of a single point is written "x = " and not "from ... to".
    EXPECT_EQ(run({"-t", "gsl_Jn(x, 1)", "-r", "-2147483648:-2147483646:3"}).err,
              "mathphys: gsl_Jn(x, 1) is NaN at 1 of 3 points: x = -2147483648\n");
    // Several runs of NaN points, each by its ends.
    EXPECT_EQ(run({"-t", "gsl_Am(1, x)", "-t", "gsl_Pnm(3, x, x)", "-r", "-5:5:11"}).err,
              "mathphys: gsl_Am(1, x) is NaN at 8 of 11 points: x from -5 to -2, x from 2 to 5\n"
              "mathphys: gsl_Pnm(3, x, x) is NaN at 9 of 11 points: x from -5 to -1, "
              "x from 2 to 5\n");

    // A picture says the same; one with nothing to draw is not written.
    const outcome drawn = run({"-t", "gsl_Pn(2, x)", "-r", "-2:2:9", "--svg", "-"});
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.out.compare(0, 5, "<?xml"), 0);
    // The table above gave a single message, so its first line with the newline is the whole text
    // the picture has to repeat.
    EXPECT_EQ(drawn.err, t.err.substr(0, t.err.find('\n') + 1));
    char dir[] = "/tmp/mathphys-nan-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/keep.svg";
    {
        std::FILE *f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // A short known content stands in for an earlier picture. It is compared at the end of the
        // test, after the refused drawings have had their chance to touch it.
        std::fputs("<svg/>\n", f);
        std::fclose(f);
    }
    // From 2 to 3 both gsl_Pn(2, x) and gsl_Am(1, x) are NaN throughout. In the third case C(x) is
    // finite, but a point of the curve needs both coordinates, so there is still nothing to draw.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"-t", "gsl_Pn(2, x)", "-r", "2:3:9", "--svg", file},
          {"-t", "gsl_Pn(2, x)", "-t", "gsl_Am(1, x)", "-r", "2:3:5", "--svg", file},
          {"-p", "gsl_Pn(2, x)", "C(x)", "-r", "2:3:5", "--svg", file}}) {
        const outcome none = run(args);
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.out, "");
        const auto l = lines(none.err);
        ASSERT_FALSE(l.empty());
        // Messages about the single calls come first, so the refusal is looked for in the last
        // line.
        EXPECT_EQ(l.back(), "mathphys: nothing to draw: every value from x = 2 to 3 is NaN or "
                            "infinite; " +
                                file + " is left as it was");
    }
    // One finite series, or one finite point of the curve, is drawn.
    EXPECT_EQ(run({"-t", "gsl_Pn(2, x)", "-t", "C(x)", "-r", "2:3:5", "--svg", "-"}).status, 0);
    EXPECT_EQ(run({"-t", "C(x)", "-t", "gsl_Pn(2, x)", "-r", "2:3:5", "--svg", "-"}).status, 0);
    // At x = 1, the first of the five points, gsl_Pn still has a value; that one point is enough
    // for a picture.
    EXPECT_EQ(run({"-p", "gsl_Pn(2, x)", "C(x)", "-r", "1:3:5", "--svg", "-"}).status, 0);
    const outcome out = run({"-t", "gsl_Pn(2, x)", "-r", "2:3:9", "--svg", "-"});
    EXPECT_EQ(out.out, "");
    // On standard output there is no file to keep, so the message ends after "infinite" without
    // the part about leaving it as it was.
    EXPECT_NE(out.err.find("is NaN or infinite\n"), std::string::npos) << out.err;
    std::FILE *f = std::fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mptest::slurp(f), "<svg/>\n");
    std::filesystem::remove_all(dir);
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

TEST(Command, KeepsMessagesShortAndHarmless)
{
    // An over-long token is quoted in part, as the excerpt of the call is.
    const outcome integer = run({"Hn(" + std::string(100000, '9') + ", 2)"});
    EXPECT_EQ(integer.status, 1);
    EXPECT_LT(integer.err.size(), 400u) << integer.err.substr(0, 400);
    EXPECT_EQ(lines(integer.err).front(),
              "mathphys: column 4: the integer " + std::string(40, '9') +
                  " [...] is outside the range of int (-2147483648 to 2147483647); write it "
                  "with a decimal point for a real number");
    const outcome real = run({"Hn(3, " + std::string(100000, '9') + "e400)"});
    // The digits alone have the same length as in the integer case, but the exponent makes this a
    // real number, so the range of a double is named and there is no advice about a decimal point.
    EXPECT_EQ(lines(real.err).front(), "mathphys: column 7: the number " + std::string(40, '9') +
                                           " [...] is outside the range of a double");
    const outcome word = run({"Hn(3, " + std::string(100000, 'p') + ")"});
    EXPECT_EQ(lines(word.err).front(),
              "mathphys: column 7: expected a number, {re, im} or \"text\", found '" +
                  std::string(40, 'p') + " [...]'");
    const outcome name = run({std::string(100000, 'H') + ";1)"});
    EXPECT_EQ(lines(name.err).front(), "mathphys: column 100001: expected '(' after " +
                                           std::string(40, 'H') + " [...], found ';'");

    // Control bytes, C1 controls and bytes that are not UTF-8 are escaped.
    const outcome option = run({"--\x1b[31mred"});
    EXPECT_EQ(option.err,
              "mathphys: unknown option --\\x1b[31mred\n(mathphys --help shows the usage)\n");
    const outcome mixed = run({"-t", "Hn(1, x)", "-r", "0:1:2", "\x1b]0;title\x07\xc2\x9b"});
    // \xc2\x9b is valid UTF-8 but encodes a C1 control character, so both of its bytes are escaped
    // like the others.
    EXPECT_NE(mixed.err.find("(\\x1b]0;title\\x07\\xc2\\x9b)"), std::string::npos) << mixed.err;
    // The stray byte is the tenth character, after the nine of "Hn(3, 2) ". It is escaped as \xff,
    // while the valid two-byte letter behind it is echoed as it is.
    const outcome stray = run({"Hn(3, 2) \xff\xc3\xa9"});
    EXPECT_EQ(stray.err, "mathphys: column 10: expected the end of the call after ')', found "
                         "'\\xff'\n"
                         "  Hn(3, 2) \\xff\xc3\xa9\n"
                         "           ^\n");
    const outcome caret = run({"Hn(\"\xff\", 2) 7"});
    EXPECT_EQ(lines(caret.err).at(1), "  Hn(\"\\xff\", 2) 7");
    // Eleven characters stand before the 7, and one of them is shown as the four characters \xff:
    // 11 + 3 = 14, plus the indent of 2. The caret follows the width on the screen, not the column
    // number.
    EXPECT_EQ(lines(caret.err).at(2), std::string(2 + 14, ' ') + "^");
    for (const std::string &e : {option.err, mixed.err, stray.err})
        for (const char c : e)
            EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << e;

    // Paths are shown normalised.
    const outcome lib = run({"--lib", "/nonexistent/a/./../libmathphys.so", "Hn(3, 2)"});
    EXPECT_EQ(lib.status, 2);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix. What
    // follows it is the dynamic loader's own wording, which is left open.
    EXPECT_EQ(lib.err.rfind("mathphys: cannot load the plug-in: /nonexistent/libmathphys.so: ", 0),
              0u)
        << lib.err;
    mptest::setup env;
    env.env = {"MATHPHYS_PLUGIN=/nonexistent/a/../libmathphys.so"};
    EXPECT_NE(mptest::run_command({"Hn(3, 2)"}, env)
                  .err.find("\n  /nonexistent/libmathphys.so (MATHPHYS_PLUGIN): no such file\n"),
              std::string::npos);
    const outcome svg = run({"-t", "C(x)", "-r", "0:1:2", "--svg", "/nonexistent/a/../p.svg"});
    EXPECT_EQ(svg.status, 2);
    EXPECT_EQ(svg.err, "mathphys: cannot write /nonexistent/p.svg: No such file or directory\n");
}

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
    // The smallest subnormal is about 4.94e-324 and half of it about 2.47e-324. So 2e-324 rounds
    // to 0, while 2.5e-324 and 3e-324 round up to the subnormal, which H_1 doubles to 1e-323. The
    // minus sign of an underflowed literal survives as -0.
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
    // The last of these has its overflow in the second part of a pair. That part plays no role in
    // the value of the function, but it is still read and checked.
    for (const char *c : {"Hn(1, 1e309)", "Hn(1, -2e308)", "Hn({1, 1e400}, 1)"}) {
        const outcome o = run({c});
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("is outside the range of a double"), std::string::npos) << c;
    }
    EXPECT_NE(run({"-t", "Hn(1, x)", "-r", "-1e309:0:2"}).err.find("A and B must be numbers"),
              std::string::npos);
}

TEST(Command, FormsTheInteriorPointsOfARange)
{
    // x_i = A + (B - A) * i / (N - 1) in doubles, left to right: not
    // A + i * ((B - A) / (N - 1)), nor A (1 - t) + B t, nor with
    // i / (N - 1) formed first; each of those differs from it in one of
    // these rows.
    const std::pair<const char *, const char *> rows[] = {
        {"0:1:7", "0 0.16666666666666666 0.3333333333333333 0.5 0.6666666666666666 "
                  "0.8333333333333334 1"},
        {"-1:0.1:7", "-1 -0.8166666666666667 -0.6333333333333333 -0.44999999999999996 "
                     "-0.2666666666666666 -0.08333333333333337 0.1"},
        {"0.3:1.9:11", "0.3 0.45999999999999996 0.6199999999999999 0.78 0.94 "
                       "1.0999999999999999 1.26 1.42 1.5799999999999998 1.74 1.9"},
        // near the largest doubles, where (B - A) * i overflows: the points
        // are still the exact ones, rounded once
        {"-1e308:1e308:3", "-1e+308 0 1e+308"},
        {"0:1.7976931348623157e308:5", "0 4.4942328371557893e+307 8.988465674311579e+307 "
                                       "1.3482698511467367e+308 1.7976931348623157e+308"},
        {"1.7976931348623157e308:-1.7976931348623157e308:3",
         "1.7976931348623157e+308 0 -1.7976931348623157e+308"},
    };
    // In the row -1e308:1e308:3 the difference alone, 2e308, is beyond the largest double of about
    // 1.8e308, yet the middle point has to come out as 0. In the row 0:1:7 the sixth point is 5/6,
    // which rounds to 0.8333333333333334.
    for (const auto &[range, xs] : rows) {
        SCOPED_TRACE(range);
        const outcome o = run({"--table", "C(x)", "--range", range});
        EXPECT_EQ(o.status, 0) << o.err;
        std::string got;
        for (const std::string &l : lines(o.out)) {
            if (!got.empty())
                got += ' ';
            // Only the text before the first tab is kept. The function in the table is of no
            // interest here; it just provides rows.
            got.append(l, 0, l.find('\t'));
        }
        EXPECT_EQ(got, xs);
    }
}

TEST(Command, TakesCommentsOnTheCommandLine)
{
    // A '#' outside a string starts a comment in a call as on an input line.
    const outcome o = run({"Hn(3, 2)  # check", "Hn(1, \"#\") #", "Tn(2, 0.5)#"});
    EXPECT_EQ(o.out, "Hn(3, 2) = 40\nHn(1, \"#\") = invalid\nTn(2, 0.5) = -0.5\n");
    EXPECT_EQ(run({"-t", "Hn(1, x) # twice x", "-r", "0:1:2"}).out, "0\t0\n1\t2\n");
    // On standard input a line like this is skipped, but an argument has to hold a call. The
    // comment is removed before the echo, so the excerpt is empty and the caret stands in column
    // 1.
    EXPECT_EQ(run({"# Hn(3, 2)"}).err,
              "mathphys: column 1: expected a function name, found the end of the call\n"
              "  \n  ^\n");
}

// Tells at compile time whether this test is built with the address or thread sanitizer. GCC
// defines macros for them, while Clang answers through __has_feature. That query sits in an #if of
// its own because a preprocessor without it could not parse the expression. The answer is about
// the test, so it fits the command only if both are built alike.
bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A file that cannot be opened gives a marker text, so a comparison fails with a readable message
// and no null pointer is passed on.
std::string read_file(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    return f == nullptr ? "<missing>" : mptest::slurp(f);
}

// Sorted because directory_iterator gives no fixed order. Hidden files are included and only "."
// and ".." are left out, so a forgotten scratch file would show up under whatever name it has.
std::vector<std::string> directory(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Command, ReplacesAPictureWholeOrNotAtAll)
{
    char dir[] = "/tmp/mathphys-svg-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string keep = std::string(dir) + "/keep.svg";
    const std::vector<std::string> picture = {"-t", "gsl_Jn(0, x)", "-r", "0:20:801", "--svg"};
    // The argument list ends with --svg, so the file name is appended to a copy of it and becomes
    // that option's value.
    auto draw = [&](const std::string &file, const mptest::setup &how) {
        std::vector<std::string> args = picture;
        args.push_back(file);
        return mptest::run_command(args, how);
    };
    const mptest::setup plain;
    ASSERT_EQ(draw(keep, plain).status, 0);
    const std::string old = read_file(keep);
    // The picture must be larger than the file size limit set below; otherwise the limited run
    // would succeed and prove nothing.
    ASSERT_GT(old.size(), 8192u);
    // Differs from the 0644 that a common mask gives a new file, so kept permissions can be told
    // from fresh ones.
    ASSERT_EQ(chmod(keep.c_str(), 0640), 0);

    // Past the file size limit: the old picture stays, whole, and no
    // scratch file is left beside it.
    mptest::setup small;
    // Writing past this limit raises SIGXFSZ, which ends a process by default. The expected status
    // 2 with "File too large" means that the command survives the signal and reports the error.
    small.limits = {{RLIMIT_FSIZE, 8192}};
    const outcome big = mptest::run_command({"-t", "gsl_Jn(1, x)", "-r", "0:20:801", "--svg", keep},
                                            small);
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "mathphys: cannot write " + keep + ": File too large\n");
    EXPECT_EQ(read_file(keep), old);
    EXPECT_EQ(directory(dir), std::vector<std::string>{"keep.svg"});

    // A written picture replaces the file, keeping its permissions; through
    // a symbolic link the file it names is replaced and the link stays.
    const std::string link = std::string(dir) + "/link.svg";
    // A relative target is resolved from the directory of the link, not from the current one, so
    // the bare file name is right here.
    ASSERT_EQ(symlink("keep.svg", link.c_str()), 0);
    const outcome again =
        mptest::run_command({"-t", "gsl_Jn(1, x)", "-r", "0:20:801", "--svg", link}, plain);
    EXPECT_EQ(again.status, 0) << again.err;
    const std::string now = read_file(keep);
    EXPECT_NE(now, old);
    EXPECT_EQ(now.compare(0, 5, "<?xml"), 0);
    struct stat st {};
    // lstat looks at the link itself, whereas the stat below follows it to the picture. The two
    // together show that the link was kept and its target replaced.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(keep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(directory(dir), (std::vector<std::string>{"keep.svg", "link.svg"}));
    // A new file gets the permissions the mask leaves.
    const std::string fresh = std::string(dir) + "/fresh.svg";
    // The mask is inherited by the command. It belongs to the whole process, so it is put back
    // directly after the run, before a check can fail. 0666 without the bits of 027 is 0640.
    const mode_t mask = umask(027);
    const outcome made = draw(fresh, plain);
    umask(mask);
    EXPECT_EQ(made.status, 0);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A device is written in place, and its error given with its reason.
    const outcome full = draw("/dev/full", plain);
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "mathphys: cannot write /dev/full: No space left on device\n");
    // Moving a finished scratch file over the name would have turned the device into a regular
    // file.
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(draw("/dev/null", plain).status, 0);

    // Out of memory while drawing: a message, status 2, the old file kept.
    if (!sanitized()) {
        mptest::setup tight;
        // 64 MiB of address space for a picture of two series with a million points each. The
        // sanitizers reserve far more than this for themselves, so the case is left out under
        // them.
        tight.limits = {{RLIMIT_AS, 64L << 20}};
        const outcome oom = mptest::run_command({"-t", "C(x)", "-t", "S(x)", "-r", "0:1:1000000",
                                                 "--svg", keep},
                                                tight);
        EXPECT_EQ(oom.status, 2);
        EXPECT_EQ(oom.err, "mathphys: out of memory: Cannot allocate memory\n");
        EXPECT_EQ(read_file(keep), now);
    }
    std::filesystem::remove_all(dir);
}

TEST(Command, BoundsTheMemoryOfALine)
{
    // A line may hold 1 MiB before its comment; a longer one is refused with
    // its number and the lines after it are read.
    const std::size_t mib = 1 << 20;
    // The call takes eight bytes, so the line is exactly 1 MiB long without its newline: the
    // largest that is accepted.
    const std::string fits = "Hn(3, 2)" + std::string(mib - 8, ' ');
    // The second line has one blank more and is refused even though it holds the same valid call.
    // The third is still answered, but the status becomes 1.
    const outcome at = run({}, fits + "\n" + fits + " \nTn(2, 0.5)\n");
    EXPECT_EQ(at.status, 1);
    EXPECT_EQ(at.out, "Hn(3, 2) = 40\nTn(2, 0.5) = -0.5\n");
    EXPECT_EQ(at.err, "mathphys: line 2, more than 1048576 bytes before any comment: the line is "
                      "refused\n");
    // A comment runs on unbounded.
    EXPECT_EQ(run({}, fits + "# " + std::string(2 * mib, 'c') + "\n").out, "Hn(3, 2) = 40\n");
    // This '#' is inside a string and starts no comment, so the bytes after it count towards the
    // limit.
    EXPECT_EQ(run({}, "Hn(3, \"#" + std::string(mib, 's') + "\")\n").err,
              "mathphys: line 1, more than 1048576 bytes before any comment: the line is "
              "refused\n");
    if (sanitized())
        GTEST_SKIP() << "address-space limits do not hold under a sanitizer";

    // Under a 100 MB address-space limit, a 100 MB comment, a 100 MB integer
    // and a 100 MB string cost no more than the limit of a line.
    mptest::setup tight;
    // The limit is 102400000 bytes and the long parts have 100000000. Holding such a line whole,
    // on top of the program itself, would not fit.
    tight.limits = {{RLIMIT_AS, 100000L << 10}};
    const std::size_t huge = 100000000;
    tight.input = "# " + std::string(huge, 'c') + "\nHn(3, 2)\n";
    const outcome comment = mptest::run_command({}, tight);
    EXPECT_EQ(comment.status, 0);
    EXPECT_EQ(comment.err, "");
    EXPECT_EQ(comment.out, "Hn(3, 2) = 40\n");
    for (const std::string &line :
         {"Hn(" + std::string(huge, '7') + ", 2)", "Hn(\"" + std::string(huge, 's') + "\", 2)"}) {
        // The valid call on the second line shows that the rest of the long line was skipped up to
        // its newline and not read as further calls.
        tight.input = line + "\nHn(3, 2)\n";
        const outcome o = mptest::run_command({}, tight);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "Hn(3, 2) = 40\n");
        EXPECT_EQ(o.err, "mathphys: line 1, more than 1048576 bytes before any comment: the "
                         "line is refused\n");
    }
}

// The address space the command takes while it waits for a line, once it
// has answered one (the plug-in loaded, standard input's buffer in place).
long waiting_size_kb()
{
    int to[2];
    int from[2];
    // Failures are returned as -1, which the caller has to check before it computes with the size.
    if (pipe(to) != 0 || pipe(from) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to[0], 0);
        dup2(from[1], 1);
        close(to[1]);
        close(from[0]);
        execl(MATHPHYS_COMMAND, MATHPHYS_COMMAND, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to[0]);
    close(from[1]);
    long size = -1;
    const char line[] = "Hn(3, 2)\n";
    const char answer[] = "Hn(3, 2) = 40\n";
    std::string got;
    char c = 0;
    // Reads exactly as many bytes as the expected answer has. One more read would block, since the
    // command is then waiting for its next line. A pipe that ends early leaves the answer short,
    // and the measuring loop is then skipped.
    if (write(to[1], line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1))
        while (got.size() < sizeof answer - 1 && read(from[0], &c, 1) == 1)
            got += c;
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    // It answers, flushes, then reads again: asleep in that read it is
    // measured.
    for (int tries = 0; got == answer && tries < 500 && size < 0; ++tries) {
        std::FILE *f = std::fopen(status.c_str(), "r");
        if (f == nullptr)
            break;
        const std::string st = mptest::slurp(f);
        const auto at = st.find("VmSize:");
        // State S means the process sleeps, which here is its wait for more input. Until then the
        // loop pauses 2 ms and looks again, at most 500 times or about a second. The label
        // "VmSize:" has seven characters, and strtol skips the blanks before the number of
        // kilobytes.
        if (at != std::string::npos && st.find("State:\tS") != std::string::npos)
            size = std::strtol(st.c_str() + at + 7, nullptr, 10);
        else
            usleep(2000);
    }
    // Closing the input lets the command end; waitpid would otherwise wait for a process that is
    // itself waiting.
    close(to[1]);
    close(from[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    return size;
}

TEST(Command, ReportsMemoryRunningOutOnStandardInput)
{
    if (sanitized())
        GTEST_SKIP() << "address-space limits do not hold under a sanitizer";
    // A little more address space than the command takes while it waits for
    // input, and not the megabyte a long line needs: the line cannot be
    // held, which is a failure to read, not the end of the input.
    const long kb = waiting_size_kb();
    // -1 means the size could not be measured; a limit made from it would be meaningless.
    ASSERT_GT(kb, 0);
    mptest::setup tight;
    tight.limits = {{RLIMIT_AS, static_cast<rlim_t>(kb + 256) << 10}};
    // At about 900 kB the second line stays below the 1 MiB a line may hold, so it is not refused
    // for its length. It is still far more than the 256 kB of room the limit leaves.
    tight.input = "Hn(3, 2)\nHn(3, " + std::string(900000, '1') + "\nTn(2, 0.5)\n";
    const outcome o = mptest::run_command({}, tight);
    EXPECT_EQ(o.status, 2);
    // The first answer was written before memory ran out. The call on the third line is not
    // answered, because a failed read ends the command, unlike a line that is merely too long.
    EXPECT_EQ(o.out, "Hn(3, 2) = 40\n");
    EXPECT_EQ(o.err, "mathphys: cannot read standard input: Cannot allocate memory\n");
}

} // namespace
