// Time per call of the twelve exported functions, reached the way a host
// reaches them (dlopen, dlsym, a call through the function pointer with
// argument records), beside the same computation without the plug-in
// boundary:
//   - the four native functions and gsl_Am: the library's own algorithm
//     (mathphys::hermite, chebyshev, fresnel_c, fresnel_s, amplitude from
//     the internal headers beside the exports), called with the numbers;
//   - the other GSL-backed functions: the GSL call itself, from the shared
//     libgsl linked into this program (checked bit for bit against the
//     export at start-up, since the plug-in has its own copy of GSL);
// and calls that do (almost) nothing but cross the boundary: a rejected call
// and accepted calls with a trivial computation, in the default
// floating-point environment and (rows marked "switched") under a host
// environment that each call saves, replaces by the default and restores.
//
// After Google Benchmark's own output the program prints two tables: time per
// call with the boundary cost (plug-in minus raw), and throughput against the
// number of threads.  --markdown=PATH also writes the tables to PATH.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fpu_control.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_sf_expint.h>
#include <gsl/gsl_sf_laguerre.h>
#include <gsl/gsl_sf_legendre.h>
#include <unistd.h>

#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "amplitude/amplitude.h"
#include "bessel/debye.h"
#include "bessel/methods.h"
#include "chebyshev/chebyshev.h"
#include "fresnel/fresnel.h"
#include "hermite/hermite.h"
#include "mathphys/functions.h"
#include "tests/plugin.h"
#include "trig_integrals/cosine_integral.h"

namespace {

using mptest::I;
using mptest::X;

// nullptr when the plug-in does not (yet) export `name`.
mathphys_function resolve(const std::string &name)
{
    return reinterpret_cast<mathphys_function>(dlsym(mptest::library(), name.c_str()));
}

value to_value(int i) { return I(i); }
value to_value(double d) { return X(d); }

// One line of the per-call table.
struct row {
    std::string function; // export name
    std::string label;    // the case, e.g. "series, x = 0.5"
    std::string id;       // benchmark name suffix
    bool has_raw = true;
    // For a raw GSL call: whether it returns, bit for bit, what the export
    // returns on this row's point (otherwise the two columns would not time
    // the same computation).  Empty where the raw column runs the library's
    // own algorithm.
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
std::set<std::string> &raw_mismatch()
{
    static std::set<std::string> s;
    return s;
}

// The call through the plug-in: records in memory, a call through the
// pointer, a 24-byte record returned.
void time_plugin(benchmark::State &st, const std::string &name, const std::vector<value> &args,
                 int nargs)
{
    const mathphys_function f = resolve(name);
    if (f == nullptr) {
        st.SkipWithError(("the plug-in does not export " + name).c_str());
        return;
    }
    const value *a = args.data();
    for ([[maybe_unused]] auto _ : st) {
        benchmark::DoNotOptimize(a);
        value r = f(nargs, a, nullptr);
        benchmark::DoNotOptimize(r);
    }
    st.SetItemsProcessed(st.iterations());
}

// The raw computation on `in`.  The numbers are read from memory on every
// pass, as the export reads its records: the pointer escapes, so the
// compiler can neither fold nor hoist the computation.
template <class Raw, class... T>
void time_raw(benchmark::State &st, Raw raw, const std::tuple<T...> &in)
{
    const std::tuple<T...> *p = &in;
    for ([[maybe_unused]] auto _ : st) {
        benchmark::DoNotOptimize(p);
        auto r = std::apply(raw, *p);
        benchmark::DoNotOptimize(r);
    }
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
    rows().push_back({function, label, id, true, {}});
    benchmark::RegisterBenchmark(("plugin/" + id).c_str(), [=](benchmark::State &st) {
        time_plugin(st, function, args, nargs);
    });
    benchmark::RegisterBenchmark(("raw/" + id).c_str(), [=](benchmark::State &st) {
        time_raw(st, raw, std::tuple<T...>{nums...});
    });
}

// A row whose raw column calls the shared libgsl, checked at start-up against
// the export on the row's point.
template <class Raw, class... T>
void add_gsl_row(const std::string &function, const std::string &label, Raw raw, T... nums)
{
    add_row(function, label, raw, nums...);
    rows().back().agrees = [=]() {
        const mathphys_function f = resolve(function);
        if (f == nullptr)
            return true;
        std::vector<value> args = {to_value(nums)...};
        const value r = f(static_cast<int>(args.size()), args.data(), nullptr);
        const double want = raw(nums...);
        return r.type == CMPLX && std::bit_cast<std::uint64_t>(r.v.cmplx_val.real) ==
                                      std::bit_cast<std::uint64_t>(want);
    };
}

// A call through the boundary alone: no raw counterpart.
void add_boundary_row(const std::string &function, const std::string &label,
                      const std::vector<value> &args, int nargs)
{
    const std::string id = function + "/" + label;
    rows().push_back({function, label, id, false, {}});
    benchmark::RegisterBenchmark(("plugin/" + id).c_str(), [=](benchmark::State &st) {
        time_plugin(st, function, args, nargs);
    });
}

template <class... T>
void add_thread_row(const std::string &function, const std::string &label, T... nums)
{
    const std::string id = function + "/" + label;
    thread_rows().push_back(id);
    std::vector<value> args = {to_value(nums)...};
    const int nargs = static_cast<int>(args.size());
    benchmark::RegisterBenchmark(("threads/" + id).c_str(),
                                 [=](benchmark::State &st) {
                                     time_plugin(st, function, args, nargs);
                                 })
        ->Threads(1)
        ->Threads(2)
        ->Threads(4)
        ->Threads(8)
        ->UseRealTime();
}

// The raw computations of the GSL-backed functions other than gsl_Am: the
// GSL call in the `_e` form that the exports use, its value taken as they
// take it (NaN on a domain error), and the sign and zero steps of the
// trigonometric integrals.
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
        return -std::numeric_limits<double>::infinity();
    gsl_sf_result r;
    return value_of(gsl_sf_Ci_e(std::fabs(x), &r), r);
}
// The mended regions of gsl_Jn and gsl_Ci: the library's own forms, and
// GSL's real-order Jnu, which gsl_Jn takes from order 46341 on.
double raw_Jn_debye(int n, double x) { return static_cast<double>(mathphys::debye_J(n, x)); }
double raw_Jn_debye_twofold(int n, double x)
{
    return static_cast<double>(mathphys::debye_J_twofold(n, x));
}
double raw_Jn_turning_point(int n, double x)
{
    long double v = 0.0L;
    (void)mathphys::bessel_turning_point(n, x, &v);
    return static_cast<double>(v);
}
double raw_Jnu(int n, double x)
{
    gsl_sf_result r;
    return value_of(gsl_sf_bessel_Jnu_e(n, x, &r), r);
}
double raw_Ci_asymptotic(double x) { return mathphys::ci_asymptotic(x); }
double raw_Ati(double x)
{
    if (x == 0.0)
        return 0.0;
    gsl_sf_result r;
    return value_of(gsl_sf_atanint_e(x, &r), r);
}
std::string fmt(const char *f, double v)
{
    char b[64];
    // A negative count is an encoding error: no text.  A longer one is cut
    // at the buffer, which is plenty for the numbers in the tables.
    if (std::snprintf(b, sizeof b, f, v) < 0)
        return {};
    return b;
}

// The raw computations of the native functions: the library's algorithms,
// narrowed to double once, as the exports store them.
double raw_Hn(int n, double x) { return static_cast<double>(mathphys::hermite(n, x)); }
double raw_Tn(int n, double x) { return static_cast<double>(mathphys::chebyshev(n, x)); }
double raw_C(double x) { return static_cast<double>(mathphys::fresnel_c(x)); }
double raw_S(double x) { return static_cast<double>(mathphys::fresnel_s(x)); }

// A row whose plug-in column runs with the calling thread in a host
// environment that is not the default (set by `enter` before the timed loop,
// the default loaded again after it), so that every call saves, switches and
// restores the environment; the raw column runs in the default environment.
template <class Raw, class... T>
void add_environment_row(const std::string &function, const std::string &label, void (*enter)(),
                         Raw raw, T... nums)
{
    const std::string id = function + "/" + label;
    std::vector<value> args = {to_value(nums)...};
    const int nargs = static_cast<int>(args.size());
    rows().push_back({function, label, id, true, {}});
    benchmark::RegisterBenchmark(("plugin/" + id).c_str(), [=](benchmark::State &st) {
        enter();
        time_plugin(st, function, args, nargs);
        std::fesetenv(FE_DFL_ENV);
    });
    benchmark::RegisterBenchmark(("raw/" + id).c_str(), [=](benchmark::State &st) {
        time_raw(st, raw, std::tuple<T...>{nums...});
    });
}

// Host environments for the rows above.
void host_rounds_upward() { std::fesetround(FE_UPWARD); }
void host_precision_53()
{
    fpu_control_t cw;
    _FPU_GETCW(cw);
    cw = static_cast<fpu_control_t>((cw & ~_FPU_EXTENDED) | _FPU_DOUBLE);
    _FPU_SETCW(cw);
}
void host_traps() { feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }

void register_all()
{
    // Boundary alone.
    add_boundary_row("Hn", "rejected: nargs 3 for arity 2", {I(1), X(0.5), X(0.5)}, 3);
    add_boundary_row("gsl_Pnm", "rejected: third argument a STRING",
                     {I(3), I(1), value{STRING, {}}}, 3);
    add_row("Hn", "degree 0 (check, convert, result only)", raw_Hn, 0, 0.5);
    add_gsl_row("gsl_Si", "x = 0 (zero path, no GSL call)", raw_Si, 0.0);

    // C and S per regime.
    struct regime {
        const char *name;
        double x;
    };
    const regime fres[] = {{"series", 0.5},      {"series", 2.5},     {"recurrence", 2.6},
                           {"recurrence", 4.99}, {"asymptotic", 5.0}, {"asymptotic", 7.5},
                           {"asymptotic", 1e6}};
    for (const regime &r : fres)
        add_row("C", std::string(r.name) + ", x = " + fmt("%g", r.x), raw_C, r.x);
    for (const regime &r : fres)
        add_row("S", std::string(r.name) + ", x = " + fmt("%g", r.x), raw_S, r.x);

    // Hn against its degree; the recurrence stops at its first NaN, so the
    // largest degrees cost the same bounded time.
    for (int n : {2, 10, 100, 1000, 2000, 4000, 10000, INT_MAX - 1})
        add_row("Hn", "n = " + std::to_string(n) + ", x = 0.5", raw_Hn, n, 0.5);
    for (int n : {10, 1000, INT_MAX - 1})
        add_row("Hn", "n = " + std::to_string(n) + ", x = 0", raw_Hn, n, 0.0);

    // Hn where the recurrence overflows: the closed forms beyond the turning
    // point and near the origin, and the scaled recurrence inside the
    // oscillation up to its largest degree.
    add_row("Hn", "overflow, beyond the turning point: n = 1000, x = 1e5", raw_Hn, 1000, 1e5);
    add_row("Hn", "overflow, near the origin: n = INT_MAX, x = 1e-300", raw_Hn, INT_MAX, 1e-300);
    for (int n : {3000, 8192})
        add_row("Hn", "overflow, scaled pass: n = " + std::to_string(n) + ", x = 7.3", raw_Hn, n,
                7.3);

    // Hn at large degrees inside the oscillation, where the recurrence runs
    // until its terms overflow (some 3000 passes) and the sign then comes
    // from the asymptotic phase: near the origin, in the middle, and just
    // inside the turning point sqrt(2n + 1), for each degree.
    for (int n : {10000, 1000000, 1 << 24, 1 << 30, INT_MAX}) {
        const double w = std::sqrt(2.0 * n + 1.0);
        const std::string deg = n == INT_MAX ? "INT_MAX" : std::to_string(n);
        add_row("Hn", "large degree, oscillation: n = " + deg + ", x = 0.5", raw_Hn, n, 0.5);
        add_row("Hn", "large degree, oscillation: n = " + deg + ", x = sqrt(2n+1)/2", raw_Hn, n,
                w / 2);
        add_row("Hn", "large degree, oscillation: n = " + deg + ", x = sqrt(2n+1) - 3", raw_Hn, n,
                w - 3);
    }

    add_row("Tn", "n = 5, x = 0.3", raw_Tn, 5, 0.3);
    add_row("Tn", "n = 1000, x = 0.7", raw_Tn, 1000, 0.7);
    add_row("Tn", "n = 10, x = 2.5 (|x| > 1)", raw_Tn, 10, 2.5);

    add_gsl_row("gsl_Jn", "n = 3, x = 2.5", raw_Jn, 3, 2.5);
    add_gsl_row("gsl_Jn", "n = 50, x = 100", raw_Jn, 50, 100.0);
    add_gsl_row("gsl_Pn", "n = 10, x = 0.3", raw_Pn, 10, 0.3);
    add_gsl_row("gsl_Pnm", "n = 10, m = 3, x = 0.3", raw_Pnm, 10, 3, 0.3);
    add_gsl_row("gsl_Lna", "n = 10, a = 1.5, x = 3", raw_Lna, 10, 1.5, 3.0);
    add_gsl_row("gsl_Si", "x = 2.5", raw_Si, 2.5);
    add_gsl_row("gsl_Si", "x = 50", raw_Si, 50.0);
    add_gsl_row("gsl_Ci", "x = 2.5", raw_Ci, 2.5);
    add_gsl_row("gsl_Ci", "x = 50", raw_Ci, 50.0);
    add_gsl_row("gsl_Ati", "x = 2.5", raw_Ati, 2.5);
    // The library's amplitude over the shared libgsl: checked like the raw
    // GSL calls, since its sn, cn and K come from that copy of GSL.
    add_gsl_row("gsl_Am", "u = 1.2, k = 0.7", mathphys::amplitude, 1.2, 0.7);
    // |k| = 1 - 2^-53: the Landen descent, without GSL.
    add_gsl_row("gsl_Am", "u = 1000, k = 1 - 2^-53 (Landen)", mathphys::amplitude, 1000.0,
                0x1.fffffffffffffp-1);

    // The floating-point environment at the boundary: the rows above run in
    // the default environment (the check of the two control words only);
    // these switch to it and back on every call.
    add_environment_row("Hn", "degree 0, host rounding upward (switched)", host_rounds_upward,
                        raw_Hn, 0, 0.5);
    add_environment_row("Hn", "degree 0, host x87 precision 53 bits (switched)", host_precision_53,
                        raw_Hn, 0, 0.5);
    add_environment_row("Hn", "degree 0, host traps unmasked (switched)", host_traps, raw_Hn, 0,
                        0.5);
    add_environment_row("gsl_Jn", "n = 3, x = 2.5, host rounding upward (switched)",
                        host_rounds_upward, raw_Jn, 3, 2.5);

    // The mended regions of gsl_Jn and gsl_Ci.
    add_row("gsl_Jn", "Debye, n = 9, x = 5000", raw_Jn_debye, 9, 5000.0);
    add_row("gsl_Jn", "Debye, n = 9, x = 4.2e275", raw_Jn_debye, 9, 4.2080069348845596e275);
    add_row("gsl_Jn", "Debye, n = 10000, x = 30000", raw_Jn_debye, 10000, 30000.0);
    add_row("gsl_Jn", "Debye, n = 2^31 - 1, x = 1e10 (delta as a twofold)", raw_Jn_debye_twofold,
            INT_MAX, 1e10);
    add_row("gsl_Jn", "Debye, n = 2^31 - 1, x = 1e10 (delta in long double)", raw_Jn_debye, INT_MAX,
            1e10);
    add_row("gsl_Jn", "turning point, n = 50000, x = 50000", raw_Jn_turning_point, 50000, 50000.0);
    add_row("gsl_Jn", "turning point, n = 2^31 - 1, x = 2.1475e9 (|y| >= 12)", raw_Jn_turning_point,
            INT_MAX, 2.1475e9);
    add_row("gsl_Jn", "turning point, n = 1090866147, x = 1090869624.5 (|y| < 12)",
            raw_Jn_turning_point, 1090866147, 1090869624.5009248);
    add_gsl_row("gsl_Jn", "Jnu, n = 10^6, x = 5e5", raw_Jnu, 1000000, 5e5);
    add_row("gsl_Ci", "asymptotic, x = 2^31", raw_Ci_asymptotic, 0x1p31);
    add_row("gsl_Ci", "asymptotic, x = 1e300", raw_Ci_asymptotic, 1e300);

    // gsl_Lna where the plug-in computes the polynomial itself; the raw
    // column is GSL's own call at the same point (a wrong value there).
    add_row("gsl_Lna", "n = 1000, a = -0.5, x = 10 (recurrence)", raw_Lna, 1000, -0.5, 10.0);
    add_row("gsl_Lna", "n = 10000, a = -0.5, x = 100 (recurrence)", raw_Lna, 10000, -0.5, 100.0);
    add_row("gsl_Lna", "n = 10000, a = 0.5, x = 1e5 (GSL overflows)", raw_Lna, 10000, 0.5, 1e5);
    add_row("gsl_Lna", "n = 10^5, a = -0.5, x = 100 (Tricomi)", raw_Lna, 100000, -0.5, 100.0);
    add_row("gsl_Lna", "n = 2^24 + 1, a = 0.5, x = 0.5 (Bessel form)", raw_Lna, 16777217, 0.5, 0.5);
    add_row("gsl_Lna", "n = 2^31 - 1, a = -0.5, x = 0.9 (Bessel form, Debye)", raw_Lna, INT_MAX,
            -0.5, 0.9);
    // Tricomi's series beyond 2^16 (w = 2 sqrt(N x) at most 1000: Miller's
    // recurrence for J; beyond: Debye's expansion), at the measured slow and
    // imprecise calls and at the largest x it takes.
    add_row("gsl_Lna", "n = 10^6, a = 4.01, x = 0.0028 (Tricomi, Miller)", raw_Lna, 1283290,
            4.010313491156971, 0.0028347157872183225);
    add_row("gsl_Lna", "n = 10^6, a = 0.5, x = 50 (Tricomi, Debye)", raw_Lna, 1000000, 0.5, 50.0);
    add_row("gsl_Lna", "n = 2^24, a = 0.5, x = 5 (Tricomi)", raw_Lna, 16777216, 0.5, 5.0);
    add_row("gsl_Lna", "n = 2^26, a = 2, x = 1.5 (Tricomi)", raw_Lna, 67108864, 2.0, 1.5);
    add_row("gsl_Lna", "n = 2^30, a = 20, x = 3000 (Tricomi)", raw_Lna, 1 << 30, 20.0, 3000.0);
    add_row("gsl_Lna", "n = 2^31 - 1, a = -0.5, x = 1 (Tricomi)", raw_Lna, INT_MAX, -0.5, 1.0);
    add_row("gsl_Lna", "n = 2^31 - 1, a = 64, x = 6000 (Tricomi)", raw_Lna, INT_MAX, 64.0, 6000.0);
    add_row("gsl_Lna", "n = 2^30, a = 3, x = 10^9 (sign of the Bessel form)", raw_Lna, 1 << 30, 3.0,
            1e9);
    add_row("gsl_Lna", "n = 2^31 - 1, a = 0.5, x = 8.5 10^9 (sign of the Airy form)", raw_Lna,
            INT_MAX, 0.5, 8.5e9);
    add_row("gsl_Lna", "n = 2^24 + 1, a = x = 1e31 (band of a huge parameter)", raw_Lna, 16777217,
            1e31, 1e31);
    add_row("gsl_Lna", "n = 3, a = 1e20, x = -1 (large parameter)", raw_Lna, 3, 1e20, -1.0);
    add_row("gsl_Lna", "n = 65537, a = -1e27, x = 0 (closed form)", raw_Lna, 65537, -1e27, 0.0);
    add_boundary_row("gsl_Lna", "n = 10^6, a = 50.5, x = 0 (closed form)",
                     {I(1000000), X(50.5), X(0.0)}, 3);
    add_boundary_row("gsl_Lna", "n = 10^6, a = 50.5, x = 1e-9 (series about 0)",
                     {I(1000000), X(50.5), X(1e-9)}, 3);
    // Outside the oscillation (laguerre/outer.cpp), at the slowest calls
    // found at each degree (no raw column: GSL's loop there takes up to
    // seconds and some of its answers are wrong).
    const auto lna = [](int n, double a, double x) { return std::vector<value>{I(n), X(a), X(x)}; };
    add_boundary_row("gsl_Lna", "n = 10^4, a = 0.5, x = 1e5 (beyond the turning point)",
                     lna(10000, 0.5, 1e5), 3);
    add_boundary_row("gsl_Lna", "n = 10^6, a = 0.3, x = -0.01 (series about 0)",
                     lna(1000000, 0.3, -0.01), 3);
    add_boundary_row("gsl_Lna", "n = 10^6, a = -7.25, x = -0.002 (series, a < -1)",
                     lna(1000000, -7.25, -0.002), 3);
    add_boundary_row("gsl_Lna", "n = 2^24 + 1, a = 0.5, x = -1e-6 (series about 0)",
                     lna(16777217, 0.5, -1e-6), 3);
    add_boundary_row("gsl_Lna", "n = 176723311, a = 310.19, x = -5.2e-4 (series, overflow)",
                     lna(176723311, 310.1874526945432, -0.0005215084905329006), 3);
    add_boundary_row("gsl_Lna", "n = 2^30, a = 3, x = -1e-4 (series about 0)",
                     lna(1 << 30, 3.0, -1e-4), 3);
    add_boundary_row("gsl_Lna", "n = 2^31 - 1, a = x = 1e31 (band of a huge parameter)",
                     lna(INT_MAX, 1e31, 1e31), 3);
    add_boundary_row("gsl_Lna", "n = 16549407, a = -DBL_MAX, x = 1 (a < -n: one sign)",
                     lna(16549407, -1.7976931348623157e308, 0.99999995562182775), 3);
    // The oscillation of a > 64 with 16 a^2 > n beyond 2^16: Tricomi's
    // series at its finite values, then the sign of the Airy form about the
    // two turning points (GSL's recurrence or the plug-in's took n steps
    // there: 0.11 s at 2^24, up to 16 s at INT_MAX).
    add_boundary_row("gsl_Lna", "n = 262145, a = 150, x = 150 (Tricomi beyond the bound)",
                     lna(262145, 150.0, 150.0), 3);
    add_boundary_row("gsl_Lna", "n = 65537, a = 100, x = 5000 (two turning points)",
                     lna(65537, 100.0, 5000.0), 3);
    add_boundary_row("gsl_Lna", "n = 2^24, a = 2000, x = 3e7 (two turning points)",
                     lna(1 << 24, 2000.0, 3e7), 3);
    add_boundary_row("gsl_Lna", "n = 176723311, a = 5000, x = 1e6 (two turning points)",
                     lna(176723311, 5000.0, 1e6), 3);
    add_boundary_row("gsl_Lna", "n = 2^30, a = 10^5, x = 2 10^9 (two turning points)",
                     lna(1 << 30, 1e5, 2e9), 3);
    add_boundary_row("gsl_Lna", "n = 2^31 - 1, a = 10^12, x = 10^12 (two turning points, x ~ a)",
                     lna(INT_MAX, 1e12, 1e12), 3);
    add_boundary_row("gsl_Lna", "n = 2^31 - 1, a = -2.5, x = 1 (a < -1, cancelling: NaN)",
                     lna(INT_MAX, -2.5, 1.0), 3);

    add_thread_row("Hn", "n = 100, x = 0.5", 100, 0.5);
    add_thread_row("C", "recurrence, x = 3.7", 3.7);
    add_thread_row("gsl_Jn", "n = 3, x = 2.5", 3, 2.5);
    add_thread_row("gsl_Am", "u = 1.2, k = 0.7", 1.2, 0.7);

    // gsl_Pn and gsl_Pnm where GSL fails and the plug-in computes otherwise
    // (no raw column: GSL's own answer there is wrong).
    add_boundary_row("gsl_Pn", "n = 10^5, x = -0.9999999999999998 (reflected)",
                     {I(100000), X(-0.9999999999999998)}, 2);
    add_boundary_row("gsl_Pnm", "n = 2546, m = 145, x = -0.99999998 (GSL overflow)",
                     {I(2546), I(145), X(-0.9999999787612489)}, 3);
    add_boundary_row("gsl_Pnm", "n = 10^4, m = 77, x = 0.5 (GSL overflow)",
                     {I(10000), I(77), X(0.5)}, 3);
    add_boundary_row("gsl_Pnm", "n = 10^4, m = 5000, x = 0.5 (GSL overflow)",
                     {I(10000), I(5000), X(0.5)}, 3);
    add_boundary_row("gsl_Pnm", "n = 3529, m = 80, x = 1 - 2.5e-13 (P_m^m underflow)",
                     {I(3529), I(80), X(0.9999999999997461)}, 3);
    add_boundary_row("gsl_Pnm", "n = 995418, m = 51, x = 0 (GSL NaN)", {I(995418), I(51), X(0.0)},
                     3);
    // gsl_Pnm's slowest calls by degree (GSL's recurrence up to 2^17 steps,
    // the forms of bounded cost beyond).
    add_boundary_row("gsl_Pnm", "n = 10^4, m = 1, x = 0.3 (GSL's recurrence)",
                     {I(10000), I(1), X(0.3)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^17 + 1, m = 1, x = 0.3 (GSL's recurrence, 2^17 steps)",
                     {I((1 << 17) + 1), I(1), X(0.3)}, 3);
    add_boundary_row("gsl_Pnm", "n = 10^4, m = 1, x = 1 - 2^-53 (GSL's recurrence)",
                     {I(10000), I(1), X(0.9999999999999999)}, 3);
    add_boundary_row("gsl_Pnm", "n = 10^6, m = 1, x = 1 - 2^-53 (Bessel form)",
                     {I(1000000), I(1), X(0.9999999999999999)}, 3);
    add_boundary_row("gsl_Pnm", "n = 10^6, m = 0, x = 0.7 (large-degree expansion)",
                     {I(1000000), I(0), X(0.7)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^18, m = 60, x = 0.998 (recurrence in the order)",
                     {I(1 << 18), I(60), X(0.998)}, 3);
    add_boundary_row("gsl_Pnm",
                     "n = 216844, m = 56766, x = -0.999999999999586 (terminating series)",
                     {I(216844), I(56766), X(-0.999999999999586)}, 3);
    add_boundary_row("gsl_Pnm", "n = 13505132, m = 11697966, x = -1 + 2.2e-15 (terminating series)",
                     {I(13505132), I(11697966), X(-0.99999999999999778)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^24, m = 1, x = 1 - 2^-53 (Bessel form)",
                     {I(1 << 24), I(1), X(0.9999999999999999)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^24, m = 1772, x = -0.77 (overflow, Langer's sign)",
                     {I(1 << 24), I(1772), X(-0.77)}, 3);
    add_boundary_row("gsl_Pnm", "n = 5304609, m = 7110, x = -0.9999974 (near the turning point)",
                     {I(5304609), I(7110), X(-0.99999737804697175)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^26, m = 3, x = -0.999999 (Bessel form)",
                     {I(67108864), I(3), X(-0.999999)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^30, m = 1, x = 0.3 (large-degree expansion)",
                     {I(1 << 30), I(1), X(0.3)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^30, m = 35232, x = 0.238 (overflow, Langer's sign)",
                     {I(1 << 30), I(35232), X(0.238)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^31 - 1, m = 3, x = 0.5 (large-degree expansion)",
                     {I(INT_MAX), I(3), X(0.5)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^31 - 1, m = 2, x = 1 - 1e-12 (Bessel form, GSL's Jn)",
                     {I(INT_MAX), I(2), X(0.999999999999)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^31 - 1, m = 1, x = 1 - 4e-12 (Bessel form, Debye)",
                     {I(INT_MAX), I(1), X(0.999999999996)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^31 - 1, m = 4096, x = 1 - 2.7e-12 (Bessel form, GSL's Jn)",
                     {I(INT_MAX), I(4096), X(0.9999999999973)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^31 - 1, m = 10^6, x = 0.5 (Langer's sign)",
                     {I(INT_MAX), I(1000000), X(0.5)}, 3);
    add_boundary_row("gsl_Pnm", "n = 2^31 - 1, m = n - 2^16, x = 0.5 (scaled recurrence)",
                     {I(INT_MAX), I(INT_MAX - 65536), X(0.5)}, 3);
}

// The raw GSL calls go to the shared libgsl, the exports to the plug-in's own
// copy: on every benchmarked point both must give the same bits, or the two
// columns do not time the same computation.
void check_gsl_rows()
{
    long checked = 0;
    for (const row &r : rows()) {
        if (!r.agrees)
            continue;
        ++checked;
        if (!r.agrees() && raw_mismatch().insert(r.function).second)
            (void)std::fprintf(stderr, "raw GSL call of %s differs from the export at %s\n",
                               r.function.c_str(), r.label.c_str());
    }
    (void)std::fprintf(stderr,
                       "raw GSL calls checked against the exports on %ld benchmarked points: %s\n",
                       checked, raw_mismatch().empty() ? "all agree bit for bit" : "MISMATCHES");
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
            if (raw_mismatch().contains(r.function))
                label += " (raw result differs from the export!)";
            o << "| `" << r.function << "` | " << label << " | " << fmt("%.1f", p->second) << " | "
              << raw << " | " << diff << " |\n";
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
    check_gsl_rows();
    table_reporter reporter(markdown);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
