// The mathphys command reading calls from standard input: comments and line
// ends, input that cannot be read, a terminal, a pipe answered line by line,
// and the memory a line may take.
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
                         "found the end of the call\n  Hn(3,\n       ^\n"
                         "mathphys: line 8, Hn: argument 2 (real point x) is a string; it must "
                         "be a number\n"
                         "mathphys: line 9, Hn takes 2 arguments (n, x), got 1\n");
        EXPECT_EQ(o.status, 1);
    }
    const outcome good = run({"Hn(1, 1)", "-", "Hn(1, 3)"}, "Hn(1, 2)\n");
    EXPECT_EQ(good.out, "Hn(1, 1) = 2\nHn(1, 2) = 4\nHn(1, 3) = 6\n");
    EXPECT_EQ(good.status, 0);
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

// The command with its standard input and output on two pipes: `input`
// writes to it and `output` reads from it; pid -1 where a pipe fails.
struct piped_command {
    pid_t pid;
    int input;
    int output;
};

piped_command start_piped(const char *argument)
{
    int to[2];
    int from[2];
    if (pipe(to) != 0 || pipe(from) != 0)
        return {-1, -1, -1};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to[0], 0);
        dup2(from[1], 1);
        close(to[1]);
        close(from[0]);
        execl(MATHPHYS_COMMAND, MATHPHYS_COMMAND, argument, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to[0]);
    close(from[1]);
    return {pid, to[1], from[0]};
}

TEST(Command, AnswersEachLineOfAPipeAsItComes)
{
    // A script at the other end of two pipes writes a call and reads its
    // result before it writes the next.
    const piped_command p = start_piped("-");
    ASSERT_GE(p.pid, 0);
    auto read_line = [&] {
        std::string l;
        char c = 0;
        while (read(p.output, &c, 1) == 1 && c != '\n')
            l += c;
        return l;
    };
    for (const auto &[call, answer] :
         {std::pair<std::string, std::string>{"Hn(3, 2)\n", "Hn(3, 2) = 40"},
          {"Tn(2, 0.5)  # and the next\n", "Tn(2, 0.5) = -0.5"}}) {
        ASSERT_EQ(write(p.input, call.data(), call.size()), static_cast<ssize_t>(call.size()));
        EXPECT_EQ(read_line(), answer);
    }
    close(p.input);
    int st = 0;
    waitpid(p.pid, &st, 0);
    close(p.output);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

TEST(Command, BoundsTheMemoryOfALine)
{
    // A line may hold 1 MiB before its comment; a longer one is refused with
    // its number and the lines after it are read.
    const std::size_t mib = 1 << 20;
    const std::string fits = "Hn(3, 2)" + std::string(mib - 8, ' ');
    const outcome at = run({}, fits + "\n" + fits + " \nTn(2, 0.5)\n");
    EXPECT_EQ(at.status, 1);
    EXPECT_EQ(at.out, "Hn(3, 2) = 40\nTn(2, 0.5) = -0.5\n");
    EXPECT_EQ(at.err, "mathphys: line 2, more than 1048576 bytes before any comment: the line is "
                      "refused\n");
    // A comment runs on unbounded.
    EXPECT_EQ(run({}, fits + "# " + std::string(2 * mib, 'c') + "\n").out, "Hn(3, 2) = 40\n");
    EXPECT_EQ(run({}, "Hn(3, \"#" + std::string(mib, 's') + "\")\n").err,
              "mathphys: line 1, more than 1048576 bytes before any comment: the line is "
              "refused\n");
    if (sanitized())
        GTEST_SKIP() << "address-space limits do not hold under a sanitizer";

    // Under a 100 MB address-space limit, a 100 MB comment, a 100 MB integer
    // and a 100 MB string cost no more than the limit of a line.
    mptest::setup tight;
    tight.limits = {{RLIMIT_AS, 100000L << 10}};
    const std::size_t huge = 100000000;
    tight.input = "# " + std::string(huge, 'c') + "\nHn(3, 2)\n";
    const outcome comment = mptest::run_command({}, tight);
    EXPECT_EQ(comment.status, 0);
    EXPECT_EQ(comment.err, "");
    EXPECT_EQ(comment.out, "Hn(3, 2) = 40\n");
    for (const std::string &line :
         {"Hn(" + std::string(huge, '7') + ", 2)", "Hn(\"" + std::string(huge, 's') + "\", 2)"}) {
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
    const piped_command p = start_piped(nullptr);
    if (p.pid < 0)
        return -1;
    long size = -1;
    const char line[] = "Hn(3, 2)\n";
    const char answer[] = "Hn(3, 2) = 40\n";
    std::string got;
    char c = 0;
    if (write(p.input, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1))
        while (got.size() < sizeof answer - 1 && read(p.output, &c, 1) == 1)
            got += c;
    const std::string status = "/proc/" + std::to_string(p.pid) + "/status";
    // It answers, flushes, then reads again: asleep in that read it is
    // measured.
    for (int tries = 0; got == answer && tries < 500 && size < 0; ++tries) {
        std::FILE *f = std::fopen(status.c_str(), "r");
        if (f == nullptr)
            break;
        const std::string st = mptest::slurp(f);
        const auto at = st.find("VmSize:");
        if (at != std::string::npos && st.find("State:\tS") != std::string::npos)
            size = std::strtol(st.c_str() + at + 7, nullptr, 10);
        else
            usleep(2000);
    }
    close(p.input);
    close(p.output);
    int st = 0;
    waitpid(p.pid, &st, 0);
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
    ASSERT_GT(kb, 0);
    mptest::setup tight;
    tight.limits = {{RLIMIT_AS, static_cast<rlim_t>(kb + 256) << 10}};
    tight.input = "Hn(3, 2)\nHn(3, " + std::string(900000, '1') + "\nTn(2, 0.5)\n";
    const outcome o = mptest::run_command({}, tight);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "Hn(3, 2) = 40\n");
    EXPECT_EQ(o.err, "mathphys: cannot read standard input: Cannot allocate memory\n");
}

} // namespace
