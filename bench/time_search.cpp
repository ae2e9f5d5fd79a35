// A random search for slow calls of the four functions whose cost could grow
// with a degree: Hn, gsl_Pn, gsl_Pnm and gsl_Lna, reached through the plug-in
// as a host reaches them.  Degrees are drawn log-uniformly over [0, INT_MAX]
// (with the edges 2^k, 2^k + 1, 10^k and INT_MAX among them), orders as a
// fraction of the degree or log-uniformly, and points where each function
// changes its character: near 0, near the ends +-1, inside the oscillation,
// at the turning point, beyond it, and far out.  Every call is timed once;
// the slowest are timed again (best of three) so that a preempted call does
// not count as slow.
//
//   mathphys_time_search [--calls N] [--seed S] [--top K] [--limit SECONDS]
//
// prints, per function, the number of calls, the median and largest time and
// the number of calls over 1 ms,
// then the K slowest calls over all.  A call still running after --limit
// seconds (default 10) is stopped and counts as the limit.
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/plugin.h"

namespace {

using mptest::I;
using mptest::X;
using clock_type = std::chrono::steady_clock;

struct call {
    const char *name;
    std::vector<value> args;
};

std::string describe(const call &c)
{
    std::string s = std::string(c.name) + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        char buf[64];
        if (c.args[i].type == INTGR)
            (void)std::snprintf(buf, sizeof buf, "%lld",
                                static_cast<long long>(c.args[i].v.int_val));
        else
            (void)std::snprintf(buf, sizeof buf, "%.17g", c.args[i].v.cmplx_val.real);
        s += (i > 0 ? ", " : "") + std::string(buf);
    }
    return s + ")";
}

// Where each result goes, so that no call is optimised away.
volatile double sink;

class sampler {
public:
    explicit sampler(unsigned long long seed) : rng_(seed) {}

    double uniform(double lo, double hi)
    {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    bool coin(double p = 0.5) { return uniform(0, 1) < p; }
    template <class T>
    const T &pick(const std::vector<T> &v)
    {
        return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng_)];
    }

    // A degree: an edge one time in four, else log-uniform over [1, 2^31).
    int degree()
    {
        static const std::vector<int> edges = {0,
                                               1,
                                               2,
                                               10000,
                                               1000000,
                                               (1 << 16),
                                               (1 << 16) + 1,
                                               (1 << 17),
                                               (1 << 17) + 1,
                                               (1 << 20),
                                               (1 << 24),
                                               (1 << 24) + 1,
                                               (1 << 30),
                                               (1 << 30) + 1,
                                               INT_MAX - 1,
                                               INT_MAX};
        if (coin(0.25))
            return pick(edges);
        const double n = std::exp2(uniform(0.0, 31.0));
        return n >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    }

    // A point of [-1, 1]: uniform, or within 10^-k of an end, or near 0.
    double unit_point()
    {
        const double u = uniform(0, 1);
        const double sign = coin() ? 1.0 : -1.0;
        if (u < 0.4)
            return uniform(-1.0, 1.0);
        if (u < 0.85)
            return sign * (1.0 - std::pow(10.0, -uniform(0.0, 16.5)));
        if (u < 0.95)
            return sign * std::pow(10.0, -uniform(0.0, 300.0));
        return pick(
            std::vector<double>{-1.0, 1.0, 0.0, -0.0, 0x1.fffffffffffffp-1, -0x1.fffffffffffffp-1});
    }

    // A real number spread over every binade, either sign.
    double any_real(double max_exponent = 1023.0)
    {
        return (coin() ? 1.0 : -1.0) * std::exp2(uniform(-1074.0, max_exponent));
    }

    call hermite()
    {
        const int n = degree();
        const double turn = std::sqrt(2.0 * n + 1.0);
        const double u = uniform(0, 1);
        double x;
        if (u < 0.5)
            x = uniform(-1.0, 1.0) * turn; // the oscillation
        else if (u < 0.7)
            x = turn * (coin() ? 1.0 : -1.0) *
                (1.0 + uniform(-1.0, 1.0) * std::pow(10.0, -uniform(0.0, 8.0)));
        else if (u < 0.85)
            x = uniform(-4.0, 4.0) * turn;
        else
            x = any_real();
        return {"Hn", {I(n), X(x)}};
    }

    call legendre() { return {"gsl_Pn", {I(degree()), X(unit_point())}}; }

    call associated_legendre()
    {
        const int n = degree();
        int m;
        const double u = uniform(0, 1);
        if (u < 0.4)
            m = static_cast<int>(std::exp2(uniform(0.0, 13.0))) - 1; // small orders
        else if (u < 0.8)
            m = static_cast<int>(uniform(0.0, 1.0) * n); // a fraction of the degree
        else if (u < 0.9)
            m = std::max(0, n - static_cast<int>(std::exp2(uniform(0.0, 20.0)))); // near n
        else
            m = static_cast<int>(std::sqrt(static_cast<double>(n)) * uniform(0.0, 4.0));
        return {"gsl_Pnm", {I(n), I(std::min(m, n)), X(unit_point())}};
    }

    call laguerre()
    {
        const int n = degree();
        double a;
        const double ua = uniform(0, 1);
        if (ua < 0.35)
            a = uniform(-1.0, 5.0);
        else if (ua < 0.6)
            a = -1.0 + std::exp2(uniform(-40.0, 40.0));
        else if (ua < 0.75)
            a = std::exp2(uniform(0.0, 31.0)) * uniform(0.0, 1.0) * (coin(0.8) ? 1.0 : -1.0);
        else
            a = any_real(110.0);
        const double turn = 4.0 * n + 2.0 * std::max(a, -1.0) + 2.0;
        double x;
        const double ux = uniform(0, 1);
        if (ux < 0.3)
            x = uniform(0.0, 1.0) * turn; // the oscillation
        else if (ux < 0.45)
            x = std::exp2(uniform(-60.0, 4.0)); // near 0
        else if (ux < 0.55)
            x = turn * (1.0 + uniform(-1.0, 1.0) * std::pow(10.0, -uniform(0.0, 8.0)));
        else if (ux < 0.7)
            x = -std::exp2(uniform(-60.0, 40.0)); // x < 0
        else if (ux < 0.8)
            x = a - uniform(-1.0, 1.0) *
                        (std::sqrt(static_cast<double>(n) * (n + std::fabs(a))) + 2.0 * n);
        else
            x = any_real(110.0);
        return {"gsl_Lna", {I(n), X(a), X(x)}};
    }

private:
    std::mt19937_64 rng_;
};

double time_once(mathphys_function f, const call &c)
{
    const auto t0 = clock_type::now();
    const value r = f(static_cast<int>(c.args.size()), c.args.data(), nullptr);
    const auto t1 = clock_type::now();
    sink = r.v.cmplx_val.real;
    return std::chrono::duration<double>(t1 - t0).count();
}

// SIGALRM after `seconds` (0: none), which ends the child that times.
void arm(double seconds)
{
    itimerval t{};
    t.it_value.tv_sec = static_cast<time_t>(seconds);
    t.it_value.tv_usec = static_cast<suseconds_t>(1e6 * (seconds - std::floor(seconds)));
    (void)setitimer(ITIMER_REAL, &t, nullptr);
}

struct timed {
    call c;
    double seconds;
};

// Times calls[*next ...] in a child process, writing each time into the
// shared `times` and advancing the shared *next.  A call that runs past the
// limit is killed with its child; it counts as the limit and the search goes
// on with a new child from the next call.
void time_all(const std::vector<call> &calls, const std::vector<mathphys_function> &fs,
              double *times, long *next, double limit)
{
    const long count = static_cast<long>(calls.size());
    while (*next < count) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            _exit(2);
        }
        if (pid == 0) {
            for (long i = *next; i < count; ++i) {
                const mathphys_function f = fs[static_cast<std::size_t>(i)];
                arm(limit);
                double t = time_once(f, calls[static_cast<std::size_t>(i)]);
                if (t > 50e-6) // again, best of three
                    t = std::min({t, time_once(f, calls[static_cast<std::size_t>(i)]),
                                  time_once(f, calls[static_cast<std::size_t>(i)])});
                arm(0.0);
                times[i] = t;
                *next = i + 1;
            }
            _exit(0);
        }
        int status = 0;
        (void)waitpid(pid, &status, 0);
        if (*next < count && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            times[*next] = limit; // killed by the alarm
            ++*next;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    long calls = 100000;
    unsigned long long seed = 1;
    std::size_t top = 20;
    double limit = 10.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--calls")
            calls = std::strtol(argv[i + 1], nullptr, 10);
        else if (opt == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (opt == "--top")
            top = std::strtoul(argv[i + 1], nullptr, 10);
        else if (opt == "--limit")
            limit = std::strtod(argv[i + 1], nullptr);
        else {
            (void)std::fprintf(stderr,
                               "usage: %s [--calls N] [--seed S] [--top K] [--limit SECONDS]\n",
                               argv[0]);
            return 2;
        }
    }
    sampler s(seed);
    const std::array<const char *, 4> names = {"Hn", "gsl_Pn", "gsl_Pnm", "gsl_Lna"};
    std::array<mathphys_function, 4> resolved{};
    for (std::size_t k = 0; k < names.size(); ++k)
        resolved[k] = reinterpret_cast<mathphys_function>(dlsym(mptest::library(), names[k]));
    std::vector<call> all;
    std::vector<mathphys_function> fs;
    std::vector<std::size_t> which;
    for (long i = 0; i < calls; ++i) {
        const std::size_t k = static_cast<std::size_t>(i) % names.size();
        all.push_back(k == 0   ? s.hermite()
                      : k == 1 ? s.legendre()
                      : k == 2 ? s.associated_legendre()
                               : s.laguerre());
        fs.push_back(resolved[k]);
        which.push_back(k);
    }
    const std::size_t bytes = sizeof(double) * all.size() + sizeof(long);
    void *shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    auto *times_shared = static_cast<double *>(shared);
    long *next = reinterpret_cast<long *>(times_shared + all.size());
    *next = 0;
    time_all(all, fs, times_shared, next, limit);

    std::array<std::vector<double>, 4> times;
    std::vector<timed> slow;
    for (std::size_t i = 0; i < all.size(); ++i) {
        times[which[i]].push_back(times_shared[i]);
        slow.push_back({all[i], times_shared[i]});
    }
    std::sort(slow.begin(), slow.end(),
              [](const timed &x, const timed &y) { return x.seconds > y.seconds; });
    if (slow.size() > top)
        slow.resize(top);

    std::printf("%ld calls, seed %llu\n\n| function | calls | median | largest | over 1 ms "
                "|\n|---|---|---|---|---|\n",
                calls, seed);
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::vector<double> &t = times[k];
        if (t.empty())
            continue;
        std::sort(t.begin(), t.end());
        const auto over = std::count_if(t.begin(), t.end(), [](double x) { return x > 1e-3; });
        std::printf("| %s | %zu | %.2f us | %.1f us | %ld |\n", names[k], t.size(),
                    1e6 * t[t.size() / 2], 1e6 * t.back(), static_cast<long>(over));
    }
    std::printf("\n| slowest calls | time |\n|---|---|\n");
    for (const timed &t : slow)
        std::printf("| `%s` | %s%.1f us |\n", describe(t.c).c_str(),
                    t.seconds >= limit ? "at least " : "", 1e6 * t.seconds);
    return 0;
}
