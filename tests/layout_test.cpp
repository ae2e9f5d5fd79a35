// A host whose record carries the layout this test is compiled for
// (MATHPHYS_HOST_INTEGER_BITS, MATHPHYS_HOST_REJECTED_TYPE), against the
// plug-in built for it: the record's shape, the conversions of a 64-bit
// integer, and a table of calls whose integer arguments lie beyond the
// range of int, each against the tree's own plug-in given the number the
// rules make of it as a complex argument (whose record is the same in both
// layouts), so that each row is the value of the call it must become.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cfenv>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "plugin.h"

using namespace mptest;

namespace {

static_assert(sizeof(value) == 24, "the record is a type code and a 16-byte union");
static_assert(offsetof(value, v.int_val) == offsetof(value, v.cmplx_val.real),
              "the integer lies where the real part does");
static_assert(sizeof(value{}.v.int_val) * CHAR_BIT == MATHPHYS_HOST_INTEGER_BITS,
              "the integer has the width of the layout");
static_assert(INVALID_VALUE == MATHPHYS_HOST_REJECTED_TYPE, "the rejected code of the layout");

// The tree's plug-in, built for the other layout; only CMPLX records are
// given to it.
mathphys_function tree_function(const char *name)
{
    static void *handle = [] {
        void *h = dlopen(MATHPHYS_TREE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            (void)std::fprintf(stderr, "cannot load %s: %s\n", MATHPHYS_TREE_PLUGIN_PATH,
                               dlerror()); // NOLINT(concurrency-mt-unsafe)
            std::abort();
        }
        return h;
    }();
    void *sym = dlsym(handle, name);
    if (sym == nullptr)
        std::abort();
    return reinterpret_cast<mathphys_function>(sym);
}

TEST(Layout, RejectedCallCarriesTheHostsCode)
{
    for (const auto &e : exports())
        EXPECT_EQ(static_cast<int>(function(e.name)(0, nullptr, nullptr).type),
                  MATHPHYS_HOST_REJECTED_TYPE)
            << e.name;
}

#if MATHPHYS_HOST_INTEGER_BITS == 64
using wide = decltype(value{}.v.int_val);

value W(wide i)
{
    value a{};
    a.type = INTGR;
    a.v.int_val = i;
    return a;
}

constexpr wide two_to(int k) { return static_cast<wide>(1) << k; }

TEST(Layout, IvalSaturatesAWideIntegerAsItDoesAComplexOne)
{
    const struct {
        wide in;
        int want;
    } cases[] = {
        {two_to(40), INT_MAX},
        {two_to(32) + 3, INT_MAX},
        {two_to(31), INT_MAX},
        {INT_MAX, INT_MAX},
        {-7, -7},
        {INT_MIN, INT_MIN},
        {static_cast<wide>(INT_MIN) - 1, INT_MIN},
        {-two_to(40), INT_MIN},
        {INT64_MAX, INT_MAX},
        {INT64_MIN, INT_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IVAL(W(c.in)), c.want) << c.in;
        // The same as the complex degree of that value (where it is exact).
        if (c.in > -two_to(53) && c.in < two_to(53)) {
            EXPECT_EQ(IVAL(W(c.in)), IVAL(X(static_cast<double>(c.in)))) << c.in;
        }
    }
}

TEST(Layout, RvalGivesTheNearestDouble)
{
    // Exact up to 2^53; beyond, the nearest double, ties to even.
    EXPECT_TRUE(same_bits(RVAL(W(two_to(32))), 4294967296.0));
    EXPECT_TRUE(same_bits(RVAL(W(two_to(53) - 1)), 9007199254740991.0));
    EXPECT_TRUE(same_bits(RVAL(W(two_to(53) + 1)), 9007199254740992.0));
    EXPECT_TRUE(same_bits(RVAL(W(two_to(53) + 3)), 9007199254740996.0));
    EXPECT_TRUE(same_bits(RVAL(W(INT64_MAX)), 9223372036854775808.0));
    EXPECT_TRUE(same_bits(RVAL(W(INT64_MIN)), -9223372036854775808.0));
    EXPECT_TRUE(same_bits(RVAL(W(-two_to(60) - 1)), -1152921504606846976.0));
}

// Calls whose integers do not fit an int, or do but carry high bits a
// 32-bit reader would drop, against the tree's plug-in given what the rules
// make of them: the degree saturated to INT_MAX or INT_MIN, the point the
// nearest double.  The exports read their arguments in the default rounding
// mode, so a host's directed mode changes nothing.
TEST(Layout, WideIntegersBecomeTheCallsTheRulesSay)
{
    const struct {
        const char *name;
        std::initializer_list<value> wide_args;
        std::initializer_list<value> as_complex;
    } rows[] = {
        // An integer degree 2^32 + 3 is Hn(INT_MAX, 0.5), not Hn(3, 0.5).
        {"Hn", {W(two_to(32) + 3), X(0.5)}, {X(INT_MAX), X(0.5)}},
        {"Hn", {W(two_to(40)), X(-1e-3)}, {X(INT_MAX), X(-1e-3)}},
        {"Hn", {W(-two_to(40)), X(0.5)}, {X(INT_MIN), X(0.5)}},
        {"Hn", {W(3), W(two_to(33))}, {X(3), X(8589934592.0)}},
        {"Tn", {W(two_to(32) + 1), X(0.5)}, {X(INT_MAX), X(0.5)}},
        {"Tn", {W(-two_to(35)), X(0.25)}, {X(INT_MIN), X(0.25)}},
        // An integer point 2^32 is C(2^32), not C(0).
        {"C", {W(two_to(32))}, {X(4294967296.0)}},
        {"S", {W(two_to(53) + 1)}, {X(9007199254740992.0)}},
        {"gsl_Jn", {W(-two_to(35)), X(1.0)}, {X(INT_MIN), X(1.0)}},
        {"gsl_Jn", {W(2), W(two_to(40) + 1)}, {X(2), X(1099511627777.0)}},
        // An integer degree 2^31 is gsl_Pn(INT_MAX, x), not a NaN of INT_MIN.
        {"gsl_Pn", {W(two_to(31)), X(0.5)}, {X(INT_MAX), X(0.5)}},
        {"gsl_Pn", {W(two_to(32) + 2), W(1)}, {X(INT_MAX), X(1.0)}},
        {"gsl_Pnm", {W(two_to(33)), W(two_to(32) + 2), X(0.3)}, {X(INT_MAX), X(INT_MAX), X(0.3)}},
        {"gsl_Pnm", {W(two_to(36)), W(2), X(0.3)}, {X(INT_MAX), X(2), X(0.3)}},
        {"gsl_Lna", {W(two_to(34)), X(0.5), X(1.0)}, {X(INT_MAX), X(0.5), X(1.0)}},
        {"gsl_Lna", {W(3), W(two_to(32) + 5), X(1.0)}, {X(3), X(4294967301.0), X(1.0)}},
        {"gsl_Si", {W(INT64_MAX)}, {X(9223372036854775808.0)}},
        {"gsl_Ci", {W(two_to(45) + 7)}, {X(35184372088839.0)}},
        {"gsl_Ati", {W(-two_to(50) - 3)}, {X(-1125899906842627.0)}},
        {"gsl_Am", {W(two_to(41) + 1), X(0.5)}, {X(2199023255553.0), X(0.5)}},
    };
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (const auto &row : rows) {
        const std::vector<value> a(row.wide_args), b(row.as_complex);
        const value want = tree_function(row.name)(static_cast<int>(b.size()), b.data(), nullptr);
        ASSERT_EQ(want.type, CMPLX) << row.name;
        for (int mode : modes) {
            ASSERT_EQ(std::fesetround(mode), 0);
            const value got = function(row.name)(static_cast<int>(a.size()), a.data(), nullptr);
            std::fesetround(FE_TONEAREST);
            ASSERT_EQ(got.type, CMPLX) << row.name;
            EXPECT_TRUE(same_bits(got.v.cmplx_val.real, want.v.cmplx_val.real))
                << row.name << " in mode " << mode << ": " << got.v.cmplx_val.real << ", not "
                << want.v.cmplx_val.real;
        }
    }
}
#else
// The default layout: an int, every int read whole, against the tree's
// plug-in given the same numbers as complex arguments.
TEST(Layout, IntegersReadWhole)
{
    const std::vector<value> ints = {I(INT_MAX), I(INT_MIN + 1)};
    const std::vector<value> reals = {X(INT_MAX), X(INT_MIN + 1)};
    const value got = call("gsl_Jn", {ints[0], ints[1]});
    const value want = tree_function("gsl_Jn")(2, reals.data(), nullptr);
    EXPECT_TRUE(same_bits(real_of(got), real_of(want)));
    EXPECT_EQ(real_of(call("Hn", {I(1), I(INT_MAX)})), 4294967294.0);
}
#endif

} // namespace
