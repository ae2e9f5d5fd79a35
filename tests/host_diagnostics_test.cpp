// The mathphys command's messages about a call: the column and caret of a
// syntax error, the excerpt of a long call, suggestions for a misspelt name,
// why a function rejected a call, and messages kept short and harmless.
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
    // Control bytes are shown as \xNN, a newline too, and a tab as a tab.
    EXPECT_EQ(run({"Hn(\t3,\x01 2)"}).err,
              "mathphys: column 7: expected a number, {re, im} or \"text\", found the control "
              "character U+0001\n"
              "  Hn(\t3,\\x01 2)\n"
              "     \t  ^\n");
    EXPECT_EQ(run({"Hn(3, 2)\n\x1b"}).err,
              "mathphys: column 10: expected the end of the call after ')', found the control "
              "character U+001B\n"
              "  Hn(3, 2)\\x0a\\x1b\n" +
                  std::string(2 + 12, ' ') + "^\n");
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
    // So is an unknown call in its one-line message: whole up to 160 bytes,
    // else its first 60 bytes or fewer, never half a character (the e acute
    // at bytes 59 and 60 is left out whole).
    const std::string unknown = "Foo(\"" + std::string(153, 'a') + "\")";
    const std::string not_exported =
        ": the library does not export a function named 'Foo' (mathphys --list shows those it "
        "does)\n";
    EXPECT_EQ(run({unknown}).err, "mathphys: " + unknown + not_exported);
    const std::string head = "Foo(\"" + std::string(54, 'a');
    EXPECT_EQ(run({head + "\xc3\xa9" + std::string(98, 'a') + "\")"}).err,
              "mathphys: " + head + " [...]" + not_exported);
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
        // one edit from C, S and gsl_Am: the same first letter wins over the
        // same length; and both of two names equally near
        {"A(1)", "; did you mean gsl_Am?"},
        {"L(1)", "; did you mean C or S?"},
        {"Hermite(3, 2)", ""},
        {"gsl_Pnmm(2, 1, 0.5)", "; did you mean gsl_Pnm?"},
        {"gsl_Lnaxy(2, 1, 0.5)", "; did you mean gsl_Lna?"},
        {"gsl_Lnaxyz(2, 1, 0.5)", ""},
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

// A rejected call prints "= invalid" on standard output, for scripts, and
// says why on standard error: the count, or which argument has which type.
TEST(Command, SaysWhyACallIsRejected)
{
    struct why_row {
        std::vector<std::string> args;
        const char *out;
        const char *err;
    };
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
    EXPECT_EQ(mptest::slurp_pipe(p), "Hn(3, 2) = 40\nHn(3) = invalid\n"
                                     "mathphys: Hn takes 2 arguments (n, x), got 1\n"
                                     "Tn(2, 0.5) = -0.5\n");
    pclose(p);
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
    EXPECT_EQ(lines(real.err).front(), "mathphys: column 7: the number " + std::string(40, '9') +
                                           " [...] is outside the range of a double");
    const outcome word = run({"Hn(3, " + std::string(100000, 'p') + ")"});
    EXPECT_EQ(lines(word.err).front(),
              "mathphys: column 7: expected a number, {re, im} or \"text\", found '" +
                  std::string(40, 'p') + " [...]'");
    const outcome name = run({std::string(100000, 'H') + ";1)"});
    EXPECT_EQ(lines(name.err).front(), "mathphys: column 100001: expected '(' after " +
                                           std::string(40, 'H') + " [...], found ';'");

    // Control bytes, C1 controls and bytes that are not UTF-8 are escaped,
    // in a one-line message a newline too.
    EXPECT_EQ(run({"Foo(1,\n2)"}).err,
              "mathphys: Foo(1,\\x0a2): the library does not export a "
              "function named 'Foo' (mathphys --list shows those it does)\n");
    const outcome option = run({"--\x1b[31mred"});
    EXPECT_EQ(option.err,
              "mathphys: unknown option --\\x1b[31mred\n(mathphys --help shows the usage)\n");
    const outcome mixed = run({"-t", "Hn(1, x)", "-r", "0:1:2", "\x1b]0;title\x07\xc2\x9b"});
    EXPECT_NE(mixed.err.find("(\\x1b]0;title\\x07\\xc2\\x9b)"), std::string::npos) << mixed.err;
    const outcome stray = run({"Hn(3, 2) \xff\xc3\xa9"});
    EXPECT_EQ(stray.err, "mathphys: column 10: expected the end of the call after ')', found "
                         "'\\xff'\n"
                         "  Hn(3, 2) \\xff\xc3\xa9\n"
                         "           ^\n");
    const outcome caret = run({"Hn(\"\xff\", 2) 7"});
    EXPECT_EQ(lines(caret.err).at(1), "  Hn(\"\\xff\", 2) 7");
    EXPECT_EQ(lines(caret.err).at(2), std::string(2 + 14, ' ') + "^");
    for (const std::string &e : {option.err, mixed.err, stray.err})
        for (const char c : e)
            EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << e;

    // Paths are shown normalised.
    const outcome lib = run({"--lib", "/nonexistent/a/./../libmathphys.so", "Hn(3, 2)"});
    EXPECT_EQ(lib.status, 2);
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

} // namespace
