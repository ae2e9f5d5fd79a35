// Time per call of the twelve exported functions, reached the way a host
// reaches them (dlopen, dlsym, a call through the function pointer with
// argument records), beside the same computation without the plug-in
// boundary:
//   - the eight GSL-backed functions: the GSL call itself, from the shared
//     libgsl linked into this program;
//   - the four native functions: the reference kernels of
//     reference_kernels.h (checked bit for bit against the exports at
//     start-up);
// and calls that do (almost) nothing but cross the boundary: a rejected call
// and accepted calls with a trivial computation.
//
// After Google Benchmark's own output the program prints two tables: time per
// call with the boundary cost (plug-in minus raw), and throughput against the
// number of threads.  --markdown=PATH also writes the tables to PATH.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_machine.h>
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_ellint.h>
#include <gsl/gsl_sf_elljac.h>
#include <gsl/gsl_sf_expint.h>
#include <gsl/gsl_sf_laguerre.h>
#include <gsl/gsl_sf_legendre.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "mathphys/functions.h"
#include "reference_kernels.h"

namespace {

void *plugin()
{
    static void *handle = [] {
        const char *path = std::getenv("MATHPHYS_PLUGIN");
        if (path == nullptr || *path == '\0')
            path = MATHPHYS_PLUGIN_PATH;
        void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
            std::exit(2);
        }
        return h;
    }();
    return handle;
}

// nullptr when the plug-in does not (yet) export `name`.
mathphys_function resolve(const std::string &name)
{
    return reinterpret_cast<mathphys_function>(dlsym(plugin(), name.c_str()));
}

value I(int i)
{
    value a{};
    a.type = INTGR;
    a.v.int_val = i;
    return a;
}
value X(double re)
{
    value a{};
    a.type = CMPLX;
    a.v.cmplx_val.real = re;
    return a;
}
value to_value(int i) { return I(i); }
value to_value(double d) { return X(d); }

// One line of the per-call table.
struct row {
    std::string function; // export name
    std::string label;    // the case, e.g. "series, x = 0.5"
    std::string id;       // benchmark name suffix
    bool has_raw = true;
    // Whether the raw computation returns, bit for bit, what the export
    // returns on this row's point (otherwise the two columns would not time
    // the same computation).
    std::function<bool()> agrees;
};
std::vector<row> &rows()
{
    static std::vector<row> r;
    return r;
}
std::vector<std::string> &thread_rows()
{
    static std::vector<std::string> r;
    return r;
}
std::set<std::string> &kernel_mismatch()
{
    static std::set<std::string> s;
    return s;
}

// The call through the plug-in: records in memory, a call through the
// pointer, a 24-byte record returned.
void time_plugin(benchmark::State &st, const std::string &name, std::vector<value> args,
                 int nargs)
{
    const mathphys_function f = resolve(name);
    if (f == nullptr) {
        st.SkipWithError(("the plug-in does not export " + name).c_str());
        return;
    }
    const value *a = args.data();
    for (auto _ : st) {
        benchmark::DoNotOptimize(a);
        value r = f(nargs, a, nullptr);
        benchmark::DoNotOptimize(r);
    }
    st.SetItemsProcessed(st.iterations());
}

// A row: the export called with `nums` as records (int -> INTGR, double ->
// CMPLX), and `raw` called with the same numbers, which the optimiser may not
// see through.
template <class Raw, class... T>
void add_row(const std::string &function, const std::string &label, Raw raw, T... nums)
{
    const std::string id = function + "/" + label;
    std::vector<value> args = {to_value(nums)...};
    const int nargs = static_cast<int>(args.size());
    rows().push_back({function, label, id, true, [=]() {
                          const mathphys_function f = resolve(function);
                          if (f == nullptr)
                              return true;
                          const value r = f(nargs, args.data(), nullptr);
                          const double want = raw(nums...);
                          return r.type == CMPLX &&
                                 std::memcmp(&r.v.cmplx_val.real, &want, sizeof want) == 0;
                      }});
    benchmark::RegisterBenchmark(("plugin/" + id).c_str(),
                                 [=](benchmark::State &st) { time_plugin(st, function, args, nargs); });
    benchmark::RegisterBenchmark(("raw/" + id).c_str(), [=](benchmark::State &st) {
        // The numbers are read from memory on every pass, as the export
        // reads its records: the pointer escapes, so the compiler can
        // neither fold nor hoist the computation.
        const std::tuple<T...> in{nums...};
        const std::tuple<T...> *p = &in;
        for (auto _ : st) {
            benchmark::DoNotOptimize(p);
            auto r = std::apply(raw, *p);
            benchmark::DoNotOptimize(r);
        }
    });
}

// A call through the boundary alone: no raw counterpart.
void add_boundary_row(const std::string &function, const std::string &label,
                      std::vector<value> args, int nargs)
{
    const std::string id = function + "/" + label;
    rows().push_back({function, label, id, false, [] { return true; }});
    benchmark::RegisterBenchmark(("plugin/" + id).c_str(),
                                 [=](benchmark::State &st) { time_plugin(st, function, args, nargs); });
}

template <class... T>
void add_thread_row(const std::string &function, const std::string &label, T... nums)
{
    const std::string id = function + "/" + label;
    thread_rows().push_back(id);
    std::vector<value> args = {to_value(nums)...};
    const int nargs = static_cast<int>(args.size());
    benchmark::RegisterBenchmark(("threads/" + id).c_str(),
                                 [=](benchmark::State &st) { time_plugin(st, function, args, nargs); })
        ->Threads(1)
        ->Threads(2)
        ->Threads(4)
        ->Threads(8)
        ->UseRealTime();
}

// The raw computations of the GSL-backed functions: the GSL call in the
// `_e` form that the exports use, its value taken as they take it (NaN on a
// domain error), and the sign and zero steps of the trigonometric integrals.
double value_of(int status, const gsl_sf_result &r) { return status == GSL_EDOM ? NAN : r.val; }
double raw_Jn(int n, double x)
{
    gsl_sf_result r;
    return value_of(gsl_sf_bessel_Jn_e(n, x, &r), r);
}
double raw_Pn(int n, double x)
{
    gsl_sf_result r;
    return value_of(gsl_sf_legendre_Pl_e(n, x, &r), r);
}
double raw_Pnm(int n, int m, double x)
{
    gsl_sf_result r;
    return value_of(gsl_sf_legendre_Plm_e(n, m, x, &r), r);
}
double raw_Lna(int n, double a, double x)
{
    gsl_sf_result r;
    return value_of(gsl_sf_laguerre_n_e(n, a, x, &r), r);
}
double raw_Si(double x)
{
    if (x == 0.0)
        return 0.0;
    gsl_sf_result r;
    const double s = value_of(gsl_sf_Si_e(std::fabs(x), &r), r);
    return x > 0.0 ? s : -s;
}
double raw_Ci(double x)
{
    if (x == 0.0)
        return -INFINITY;
    gsl_sf_result r;
    return value_of(gsl_sf_Ci_e(std::fabs(x), &r), r);
}
double raw_Ati(double x)
{
    if (x == 0.0)
        return 0.0;
    gsl_sf_result r;
    return value_of(gsl_sf_atanint_e(x, &r), r);
}
// REFERENCE KERNEL of the amplitude (a bench-local copy of the computation
// of gsl_Am, checked bit for bit against the export): sn and cn from
// gsl_sf_elljac_e, the quarter period K from gsl_sf_ellint_Kcomp_e, and the
// continuous angle n pi + atan2((-1)^n sn, (-1)^n cn), n = round(u / 2K).
double raw_Am(double u, double k)
{
    const double m = k * k;
    double sn = 0.0;
    double cn = 0.0;
    double dn = 0.0;
    if (gsl_sf_elljac_e(u, m, &sn, &cn, &dn) != GSL_SUCCESS)
        return NAN;
    if (m < 2.0 * GSL_DBL_EPSILON)
        return u;
    if (1.0 - m < 2.0 * GSL_DBL_EPSILON)
        return std::atan2(sn, cn);
    gsl_sf_result K;
    if (gsl_sf_ellint_Kcomp_e(std::fabs(k), GSL_PREC_DOUBLE, &K) != GSL_SUCCESS)
        return NAN;
    const double q = u / (2.0 * K.val);
    constexpr long double pi_l = 3.141592653589793238462643383279502884L;
    if (!(std::fabs(q) < 4503599627370496.0))
        return static_cast<double>(q * pi_l);
    const double n = std::round(q);
    const double flip = (std::fmod(n, 2.0) != 0.0) ? -1.0 : 1.0;
    const double angle = std::atan2(flip * sn, flip * cn);
    return static_cast<double>(static_cast<long double>(n) * pi_l + angle);
}

std::string fmt(const char *f, double v)
{
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

void register_all()
{
    using reference::chebyshev;
    using reference::hermite;
    // Boundary alone.
    add_boundary_row("Hn", "rejected: nargs 3 for arity 2", {I(1), X(0.5), X(0.5)}, 3);
    add_boundary_row("gsl_Pnm", "rejected: third argument a STRING",
                     {I(3), I(1), value{STRING, {}}}, 3);
    add_row("Hn", "degree 0 (check, convert, result only)",
            [](int n, double x) { return hermite(n, x); }, 0, 0.5);
    add_row("gsl_Si", "x = 0 (zero path, no GSL call)", raw_Si, 0.0);

    // C and S per regime.
    struct regime {
        const char *name;
        double x;
    };
    const regime fres[] = {{"series", 0.5},     {"series", 2.5},     {"recurrence", 2.6},
                           {"recurrence", 4.99}, {"asymptotic", 5.0}, {"asymptotic", 7.5},
                           {"asymptotic", 1e6}};
    for (const regime &r : fres)
        add_row("C", std::string(r.name) + ", x = " + fmt("%g", r.x),
                [](double x) { return reference::fresnel<false>(x); }, r.x);
    for (const regime &r : fres)
        add_row("S", std::string(r.name) + ", x = " + fmt("%g", r.x),
                [](double x) { return reference::fresnel<true>(x); }, r.x);

    // Hn against its degree; the recurrence stops at its first NaN.
    for (int n : {2, 10, 100, 1000, 2000, 4000, 10000, INT_MAX - 1}) {
        long long passes = 0;
        hermite(n, 0.5, &passes);
        add_row("Hn", "n = " + std::to_string(n) + ", x = 0.5 (" + std::to_string(passes) +
                          " passes)",
                [](int k, double x) { return hermite(k, x); }, n, 0.5);
    }
    for (int n : {10, 1000, INT_MAX - 1}) {
        long long passes = 0;
        hermite(n, 0.0, &passes);
        add_row("Hn", "n = " + std::to_string(n) + ", x = 0 (" + std::to_string(passes) +
                          " passes)",
                [](int k, double x) { return hermite(k, x); }, n, 0.0);
    }

    add_row("Tn", "n = 5, x = 0.3", [](int n, double x) { return chebyshev(n, x); }, 5, 0.3);
    add_row("Tn", "n = 1000, x = 0.7", [](int n, double x) { return chebyshev(n, x); }, 1000,
            0.7);
    add_row("Tn", "n = 10, x = 2.5 (|x| > 1)", [](int n, double x) { return chebyshev(n, x); },
            10, 2.5);

    add_row("gsl_Jn", "n = 3, x = 2.5", raw_Jn, 3, 2.5);
    add_row("gsl_Jn", "n = 50, x = 100", raw_Jn, 50, 100.0);
    add_row("gsl_Pn", "n = 10, x = 0.3", raw_Pn, 10, 0.3);
    add_row("gsl_Pnm", "n = 10, m = 3, x = 0.3", raw_Pnm, 10, 3, 0.3);
    add_row("gsl_Lna", "n = 10, a = 1.5, x = 3", raw_Lna, 10, 1.5, 3.0);
    add_row("gsl_Si", "x = 2.5", raw_Si, 2.5);
    add_row("gsl_Si", "x = 50", raw_Si, 50.0);
    add_row("gsl_Ci", "x = 2.5", raw_Ci, 2.5);
    add_row("gsl_Ci", "x = 50", raw_Ci, 50.0);
    add_row("gsl_Ati", "x = 2.5", raw_Ati, 2.5);
    add_row("gsl_Am", "u = 1.2, k = 0.7", raw_Am, 1.2, 0.7);

    add_thread_row("Hn", "n = 100, x = 0.5", 100, 0.5);
    add_thread_row("C", "recurrence, x = 3.7", 3.7);
    add_thread_row("gsl_Jn", "n = 3, x = 2.5", 3, 2.5);
    add_thread_row("gsl_Am", "u = 1.2, k = 0.7", 1.2, 0.7);
}

// The reference kernels must compute exactly what the exports compute.
void check_kernels()
{
    struct probe {
        const char *name;
        int arity;
    };
    auto export_of = [](const char *name, std::vector<value> args, double &out) {
        const mathphys_function f = resolve(name);
        if (f == nullptr)
            return false;
        const value r = f(static_cast<int>(args.size()), args.data(), nullptr);
        out = r.v.cmplx_val.real;
        return r.type == CMPLX;
    };
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    long checked = 0;
    auto note = [&](const char *name, const std::string &what) {
        if (kernel_mismatch().insert(name).second)
            std::fprintf(stderr, "reference kernel of %s differs from the export at %s\n", name,
                         what.c_str());
    };
    std::vector<double> xs;
    for (int i = -400; i <= 400; ++i)
        xs.push_back(i / 40.0 + i * 1e-7);
    for (double x : {2.5, std::nextafter(2.5, 9.0), std::nextafter(5.0, 0.0), 5.0, 1e3, 1e6, 1e9,
                     1e300, 0.0, -0.0, 5e-324, 1e-10})
        xs.push_back(x);
    for (double x : xs) {
        double got;
        if (export_of("C", {X(x)}, got)) {
            ++checked;
            if (!same(got, reference::fresnel<false>(x)))
                note("C", fmt("x = %.17g", x));
        }
        if (export_of("S", {X(x)}, got)) {
            ++checked;
            if (!same(got, reference::fresnel<true>(x)))
                note("S", fmt("x = %.17g", x));
        }
    }
    for (int n : {0, 1, 2, 3, 7, 20, 50, 100, 1000, 5000, INT_MAX - 1, -1, -5})
        for (double x : {-10.0, -1.0, -0.3, 0.0, 0.5, 0.9, 1.0, 1.5, 4.0, 10.0}) {
            double got;
            if (export_of("Hn", {I(n), X(x)}, got)) {
                ++checked;
                if (!same(got, reference::hermite(n, x)))
                    note("Hn", "n = " + std::to_string(n) + fmt(", x = %g", x));
            }
            if (export_of("Tn", {I(n), X(x)}, got)) {
                ++checked;
                if (!same(got, reference::chebyshev(n, x)))
                    note("Tn", "n = " + std::to_string(n) + fmt(", x = %g", x));
            }
        }
    for (double u = -30.0; u <= 30.0; u += 0.37)
        for (double k : {-1.0, -0.999, -0.5, 0.0, 1e-9, 0.3, 0.7, 0.99, 1.0}) {
            double got;
            if (export_of("gsl_Am", {X(u), X(k)}, got)) {
                ++checked;
                if (!same(got, raw_Am(u, k)))
                    note("gsl_Am", fmt("u = %g", u) + fmt(", k = %g", k));
            }
        }
    for (const row &r : rows())
        if (!r.agrees())
            note(r.function.c_str(), r.label + " (benchmarked point)");
    std::fprintf(stderr,
                 "raw computations checked against the exports on %ld calls and every "
                 "benchmarked point: %s\n",
                 checked, kernel_mismatch().empty() ? "all agree bit for bit" : "MISMATCHES");
}

// Console output as usual, then the two tables.
class table_reporter : public benchmark::ConsoleReporter {
public:
    explicit table_reporter(std::string markdown) : markdown_(std::move(markdown)) {}

    bool ReportContext(const Context &context) override
    {
        std::ostringstream o;
        o << "Machine: " << context.cpu_info.num_cpus << " CPUs online ("
          << sysconf(_SC_NPROCESSORS_ONLN) << " by sysconf), "
          << fmt("%.0f", context.cpu_info.cycles_per_second / 1e6) << " MHz";
        if (!context.cpu_info.load_avg.empty())
            o << ", load average " << fmt("%.2f", context.cpu_info.load_avg[0]) << " at start";
        o << ".";
        facts_ = o.str();
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median")
                continue;
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name;
            // Time in ns: every benchmark here reports in ns.
            time_[name] = r.GetAdjustedRealTime();
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                rate_[name + "#" + std::to_string(r.threads)] = it->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::string t = tables();
        std::cout << "\n" << t << std::flush;
        if (!markdown_.empty()) {
            std::ofstream out(markdown_);
            out << t;
        }
    }

private:
    std::string tables() const
    {
        std::ostringstream o;
        o << facts_ << "\n\n";
        o << "| function | case | through the plug-in (ns) | raw computation (ns) | boundary "
             "(ns) |\n|---|---|--:|--:|--:|\n";
        for (const row &r : rows()) {
            auto p = time_.find("plugin/" + r.id);
            if (p == time_.end())
                continue;
            std::string raw = "–";
            std::string diff = "–";
            if (r.has_raw) {
                auto q = time_.find("raw/" + r.id);
                if (q != time_.end()) {
                    raw = fmt("%.1f", q->second);
                    diff = fmt("%+.1f", p->second - q->second);
                }
            }
            std::string label;
            for (char ch : r.label) {
                if (ch == '|')
                    label += '\\';
                label += ch;
            }
            if (kernel_mismatch().count(r.function) != 0)
                label += " (raw result differs from the export!)";
            o << "| `" << r.function << "` | " << label << " | " << fmt("%.1f", p->second)
              << " | " << raw << " | " << diff << " |\n";
        }
        bool header = false;
        for (const std::string &id : thread_rows()) {
            auto one = rate_.find("threads/" + id + "#1");
            if (one == rate_.end())
                continue;
            if (!header) {
                o << "\n| call | 1 thread (Mcalls/s) | 2 threads | 4 threads | 8 threads | "
                     "speed-up at 8 |\n|---|--:|--:|--:|--:|--:|\n";
                header = true;
            }
            o << "| `" << id.substr(0, id.find('/')) << "` " << id.substr(id.find('/') + 1);
            double last = one->second;
            for (int th : {1, 2, 4, 8}) {
                auto q = rate_.find("threads/" + id + "#" + std::to_string(th));
                if (q == rate_.end()) {
                    o << " | –";
                    continue;
                }
                o << " | " << fmt("%.1f", q->second / 1e6);
                last = q->second;
            }
            o << " | " << fmt("%.2f", last / one->second) << " |\n";
        }
        return o.str();
    }

    std::string markdown_;
    std::string facts_;
    std::map<std::string, double> time_;
    std::map<std::string, double> rate_;
};

} // namespace

int main(int argc, char **argv)
{
    std::string markdown;
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--markdown=", 11) == 0)
            markdown = argv[i] + 11;
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    // The raw GSL calls of this program must not end it on a GSL error; the
    // plug-in has its own error path and its own copy of GSL.
    gsl_set_error_handler_off();
    register_all();
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data()))
        return 1;
    check_kernels();
    table_reporter reporter(markdown);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
