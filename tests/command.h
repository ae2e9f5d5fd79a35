// Runs the built mathphys command as a process and collects what it prints
// on standard output and standard error and the status it exits with.
#ifndef MATHPHYS_TESTS_COMMAND_H
#define MATHPHYS_TESTS_COMMAND_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace mptest {

struct outcome {
    std::string out, err;
    int status = -1; // exit status; -1 when the process did not exit normally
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

// Runs the command with `args`, feeding `input` on standard input.
inline outcome run_command(const std::vector<std::string> &args, const std::string &input = "")
{
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    if (in == nullptr || out == nullptr || err == nullptr)
        std::abort();
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    std::rewind(in);

    std::vector<std::string> argv_s = {MATHPHYS_COMMAND};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(argv_s.size() + 1);
    for (std::string &a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(in), 0);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    std::fclose(in);
    outcome o;
    o.out = slurp(out);
    o.err = slurp(err);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

} // namespace mptest

#endif
