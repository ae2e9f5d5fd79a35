// The host value interface, as every export sees it: the exact arity check,
// the type checks in argument order, the conversions and the result forms.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "plugin.h"

using namespace mptest;

namespace {

// Codes that are neither INTGR nor CMPLX, inside and outside the enumeration.
const int bad_codes[] = {0, -1,   STRING,  DATABLOCK, INVALID_VALUE, INVALID_NAME,
                         7, 1000, INT_MIN, INT_MAX};

// A valid argument for each position: a small degree first, then points
// inside every function's domain, with an imaginary part to be ignored.
value good_arg(int position) { return position == 0 ? I(2) : X(0.25, 9.0); }

TEST(ArgumentCheck, WrongCountIsRejectedWithoutReadingArg)
{
    guarded_records mem;
    for (const auto &e : exports()) {
        auto f = function(e.name);
        for (int n : {0, e.arity - 1, e.arity + 1, e.arity + 2, -1, INT_MIN, INT_MAX}) {
            if (n == e.arity)
                continue;
            // `arg` and `p` point at the guard page: any read faults.
            void *p = const_cast<value *>(mem.guard());
            EXPECT_EQ(f(n, mem.guard(), p).type, INVALID_VALUE) << e.name << " nargs=" << n;
            EXPECT_EQ(f(n, nullptr, nullptr).type, INVALID_VALUE) << e.name << " nargs=" << n;
        }
    }
}

TEST(ArgumentCheck, EveryBadCodeInEveryPositionIsRejected)
{
    guarded_records mem;
    for (const auto &e : exports()) {
        auto f = function(e.name);
        for (int pos = 0; pos < e.arity; ++pos) {
            for (int code : bad_codes) {
                // Only the records up to the bad one exist; the guard page
                // follows, so testing a later record, or converting any
                // record before the check ends, would fault.
                std::vector<value> args;
                args.reserve(static_cast<std::size_t>(pos) + 1);
                for (int i = 0; i < pos; ++i)
                    args.push_back(good_arg(i));
                args.push_back(of_type(code));
                const value *a = mem.place(args);
                EXPECT_EQ(f(e.arity, a, nullptr).type, INVALID_VALUE)
                    << e.name << " code " << code << " at " << pos;
            }
        }
    }
}

TEST(ArgumentCheck, EveryMixOfIntegerAndComplexIsAccepted)
{
    guarded_records mem;
    for (const auto &e : exports()) {
        auto f = function(e.name);
        for (int mask = 0; mask < (1 << e.arity); ++mask) {
            std::vector<value> args;
            args.reserve(static_cast<std::size_t>(e.arity));
            for (int i = 0; i < e.arity; ++i)
                args.push_back((mask >> i & 1) ? (i == 0 ? X(2.0, -4.0) : X(0.0, 1.0))
                                               : (i == 0 ? I(2) : I(0)));
            // Records are read-only and end at the guard; `p` faults if read.
            const value *a = mem.place(args);
            value r = f(e.arity, a, const_cast<value *>(mem.guard()));
            ASSERT_EQ(r.type, CMPLX) << e.name << " mask " << mask;
            EXPECT_TRUE(same_bits(r.v.cmplx_val.imag, 0.0)) << e.name;
        }
    }
}

TEST(ArgumentCheck, RejectedResultOfEarlierCallIsRejected)
{
    value bad = call("Hn", {I(1)});
    ASSERT_EQ(bad.type, INVALID_VALUE);
    for (const auto &e : exports()) {
        std::vector<value> args(static_cast<std::size_t>(e.arity), I(1));
        args.back() = bad;
        EXPECT_EQ(function(e.name)(e.arity, args.data(), nullptr).type, INVALID_VALUE) << e.name;
    }
}

// The conversions, straight from the interface header.
struct ival_case {
    value in;
    int want;
};

TEST(Conversion, IvalTruncatesTowardZeroInEveryRoundingMode)
{
    const ival_case cases[] = {
        {X(2.9, 5.0), 2},
        {X(-2.9), -2},
        {X(-0.5), 0},
        {X(-0.0), 0},
        {X(0.999999999), 0},
        {X(2147483647.9), INT_MAX},
        {X(-2147483648.9), INT_MIN},
        {I(-7), -7},
        {I(INT_MIN), INT_MIN},
        {I(INT_MAX), INT_MAX},
        // Outside the range of int: a defined, saturated result.
        {X(std::nan("")), 0},
        {X(-std::nan("")), 0},
        {X(std::numeric_limits<double>::infinity()), INT_MAX},
        {X(-std::numeric_limits<double>::infinity()), INT_MIN},
        {X(2147483648.0), INT_MAX},
        {X(-2147483649.0), INT_MIN},
        {X(1e300), INT_MAX},
        {X(-1e300), INT_MIN},
        {of_type(STRING), 0},
        {of_type(7), 0},
    };
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (int mode : modes) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto &c : cases)
            EXPECT_EQ(IVAL(c.in), c.want) << "mode " << mode << " in " << c.in.v.cmplx_val.real;
    }
    std::fesetround(FE_TONEAREST);
}

TEST(Conversion, RvalIsExactAndIgnoresTheImaginaryPart)
{
    EXPECT_TRUE(same_bits(RVAL(I(INT_MAX)), 2147483647.0));
    EXPECT_TRUE(same_bits(RVAL(I(INT_MIN)), -2147483648.0));
    EXPECT_TRUE(same_bits(RVAL(X(-0.0, 3.0)), -0.0));
    EXPECT_TRUE(same_bits(RVAL(X(2.0, 5.0)), 2.0));
    EXPECT_TRUE(same_bits(RVAL(of_type(STRING)), 0.0));
    EXPECT_TRUE(same_bits(RVAL(of_type(0)), 0.0));
}

// The same conversions seen through the exports.
TEST(Conversion, ExportsConvertByRole)
{
    // IVAL on the degree: 2.9 + 5i is degree 2, -2.9 is -2 and -0.5 is 0.
    EXPECT_EQ(real_of(call("Hn", {X(2.9, 5.0), X(0.5)})), -1.0);
    EXPECT_EQ(real_of(call("Hn", {X(-2.9), X(0.5)})), 0.0);
    EXPECT_EQ(real_of(call("Hn", {X(-0.5), X(0.5)})), 1.0);
    // RVAL on the point: INT_MAX arrives exactly, so 2x = 2^32 - 2.
    EXPECT_EQ(real_of(call("Hn", {I(1), I(INT_MAX)})), 4294967294.0);
    // The imaginary part of the point is ignored.
    EXPECT_TRUE(
        same_bits(real_of(call("Tn", {I(3), X(0.3, 8.0)})), real_of(call("Tn", {I(3), X(0.3)}))));
}

// The dynamic symbol table defines the twelve functions and nothing else:
// GSL, the C++ runtime and every helper stay private to the plug-in.
TEST(Exports, DynamicSymbolTableHoldsExactlyTheFunctions)
{
    const std::string command = "nm -D --defined-only '" MATHPHYS_PLUGIN_PATH "'";
    // A fixed command: the tool and the library's path are set at build time.
    FILE *nm = popen(command.c_str(), "r"); // NOLINT(cert-env33-c)
    ASSERT_NE(nm, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        char address[64], kind[8], name[256];
        if (std::sscanf(line, "%63s %7s %255s", address, kind, name) == 3)
            defined.insert(name);
    }
    ASSERT_EQ(pclose(nm), 0);
    std::set<std::string> expected;
    for (const auto &e : exports())
        expected.insert(e.name);
    EXPECT_EQ(defined, expected);
}

} // namespace
