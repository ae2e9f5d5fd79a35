// The mathphys command's tables: the points of a range, the rows, where a
// call is NaN, and a picture written into its file whole or not at all.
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

TEST(Command, SaysWhereATableIsNaN)
{
    // One line per call that is NaN somewhere: how many points, and where
    // as runs of x; the rows are printed all the same, and the status is 0.
    const outcome t = run({"--table", "gsl_Pn(2, x)", "--table", "Hn(1, x)", "--table",
                           "gsl_Jn(0, x)  # no NaN", "--range", "-2:2:9"});
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(lines(t.out).size(), 9u);
    EXPECT_EQ(lines(t.out).front(), "-2\tnan\t-4\t0.22389077914123562");
    EXPECT_EQ(t.err, "mathphys: gsl_Pn(2, x) is NaN at 4 of 9 points: x from -2 to -1.5, "
                     "x from 1.5 to 2\n");
    EXPECT_EQ(run({"-t", "gsl_Jn(x, 1)", "-r", "-2147483648:-2147483646:3"}).err,
              "mathphys: gsl_Jn(x, 1) is NaN at 1 of 3 points: x = -2147483648\n");
    // Several runs of NaN points, each by its ends.
    EXPECT_EQ(run({"-t", "gsl_Am(1, x)", "-t", "gsl_Pnm(3, x, x)", "-r", "-5:5:11"}).err,
              "mathphys: gsl_Am(1, x) is NaN at 8 of 11 points: x from -5 to -2, x from 2 to 5\n"
              "mathphys: gsl_Pnm(3, x, x) is NaN at 9 of 11 points: x from -5 to -1, "
              "x from 2 to 5\n");

    // Three runs are all named, with nothing more; a fourth is counted (a
    // plug-in whose one-argument Tn is NaN at the odd integers).
    const std::string partial = MATHPHYS_PARTIAL_PLUGIN;
    EXPECT_EQ(run({"-L", partial, "-t", "Tn(x)", "-r", "1:5:5"}).err,
              "mathphys: Tn(x) is NaN at 3 of 5 points: x = 1, x = 3, x = 5\n");
    EXPECT_EQ(run({"-L", partial, "-t", "Tn(x)", "-r", "0.5:7.5:15"}).err,
              "mathphys: Tn(x) is NaN at 4 of 15 points: x = 1, x = 3, x = 5 and in 1 more runs\n");

    // A picture says the same; one with nothing to draw is not written.
    const outcome drawn = run({"-t", "gsl_Pn(2, x)", "-r", "-2:2:9", "--svg", "-"});
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(drawn.out.compare(0, 5, "<?xml"), 0);
    EXPECT_EQ(drawn.err, t.err.substr(0, t.err.find('\n') + 1));
    char dir[] = "/tmp/mathphys-nan-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/keep.svg";
    {
        std::FILE *f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<svg/>\n", f);
        std::fclose(f);
    }
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"-t", "gsl_Pn(2, x)", "-r", "2:3:9", "--svg", file},
          {"-t", "gsl_Pn(2, x)", "-t", "gsl_Am(1, x)", "-r", "2:3:5", "--svg", file},
          {"-p", "gsl_Pn(2, x)", "C(x)", "-r", "2:3:5", "--svg", file}}) {
        const outcome none = run(args);
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.out, "");
        const auto l = lines(none.err);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l.back(), "mathphys: nothing to draw: every value from x = 2 to 3 is NaN or "
                            "infinite; " +
                                file + " is left as it was");
    }
    // One finite series, or one finite point of the curve, is drawn.
    EXPECT_EQ(run({"-t", "gsl_Pn(2, x)", "-t", "C(x)", "-r", "2:3:5", "--svg", "-"}).status, 0);
    EXPECT_EQ(run({"-t", "C(x)", "-t", "gsl_Pn(2, x)", "-r", "2:3:5", "--svg", "-"}).status, 0);
    EXPECT_EQ(run({"-p", "gsl_Pn(2, x)", "C(x)", "-r", "1:3:5", "--svg", "-"}).status, 0);
    const outcome out = run({"-t", "gsl_Pn(2, x)", "-r", "2:3:9", "--svg", "-"});
    EXPECT_EQ(out.out, "");
    EXPECT_NE(out.err.find("is NaN or infinite\n"), std::string::npos) << out.err;
    std::FILE *f = std::fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mptest::slurp(f), "<svg/>\n");
    std::filesystem::remove_all(dir);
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
    for (const auto &[range, xs] : rows) {
        SCOPED_TRACE(range);
        const outcome o = run({"--table", "C(x)", "--range", range});
        EXPECT_EQ(o.status, 0) << o.err;
        std::string got;
        for (const std::string &l : lines(o.out)) {
            if (!got.empty())
                got += ' ';
            got.append(l, 0, l.find('\t'));
        }
        EXPECT_EQ(got, xs);
    }
}

std::string read_file(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    return f == nullptr ? "<missing>" : mptest::slurp(f);
}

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
    auto draw = [&](const std::string &file, const mptest::setup &how) {
        std::vector<std::string> args = picture;
        args.push_back(file);
        return mptest::run_command(args, how);
    };
    const mptest::setup plain;
    ASSERT_EQ(draw(keep, plain).status, 0);
    const std::string old = read_file(keep);
    ASSERT_GT(old.size(), 8192u);
    ASSERT_EQ(chmod(keep.c_str(), 0640), 0);

    // Past the file size limit: the old picture stays, whole, and no
    // scratch file is left beside it.
    mptest::setup small;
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
    ASSERT_EQ(symlink("keep.svg", link.c_str()), 0);
    const outcome again =
        mptest::run_command({"-t", "gsl_Jn(1, x)", "-r", "0:20:801", "--svg", link}, plain);
    EXPECT_EQ(again.status, 0) << again.err;
    const std::string now = read_file(keep);
    EXPECT_NE(now, old);
    EXPECT_EQ(now.compare(0, 5, "<?xml"), 0);
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(keep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(directory(dir), (std::vector<std::string>{"keep.svg", "link.svg"}));
    // A new file gets the permissions the mask leaves.
    const std::string fresh = std::string(dir) + "/fresh.svg";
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
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(draw("/dev/null", plain).status, 0);
    // So is a pipe: the picture goes into it, and it stays a pipe.  (A
    // small picture, which the pipe holds whole until it is read here.)
    const std::string fifo = std::string(dir) + "/pipe.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::vector<std::string> small_picture = {"-t", "C(x)", "-r", "0:1:5", "--svg"};
    std::vector<std::string> into_pipe = small_picture;
    into_pipe.push_back(fifo);
    const outcome piped = run(into_pipe);
    EXPECT_EQ(piped.status, 0) << piped.err;
    std::string through;
    char buf[4096];
    for (ssize_t n = 0; (n = read(reader, buf, sizeof buf)) > 0;)
        through.append(buf, static_cast<std::size_t>(n));
    close(reader);
    std::vector<std::string> to_stdout = small_picture;
    to_stdout.emplace_back("-");
    EXPECT_EQ(through, run(to_stdout).out);
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Out of memory while drawing: a message, status 2, the old file kept.
    if (!sanitized()) {
        mptest::setup tight;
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

// A file the user may not write is refused as the shell's `>` refuses it,
// with the same reason, although its directory would let the command rename
// a new file over it; the file stays as it was.  Run by root, the command
// runs as nobody, for whom the shell refuses too.
TEST(Command, RefusesAPictureFileTheUserMayNotWrite)
{
    char dir[] = "/tmp/mathphys-readonly-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chmod(dir, 0777), 0);
    const std::string file = std::string(dir) + "/old.svg";
    {
        std::FILE *f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<svg/>\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // The command and the plug-in run from copies here, where nobody may
    // reach them (the build tree may lie in a directory only root searches).
    const std::string command = std::string(dir) + "/mathphys";
    const std::string plugin = std::string(dir) + "/libmathphys.so";
    std::filesystem::copy_file(MATHPHYS_COMMAND, command);
    std::filesystem::copy_file(MATHPHYS_PLUGIN_PATH, plugin);
    ASSERT_EQ(chmod(command.c_str(), 0755), 0);
    ASSERT_EQ(chmod(plugin.c_str(), 0755), 0);
    mptest::setup how;
    how.command = command;
    if (geteuid() == 0)
        how.user = {65534, 65534};
    const outcome drawn =
        mptest::run_command({"--lib", plugin, "-t", "C(x)", "-r", "0:1:5", "--svg", file}, how);
    mptest::setup shell = how;
    shell.command = "/bin/sh";
    const outcome redirected = mptest::run_command({"-c", ": > '" + file + "'"}, shell);
    if (drawn.status == 125 || redirected.status == 125) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "cannot run a command as nobody (uid 65534) here";
    }
    // The shell's message ends with the reason: "...: Permission denied".
    ASSERT_NE(redirected.status, 0) << "the shell wrote into a mode-444 file";
    const std::string shell_reason = redirected.err.substr(redirected.err.rfind(": "));
    EXPECT_EQ(shell_reason, ": Permission denied\n");
    EXPECT_EQ(drawn.status, 2);
    EXPECT_EQ(drawn.err, "mathphys: cannot write " + file + shell_reason);
    EXPECT_EQ(read_file(file), "<svg/>\n");
    EXPECT_EQ(directory(dir), (std::vector<std::string>{"libmathphys.so", "mathphys", "old.svg"}));
    // Root's own shell writes into the file: so does the command, which
    // keeps its mode.
    if (geteuid() == 0) {
        mptest::setup root_shell;
        root_shell.command = "/bin/sh";
        EXPECT_EQ(mptest::run_command({"-c", ": > '" + file + "'"}, root_shell).status, 0);
        EXPECT_EQ(run({"-t", "C(x)", "-r", "0:1:5", "--svg", file}).status, 0);
        EXPECT_EQ(read_file(file).compare(0, 5, "<?xml"), 0);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
