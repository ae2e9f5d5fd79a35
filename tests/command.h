// Runs the built mathphys command as a process and collects what it prints
// on standard output and standard error and the status it exits with.
#ifndef MATHPHYS_TESTS_COMMAND_H
#define MATHPHYS_TESTS_COMMAND_H

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mptest {

struct outcome {
    std::string out, err;
    int status = -1;      // exit status; -1 when the process did not exit normally
    long input_read = -1; // how far the command got in a file on standard input
};

inline std::string slurp(std::FILE *f)
{
    std::string s;
    std::rewind(f);
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// What a process opened with popen wrote, until it ends.
inline std::string slurp_pipe(std::FILE *p)
{
    std::string s;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        s.append(buf, n);
    return s;
}

// Where the command's standard input comes from and its output goes.
enum class input_kind { file, closed, directory };
enum class output_kind {
    file,
    full,        // /dev/full: every write fails with ENOSPC
    broken_pipe, // a pipe without a reader, with SIGPIPE ignored: EPIPE
};

struct setup {
    std::string input;
    input_kind in = input_kind::file;
    output_kind out = output_kind::file;
    std::vector<std::string> env;           // "NAME=value" to set, "NAME" to unset
    std::string command = MATHPHYS_COMMAND; // the executable run
    // Limits set in the child before it runs the command (RLIMIT_FSIZE,
    // RLIMIT_AS, ...): soft and hard alike.
    std::vector<std::pair<decltype(RLIMIT_AS), rlim_t>> limits;
    // The user and group the child takes, dropping every other group, before
    // it runs the command (a test run by root runs it as an ordinary user);
    // when it cannot, it exits with status 125.
    std::optional<std::pair<uid_t, gid_t>> user;
};

// Runs the command with `args` as `how` says.
inline outcome run_command(const std::vector<std::string> &args, const setup &how)
{
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    if (in == nullptr || out == nullptr || err == nullptr)
        std::abort();
    std::fwrite(how.input.data(), 1, how.input.size(), in);
    std::fflush(in);
    std::rewind(in);
    int pipe_fds[2] = {-1, -1};
    if (how.out == output_kind::broken_pipe) {
        if (pipe(pipe_fds) != 0)
            std::abort();
        close(pipe_fds[0]);
    }

    std::vector<std::string> argv_s = {how.command};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(argv_s.size() + 1);
    for (std::string &a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string &e : how.env) {
            const auto eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        switch (how.in) {
        case input_kind::file:
            dup2(fileno(in), 0);
            break;
        case input_kind::closed:
            close(0);
            break;
        case input_kind::directory: {
            const int d = open("/", O_RDONLY);
            dup2(d, 0);
            close(d);
            break;
        }
        }
        switch (how.out) {
        case output_kind::file:
            dup2(fileno(out), 1);
            break;
        case output_kind::full: {
            const int f = open("/dev/full", O_WRONLY);
            dup2(f, 1);
            close(f);
            break;
        }
        case output_kind::broken_pipe:
            signal(SIGPIPE, SIG_IGN); // ignored, it stays ignored across exec
            dup2(pipe_fds[1], 1);
            break;
        }
        dup2(fileno(err), 2);
        for (const auto &[resource, limit] : how.limits) {
            const rlimit l{limit, limit};
            if (setrlimit(resource, &l) != 0)
                _exit(126);
        }
        if (how.user && (setgroups(0, nullptr) != 0 || setgid(how.user->second) != 0 ||
                         setuid(how.user->first) != 0))
            _exit(125);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipe_fds[1] >= 0)
        close(pipe_fds[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    outcome o;
    o.input_read = static_cast<long>(lseek(fileno(in), 0, SEEK_CUR));
    std::fclose(in);
    o.out = slurp(out);
    o.err = slurp(err);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

// Runs the command with `args`, feeding `input` on standard input.
inline outcome run_command(const std::vector<std::string> &args, const std::string &input = "")
{
    setup how;
    how.input = input;
    return run_command(args, how);
}

} // namespace mptest

#endif
