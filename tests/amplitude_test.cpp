// gsl_Am, the Jacobi amplitude am(u | k^2): against the committed mpmath table
// tests/data/amplitude.tsv (written by tools/amplitude_reference.py), with
// the modulus k = +-(1 - 2^-53), whose square rounds to within 2 eps of 1,
// examined on its own: periods, symmetry, and its place between its
// neighbours k = 1 - 2^-52 and k = 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "table.h"

using namespace mptest;

namespace {

const double inf = INFINITY;
const double last = 0x1.fffffffffffffp-1;   // 1 - 2^-53
const double before = 0x1.ffffffffffffep-1; // 1 - 2^-52
// The quarter period K(m), m = (1 - 2^-53)^2 exactly (mpmath, 256 bits).
const double K_last = 19.40812105567846971;

double am(double u, double k) { return real_of(call("gsl_Am", {X(u), X(k)})); }

struct reference {
    double u, k, am;
};

// The rows of tests/data/amplitude.tsv: u, k, am correctly rounded.
std::vector<reference> table()
{
    std::vector<reference> rows;
    for (const auto &f : read_table("amplitude.tsv"))
        rows.push_back({number(f.at(0)), number(f.at(1)), number(f.at(2))});
    return rows;
}

// Relative error budgets: at |k| = 1 - 2^-53 the long double Landen descent
// (measured 1.9e-16 over the table); elsewhere GSL's sn and cn with the
// secular part n pi added in long double (measured 2.8e-15).
constexpr double budget_last = 1e-15;
constexpr double budget_other = 1e-14;

TEST(Amplitude, AgainstTheReferenceTable)
{
    const std::vector<reference> rows = table();
    int at_last = 0;
    for (const reference &r : rows) {
        const bool is_last = std::fabs(r.k) == last;
        at_last += is_last ? 1 : 0;
        const double budget = is_last ? budget_last : budget_other;
        EXPECT_LE(std::fabs(am(r.u, r.k) - r.am), budget * std::fabs(r.am))
            << std::hexfloat << "am(" << r.u << " | " << r.k << "^2), want " << r.am;
    }
    EXPECT_GT(at_last, 1500);
    EXPECT_GT(rows.size(), 1700u);
}

// Values named in the table, bit for bit: both correctly rounded.
TEST(Amplitude, NamedValues)
{
    // n pi + angle formed in long double, rounded once.
    EXPECT_TRUE(same_bits(am(100.0, 0.5), 93.15074472687192));
    // Five quarter periods and a little: not the limit pi/2 of k = 1.
    EXPECT_TRUE(same_bits(am(100.0, 0.9999999999999999), 7.853981777282261));
    EXPECT_TRUE(same_bits(am(-100.0, -0.9999999999999999), -7.853981777282261));
    EXPECT_NEAR(am(1000.0, last), 80.110810289868428, 1e-15 * 80.11);
}

// am(j K) = j pi / 2 at the odd quarter periods, where the slope dn is
// sqrt(1 - m) = 2^-26 and the rounding of j K does not show, and
// am(u + 2K) = am(u) + pi, over many periods; am is odd in u and even in k,
// bit for bit.
TEST(Amplitude, PeriodsAndSymmetryAtTheLastModulusBelowOne)
{
    for (int j = -199; j <= 199; j += 6) {
        const double u = j * K_last;
        EXPECT_NEAR(am(u, last), j * M_PI_2, 4e-16 * std::fabs(j) + 1e-15) << j;
    }
    for (double u : {0.3, 1.0, 7.5, 19.0, 25.0, 333.3}) {
        EXPECT_NEAR(am(u + 2 * K_last, last), am(u, last) + M_PI, 1e-14) << u;
        const double a = am(u, last);
        EXPECT_TRUE(same_bits(am(-u, last), -a)) << u;
        EXPECT_TRUE(same_bits(am(u, -last), a)) << u;
        EXPECT_TRUE(same_bits(am(-u, -last), -a)) << u;
    }
    EXPECT_TRUE(same_bits(am(0.0, last), 0.0));
    EXPECT_TRUE(same_bits(am(-0.0, last), -0.0));
}

// am(u | m) decreases in m for u > 0, so the amplitude at 1 - 2^-53 lies
// between those of its neighbours k = 1 - 2^-52 and k = 1 (the Gudermannian);
// below the quarter periods, where the three are within rounding of each
// other, they agree to a few ulps: the value is continuous in k.
TEST(Amplitude, BetweenItsNeighbours)
{
    for (int i = 1; i <= 160; ++i) {
        const double u = i / 8.0;
        const double mid = am(u, last), lo = am(u, 1.0), hi = am(u, before);
        EXPECT_LE(lo, mid + 4e-16 * mid) << u;
        EXPECT_LE(mid, hi + 4e-16 * mid) << u;
        if (u <= 4.0) {
            EXPECT_NEAR(mid, lo, 2e-15) << u;
            EXPECT_NEAR(mid, hi, 2e-15) << u;
        }
    }
    // Beyond: a bit more than pi/2 but below the neighbour's amplitude.
    EXPECT_GT(am(24.76, last), M_PI_2 + 1e-6);
    EXPECT_LT(am(24.76, last), am(24.76, before));
}

// Increasing through many periods, with the slope dn in [sqrt(1 - m), 1].
TEST(Amplitude, IncreasingAtTheLastModulusBelowOne)
{
    double previous = am(-5000.0, last);
    for (int i = -49999; i <= 50000; ++i) {
        const double u = i / 10.0;
        const double a = am(u, last);
        EXPECT_GT(a, previous) << u;
        EXPECT_LE(a - previous, 0.1 + 1e-12 * std::fabs(a)) << u;
        previous = a;
    }
}

// Huge arguments keep the secular part u pi / 2K, infinities give the
// infinity of their sign, NaN gives NaN.
TEST(Amplitude, HugeAndSpecialArgumentsAtTheLastModulusBelowOne)
{
    for (double u : {1e18, -3e20, 1e300, -1.7976931348623157e308})
        EXPECT_NEAR(am(u, last) / (u / K_last * M_PI_2), 1.0, 1e-15) << u;
    EXPECT_TRUE(same_bits(am(inf, last), inf));
    EXPECT_TRUE(same_bits(am(-inf, -last), -inf));
    EXPECT_TRUE(std::isnan(am(std::nan(""), last)));
}

} // namespace
