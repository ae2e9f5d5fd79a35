// C and S, the Fresnel integrals: special values bit for bit, odd symmetry,
// the regime boundaries, and accuracy against the committed mpmath table
// tests/data/fresnel.tsv (written by tools/fresnel_reference.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "plugin.h"
#include "table.h"

using namespace mptest;

namespace {

const double nan_ = std::nan("");
const double inf = INFINITY;

// One row of the reference table: the correctly rounded integrals and the
// remainder (exact - rounded) in ulps of the exact value.
struct reference {
    double x;
    double c, c_rest;
    double s, s_rest;
};

const std::vector<reference> &table()
{
    static const std::vector<reference> rows = [] {
        std::vector<reference> out;
        for (const auto &f : read_table("fresnel.tsv"))
            out.push_back({number(f.at(0)), number(f.at(1)), number(f.at(2)), number(f.at(3)),
                           number(f.at(4))});
        return out;
    }();
    return rows;
}

const reference &row_at(double x)
{
    for (const reference &r : table())
        if (r.x == x)
            return r;
    std::fprintf(stderr, "%a is not in the reference table\n", x);
    std::abort();
}

// |got - exact| in ulps of the exact value, which is `want` + `rest` ulps.
double error_ulps(double got, double want, double rest)
{
    if (std::isnan(got))
        return INFINITY;
    double u = 0x1p-1074;
    if (want != 0.0) {
        const int e = std::ilogb(want);
        u = std::ldexp(1.0, std::max(e - 52, -1074));
        // A power of two rounded up from the binade below it.
        int m;
        const bool power_of_two = std::fabs(std::frexp(want, &m)) == 0.5;
        if (power_of_two && e > -1022 && std::signbit(rest) != std::signbit(want) && rest != 0.0)
            u /= 2;
    }
    const long double d = (static_cast<long double>(got) - want) / u;
    return static_cast<double>(std::fabs(d - rest));
}

double C(value a) { return real_of(call("C", {a})); }
double S(value a) { return real_of(call("S", {a})); }

struct special {
    value x;
    double c, s; // compared bit for bit
};

TEST(Fresnel, SpecialValues)
{
    const double tiny = 1e-10;
    const double s_tiny = 0x1.53d5c4d5ae08ep-101; // (pi/6) * tiny^3, correctly rounded
    const special rows[] = {
        // Zero of either sign gives +0.
        {X(0.0), 0.0, 0.0},
        {X(-0.0), 0.0, 0.0},
        {I(0), 0.0, 0.0},
        {X(0.0, -3.0), 0.0, 0.0},
        // One term of each series.
        {X(tiny), tiny, s_tiny},
        {X(-tiny), -tiny, -s_tiny},
        // x^3 underflows when narrowed to double; x itself does not.
        {X(DBL_TRUE_MIN), DBL_TRUE_MIN, 0.0},
        {X(-DBL_TRUE_MIN), -DBL_TRUE_MIN, -0.0},
        {X(DBL_MIN), DBL_MIN, 0.0},
        // The limits at infinity, reached by the largest double and by inf.
        {X(DBL_MAX), 0.5, 0.5},
        {X(-DBL_MAX), -0.5, -0.5},
        {X(inf), 0.5, 0.5},
        {X(-inf), -0.5, -0.5},
        {X(nan_), nan_, nan_},
        {X(-nan_), nan_, nan_},
    };
    for (const special &r : rows) {
        for (const char *name : {"C", "S"}) {
            const value got = call(name, {r.x});
            const double want = name[0] == 'C' ? r.c : r.s;
            ASSERT_EQ(got.type, CMPLX);
            EXPECT_TRUE(same_bits(got.v.cmplx_val.real, want))
                << name << "(" << RVAL(r.x) << ") = " << got.v.cmplx_val.real << ", want " << want;
            EXPECT_TRUE(same_bits(got.v.cmplx_val.imag, 0.0)) << name << "(" << RVAL(r.x) << ")";
        }
    }
}

// A NaN point gives the negative quiet NaN, whatever the sign of the NaN
// given: the integral is taken at |x|, a positive NaN, and its sign set by
// x > 0, which a NaN fails (fresnel.h).
TEST(Fresnel, NanHasTheDocumentedSign)
{
    const auto negative_quiet = std::bit_cast<std::uint64_t>(
        -std::numeric_limits<double>::quiet_NaN());
    for (const char *name : {"C", "S"}) {
        for (double x : {nan_, -nan_}) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(real_of(call(name, {X(x)}))), negative_quiet)
                << name << "(" << x << ")";
        }
        // A NaN with a payload keeps it (quieted), with the sign bit set.
        for (double x : {std::numeric_limits<double>::signaling_NaN(), -std::nan("7")}) {
            const double got = real_of(call(name, {X(x)}));
            EXPECT_TRUE(std::isnan(got) && std::signbit(got)) << name << "(" << x << ")";
        }
    }
}

TEST(Fresnel, IntegerAndComplexArgumentsAgree)
{
    for (const char *name : {"C", "S"}) {
        const double want = real_of(call(name, {X(3.0)}));
        EXPECT_TRUE(same_bits(real_of(call(name, {I(3)})), want)) << name;
        EXPECT_TRUE(same_bits(real_of(call(name, {X(3.0, 7.0)})), want)) << name;
        EXPECT_TRUE(same_bits(real_of(call(name, {I(-3)})), -want)) << name;
    }
}

// C(-x) = -C(x) and S(-x) = -S(x), bit for bit, in every regime.
TEST(Fresnel, OddSymmetry)
{
    for (const reference &r : table()) {
        EXPECT_TRUE(same_bits(C(X(-r.x)), -C(X(r.x)))) << r.x;
        EXPECT_TRUE(same_bits(S(X(-r.x)), -S(X(r.x)))) << r.x;
    }
}

// Every step is one long double operation in a fixed order: the results are
// those of the same steps replayed in 64-bit arithmetic by
// tools/fresnel_steps.py, bit for bit.  The table also lists the regime and
// the steps each loop ran (29 and 28 series steps at 2.5, m = 59 just above
// it, m = 110 just below 5, all 29 asymptotic steps at 5).
TEST(Fresnel, SameBitsAsTheLongDoubleSteps)
{
    const auto rows = read_table("fresnel_steps.tsv");
    ASSERT_GT(rows.size(), 4000u);
    for (const auto &f : rows) {
        const double x = number(f.at(0));
        EXPECT_TRUE(same_bits(C(X(x)), number(f.at(1)))) << "C(" << std::hexfloat << x << ")";
        EXPECT_TRUE(same_bits(S(X(x)), number(f.at(2)))) << "S(" << std::hexfloat << x << ")";
    }
}

// 2.5 is the last point of the power series and the next double the first of
// the backward recurrence; the largest double below 5 is the last point of
// the recurrence and 5 the first of the asymptotic series.  Each side is
// right, and across 5 the results move only as the function does.
TEST(Fresnel, RegimeBoundaries)
{
    const double points[] = {2.5, std::nextafter(2.5, 3.0), std::nextafter(5.0, 0.0), 5.0};
    for (double x : points) {
        const reference &r = row_at(x);
        EXPECT_LT(error_ulps(C(X(x)), r.c, r.c_rest), 1.0) << "C(" << x << ")";
        EXPECT_LT(error_ulps(S(X(x)), r.s, r.s_rest), 1.0) << "S(" << x << ")";
    }
    EXPECT_TRUE(same_bits(C(X(5.0)), C(X(std::nextafter(5.0, 0.0)))));
}

// Every point of the table: within one ulp of the exact integral on
// 0 < x <= 20, except in two narrow bands where the long double steps
// themselves lose a little more and the largest error seen is below 1.5 ulp:
//   C on [2.45, 2.5], the top of the power series: the terms reach about
//     10^3 times the sum and cancel;
//   S on [5, 5.001], the start of the asymptotic series: the stop test,
//     carrying the factor x, lets all 29 terms run, past the smallest one,
//     and the last terms of the diverging f series are about 50 times it.
// Beyond 20 the phase pi x^2 / 2 is only as good as the rounded x^2, so the
// error is measured and reported but not bounded.
TEST(Fresnel, AgainstReferenceTable)
{
    struct regime {
        const char *name;
        bool bounded;
        double worst[2] = {0.0, 0.0};
        double where[2] = {0.0, 0.0};
        int count = 0;
        int above_one[2] = {0, 0};
    };
    regime regimes[] = {
        {"series (0, 2.5]", true},
        {"recurrence (2.5, 5)", true},
        {"asymptotic [5, 20]", true},
        {"asymptotic (20, 1e6]", false},
    };
    auto regime_of = [&](double x) -> regime & {
        if (x <= 2.5)
            return regimes[0];
        if (x < 5.0)
            return regimes[1];
        if (x <= 20.0)
            return regimes[2];
        return regimes[3];
    };
    auto bound = [](int i, double x) {
        const bool band = i == 0 ? (x >= 2.45 && x <= 2.5) : (x >= 5.0 && x <= 5.001);
        return band ? 1.5 : 1.0;
    };
    ASSERT_GT(table().size(), 4000u);
    for (const reference &r : table()) {
        regime &g = regime_of(r.x);
        ++g.count;
        const double err[2] = {error_ulps(C(X(r.x)), r.c, r.c_rest),
                               error_ulps(S(X(r.x)), r.s, r.s_rest)};
        for (int i = 0; i < 2; ++i) {
            if (err[i] > g.worst[i]) {
                g.worst[i] = err[i];
                g.where[i] = r.x;
            }
            g.above_one[i] += err[i] >= 1.0;
            if (g.bounded) {
                EXPECT_LT(err[i], bound(i, r.x))
                    << (i == 0 ? "C(" : "S(") << std::hexfloat << r.x << ")";
            }
        }
    }
    for (const regime &g : regimes) {
        char line[240];
        std::snprintf(line, sizeof line,
                      "%-20s %5d points: C %.3f ulp (x = %.17g, %d at 1 ulp or more), "
                      "S %.3f ulp (x = %.17g, %d at 1 ulp or more)",
                      g.name, g.count, g.worst[0], g.where[0], g.above_one[0], g.worst[1],
                      g.where[1], g.above_one[1]);
        std::printf("largest error, %s\n", line);
        RecordProperty(g.name, line);
    }
}

} // namespace
