// What every test needs to reach the plug-in as a host does: the library
// loaded with dlopen, functions resolved by name, records built and results
// compared bit for bit.
#ifndef MATHPHYS_TESTS_PLUGIN_H
#define MATHPHYS_TESTS_PLUGIN_H

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "mathphys/functions.h"

namespace mptest {

// One row of the table of exports.
struct export_info {
    const char *name;
    int arity;
};

inline const std::vector<export_info> &exports()
{
    static const std::vector<export_info> table = {
#define MPTEST_ROW(name, arity, r0, r1, r2, what) {#name, arity},
        MATHPHYS_FUNCTIONS(MPTEST_ROW)
#undef MPTEST_ROW
    };
    return table;
}

// The plug-in, loaded once per test process the way a host loads it.  The
// loader runs inside the initialisation of a function-local static, which C++
// runs exactly once with other callers waiting, so getenv and dlerror are not
// raced by this code.
inline void *library()
{
    static void *handle = [] {
        const char *path = std::getenv("MATHPHYS_PLUGIN"); // NOLINT(concurrency-mt-unsafe)
        if (path == nullptr || *path == '\0')
            path = MATHPHYS_PLUGIN_PATH;
        void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            const char *why = dlerror(); // NOLINT(concurrency-mt-unsafe)
            // A failed diagnostic print just before abort() has nothing
            // better to do.
            (void)std::fprintf(stderr, "cannot load %s: %s\n", path, why);
            std::abort();
        }
        return h;
    }();
    return handle;
}

inline mathphys_function function(const char *name)
{
    void *sym = dlsym(library(), name);
    if (sym == nullptr) {
        (void)std::fprintf(stderr, "the plug-in does not export %s\n", name);
        std::abort();
    }
    return reinterpret_cast<mathphys_function>(sym);
}

// Records as a host builds them.
inline value I(int i)
{
    value a{};
    a.type = INTGR;
    a.v.int_val = i;
    return a;
}
inline value X(double re, double im = 0.0)
{
    value a{};
    a.type = CMPLX;
    a.v.cmplx_val.real = re;
    a.v.cmplx_val.imag = im;
    return a;
}
inline value of_type(int code)
{
    value a{};
    a.type = static_cast<DATA_TYPES>(code);
    static char text[] = "text";
    a.v.string_val = text;
    return a;
}

inline value call(const char *name, std::initializer_list<value> args)
{
    std::vector<value> v(args);
    return function(name)(static_cast<int>(v.size()), v.data(), nullptr);
}

// The real part of a successful call; NaN (and a test failure through the
// caller's check of `type`) otherwise.
inline double real_of(const value &r)
{
    return r.type == CMPLX ? r.v.cmplx_val.real : std::nan("");
}

// Bit-for-bit equality: NaN equals NaN, +0 differs from -0.
inline bool same_bits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Distance in units in the last place of `want`, over the ordered doubles.
inline double ulps(double got, double want)
{
    if (same_bits(got, want))
        return 0.0;
    if (std::isnan(got) || std::isnan(want))
        return INFINITY;
    auto key = [](double d) {
        const auto u = std::bit_cast<std::int64_t>(d);
        return u < 0 ? INT64_MIN - u : u;
    };
    const double d = static_cast<double>(key(got)) - static_cast<double>(key(want));
    return std::fabs(d);
}

// Two pages, the second inaccessible: records placed at the end of the first
// are followed by a guard, and a pointer into the second faults when read.
class guarded_records {
public:
    guarded_records()
    {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void *m = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                       0);
        if (m == MAP_FAILED)
            std::abort();
        base_ = static_cast<char *>(m);
        mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~guarded_records() { munmap(base_, 2 * page_); }
    guarded_records(const guarded_records &) = delete;
    guarded_records &operator=(const guarded_records &) = delete;

    // A pointer that faults on any read.
    const value *guard() const { return reinterpret_cast<const value *>(base_ + page_); }

    // Copies `args` so that the last record ends where the guard begins:
    // reading one record past them faults.  The first page is made read-only
    // so a write to any record faults too.
    const value *place(const std::vector<value> &args)
    {
        mprotect(base_, page_, PROT_READ | PROT_WRITE);
        value *at = reinterpret_cast<value *>(base_ + page_) - args.size();
        for (std::size_t i = 0; i < args.size(); ++i)
            at[i] = args[i];
        mprotect(base_, page_, PROT_READ);
        return at;
    }

private:
    std::size_t page_ = 0;
    char *base_ = nullptr;
};

} // namespace mptest

#endif
