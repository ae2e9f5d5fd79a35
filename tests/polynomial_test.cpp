// Hn and Tn: values, the exact recurrence, and the behaviour at the edges of
// the degree and the point.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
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

const double nan_ = std::nan("");
const double inf = INFINITY;

struct row {
    value n;
    value x;
    double want; // compared bit for bit
};

void expect_rows(const char *name, std::initializer_list<row> rows)
{
    for (const row &c : rows) {
        value r = call(name, {c.n, c.x});
        ASSERT_EQ(r.type, CMPLX);
        EXPECT_TRUE(same_bits(r.v.cmplx_val.real, c.want))
            << name << "(" << IVAL(c.n) << ", " << RVAL(c.x) << ") = " << r.v.cmplx_val.real
            << ", want " << c.want;
        EXPECT_TRUE(same_bits(r.v.cmplx_val.imag, 0.0));
    }
}

TEST(Hermite, Values)
{
    expect_rows("Hn", {
                          {I(0), X(0.5), 1.0},
                          {I(1), X(0.5), 1.0},
                          {I(2), X(0.5), -1.0},
                          {I(3), X(0.5), -5.0},
                          {I(4), X(0.5), 1.0},
                          {I(5), X(0.5), 41.0},
                          {I(3), I(2), 40.0},
                          // Either side of degree 64, where the passes
                          // begin to test for NaN: the exact values rounded
                          // once (tools/hermite_reference.py --pins).
                          {I(64), X(0.5), 0x1.2c3e0249b5efep+178},
                          {I(65), X(0.5), -0x1.146f1e032c41ep+181},
                          {I(80), X(0.5), 0x1.cc36a8c4b79fep+235},
                          {I(95), X(-1.5), 0x1.14e33319c41e0p+293},
                          {I(1), X(-0.0), -0.0},
                          // Degree 0 is 1 everywhere; negative degrees are 0.
                          {I(0), X(nan_), 1.0},
                          {I(0), X(-inf), 1.0},
                          {I(-1), X(nan_), 0.0},
                          {I(-2), X(3.0), 0.0},
                          {I(INT_MIN), X(inf), 0.0},
                          // A complex degree is truncated toward zero.
                          {X(2.9), X(0.5), -1.0},
                          {X(-0.5), X(0.5), 1.0},
                          {X(-1.5), X(0.5), 0.0},
                          // Beyond the long double range the terms become
                          // infinite and then inf - inf.
                          {I(2), X(1e300), inf},
                          {I(2), X(inf), inf},
                          {I(3), X(inf), inf},
                      });
}

// At integer points H_n(x) is an integer; while every product and term stays
// below 2^63 each long double step is exact, so the result must be the exact
// value rounded once to double.
__extension__ typedef __int128 i128;

TEST(Hermite, ExactAtIntegerPoints)
{
    const i128 big = static_cast<i128>(1) << 63;
    auto fits = [&](i128 v) { return v < big && v > -big; };
    int checked = 0;
    for (int x = -4; x <= 4; ++x) {
        const i128 two_x = 2 * static_cast<i128>(x);
        i128 h0 = 1, h1 = two_x;
        for (int n = 2; n <= 80; ++n) {
            const i128 a = two_x * h1, b = 2 * static_cast<i128>(n - 1) * h0, h = a - b;
            if (!fits(a) || !fits(b) || !fits(h))
                break;
            const auto want = static_cast<double>(static_cast<long double>(h));
            // Compared as numbers: at x = 0 the odd degrees come out as -0.
            EXPECT_EQ(real_of(call("Hn", {I(n), I(x)})), want) << n << " " << x;
            ++checked;
            h0 = h1;
            h1 = h;
        }
    }
    EXPECT_GT(checked, 100);
}

// Degrees from 2^30 on: 2n no longer fits an int, yet the recurrence runs
// until its terms overflow, at any point, in bounded time.  Then the value is
// an infinity (or 0 at the origin for odd n): beyond the turning point
// sqrt(2n + 1), sign(x)^n; near the origin, that of the closed form at 0;
// inside the oscillation the sign of the asymptotic phase (checked against
// references in tests/data/hermite_phase.tsv).
TEST(Hermite, HugeDegrees)
{
    // n / 2 is even for n = 2^30 and odd for n = INT_MAX - 1, whose floor of
    // half is also that of INT_MAX: the signs at the origin differ.
    struct point {
        double x;
        double at_2_30, below_max, at_max; // n = 2^30, INT_MAX - 1, INT_MAX
    };
    const point points[] = {
        {nan_, nan_, nan_, nan_},        {1e300, inf, inf, inf}, {-1e300, inf, inf, -inf},
        {DBL_MAX, inf, inf, inf},        {inf, inf, inf, inf},   {-inf, inf, inf, -inf},
        {0.0, inf, -inf, -0.0},          {-0.0, inf, -inf, 0.0}, {1e-300, inf, -inf, -inf},
        {-DBL_TRUE_MIN, inf, -inf, inf},
    };
    for (const point &p : points) {
        const double got[] = {real_of(call("Hn", {I(1 << 30), X(p.x)})),
                              real_of(call("Hn", {I(INT_MAX - 1), X(p.x)})),
                              real_of(call("Hn", {I(INT_MAX), X(p.x)}))};
        EXPECT_TRUE(same_bits(got[0], p.at_2_30)) << p.x << " " << got[0];
        EXPECT_TRUE(same_bits(got[1], p.below_max)) << p.x << " " << got[1];
        EXPECT_TRUE(same_bits(got[2], p.at_max)) << p.x << " " << got[2];
    }
    // Inside the oscillation: an infinity, and H_n(-x) = (-1)^n H_n(x).
    for (int n : {1 << 30, INT_MAX - 1, INT_MAX})
        for (double x : {0.5, 3.0, 1e-4, 30000.0}) {
            const double got = real_of(call("Hn", {I(n), X(x)}));
            EXPECT_TRUE(std::isinf(got)) << n << " " << x << " " << got;
            EXPECT_TRUE(same_bits(real_of(call("Hn", {I(n), X(-x)})), n % 2 != 0 ? -got : got))
                << n << " " << x;
        }
    // A CMPLX degree beyond the int range saturates to INT_MAX.
    const double at_max = real_of(call("Hn", {I(INT_MAX), X(0.5)}));
    EXPECT_TRUE(same_bits(real_of(call("Hn", {X(1e300), X(0.5)})), at_max));
    EXPECT_TRUE(same_bits(real_of(call("Hn", {X(inf), X(0.5)})), at_max));
    EXPECT_TRUE(same_bits(real_of(call("Hn", {X(-inf), X(0.5)})), 0.0));
    EXPECT_TRUE(same_bits(real_of(call("Hn", {X(nan_), X(0.5)})), 1.0));
}

// The rows of tests/data/hermite_overflow.tsv (tools/hermite_reference.py):
// points where the true H_n(x) lies beyond the double range, or is the zero
// of an odd degree at the origin, with the double it rounds to.
struct overflow_row {
    int n;
    double x, want;
    std::string how;
};

std::vector<overflow_row> overflow_table()
{
    std::vector<overflow_row> rows;
    for (const auto &f : read_table("hermite_overflow.tsv"))
        rows.push_back({integer(f.at(0)), number(f.at(1)), number(f.at(2)), f.at(4)});
    return rows;
}

// Where the value overflows, Hn gives the infinity of the true sign (and the
// signed zero at the origin for odd n), bit for bit, at every row: none of
// them lies within the phase's stated distance of a zero.
TEST(Hermite, OverflowAgainstTheReferenceTable)
{
    const std::vector<overflow_row> rows = overflow_table();
    ASSERT_GT(rows.size(), 1000u);
    for (const overflow_row &r : rows) {
        const double got = real_of(call("Hn", {I(r.n), X(r.x)}));
        EXPECT_TRUE(same_bits(got, r.want))
            << "Hn(" << r.n << ", " << std::hexfloat << r.x << ") = " << got << ", want " << r.want
            << " (" << r.how << ")";
    }
}

// The distance to a zero, in phase, within which the README lets Hn answer
// NaN for n > 8192 inside the oscillation: n 2^-58 + 0.05 / xi^3, xi the
// phase from x to the turning point; none for xi < 1.5, beyond the last zero.
double stated_phase_bound(int n, double x)
{
    const long double t = std::fabs(x);
    const long double nh = n + 0.5L;
    const long double s = std::sqrt((nh + nh) - (t * t));
    const long double xi = (nh * std::atan2(s, t)) - ((t * s) / 2);
    if (xi < 1.5L)
        return 0.0;
    return static_cast<double>((n * 0x1p-58L) + (0.05L / (xi * xi * xi)));
}

// The rows of tests/data/hermite_phase.tsv (tools/hermite_reference.py
// --phase): signs of H_n(x) inside the oscillation at degrees 10^4, 10^6,
// 2^24, 2^30 and INT_MAX, near the origin, in the middle, near the turning
// point and on both sides of zeros at phase distances from 10^-2 down to
// 10^-8, with that distance.  Hn gives the infinity of the sign, or NaN
// only within the stated distance of a zero.
TEST(Hermite, SignInsideTheOscillationAtLargeDegrees)
{
    struct phase_row {
        int n;
        double x, want, distance;
        std::string how;
    };
    std::vector<phase_row> rows;
    for (const auto &f : read_table("hermite_phase.tsv"))
        rows.push_back(
            {integer(f.at(0)), number(f.at(1)), number(f.at(2)), number(f.at(3)), f.at(5)});
    ASSERT_GT(rows.size(), 1000u);
    int undecided = 0;
    std::vector<int> degrees;
    for (const phase_row &r : rows) {
        const double got = real_of(call("Hn", {I(r.n), X(r.x)}));
        if (std::isnan(got)) {
            ++undecided;
            EXPECT_LT(r.distance, stated_phase_bound(r.n, r.x))
                << "Hn(" << r.n << ", " << std::hexfloat << r.x << ") = NaN (" << r.how << ")";
            continue;
        }
        EXPECT_TRUE(same_bits(got, r.want))
            << "Hn(" << r.n << ", " << std::hexfloat << r.x << ") = " << got << ", want " << r.want
            << " (" << r.how << ", " << std::defaultfloat << r.distance << " from a zero)";
        if (degrees.empty() || degrees.back() != r.n)
            degrees.push_back(r.n);
    }
    // NaN is left only next to the last zeros, where 0.05 / xi^3 is large
    // (some 12% of the rows, all at 10^-4 or nearer).
    EXPECT_LT(undecided, static_cast<int>(rows.size()) / 6);
    EXPECT_EQ(degrees, (std::vector<int>{10000, 1000000, 1 << 24, 1 << 30, INT_MAX}));
}

// The points named where the recurrence alone gave NaN, and the low degrees
// at the infinities, bit for bit.
TEST(Hermite, OverflowNamedPoints)
{
    expect_rows("Hn", {
                          // H_n(+-inf): the leading term 2^n x^n.
                          {I(3), X(inf), inf},
                          {I(3), X(-inf), -inf},
                          {I(4), X(-inf), inf},
                          {I(1001), X(-inf), -inf},
                          {I(1), X(-inf), -inf},
                          {I(2), X(-inf), inf},
                          // The origin: 0 for odd n, with the sign of
                          // H_n'(0) x; (-1)^(n/2) inf for even n.
                          {I(3001), X(0.0), 0.0},
                          {I(3001), X(-0.0), -0.0},
                          {I(3003), X(0.0), -0.0},
                          {I(3003), X(-0.0), 0.0},
                          {I(3000), X(0.0), inf},
                          {I(3002), X(-0.0), -inf},
                          // Beyond the largest zero: sign(x)^n.
                          {I(1000), X(1e5), inf},
                          {I(1000), X(-1e5), inf},
                          {I(999), X(-1e5), -inf},
                          {I(999), X(DBL_MAX), inf},
                          // Inside the oscillation, by the scaled recurrence
                          // (the values from tests/data/hermite_overflow.tsv).
                          {I(3001), X(0.5), inf},
                          {I(8192), X(7.3), -inf},
                          {I(8191), X(-7.3), -inf},
                          // 10^-4 radian either side of the largest zero
                          // (127.6355651...): degree 8192 is the scaled
                          // pass's, which decides; degree 8193 the phase's,
                          // which leaves NaN within 0.05 / 2.38^3 of it
                          // (mpmath.hermite at 128 and 256 bits).
                          {I(8192), X(0x1.fe8ad6e59f27cp+6), inf},
                          {I(8192), X(0x1.fe8ad17e72b05p+6), -inf},
                          {I(8193), X(0x1.fe92d8bd04ae5p+6), nan_},
                          {I(8193), X(0x1.fe92d355df6f2p+6), nan_},
                          // Beyond 8192 from the asymptotic phase
                          // (mpmath.hermite at 128 and 256 bits).
                          {I(8193), X(7.3), -inf},
                          {I(10000), X(0.5), -inf},
                          {I(10001), X(-100.25), inf},
                          // The references of the rows below: tools/
                          // hermite_reference.py --pins.  Just past the
                          // first zero of an even degree, x^2 (2n + 1) =
                          // 2.499 > (pi/2)^2, where the sign at the origin
                          // no longer holds.
                          {I(5926), X(0x1.dbcbe8f051bd6p-7), inf},
                          // Either side of the scaled pass's NaN zone,
                          // |H_n| <= 2^-30 A: 0.51 2^-30 A (true sign +),
                          // and 1.50 2^-30 A past the zero.
                          {I(5000), X(0x1.e00628ec0fdbbp+4), nan_},
                          {I(5000), X(0x1.e00628ec11362p+4), -inf},
                          // Either side of the phase's NaN zone next to the
                          // largest zero (897.6912588), n 2^-58 + 0.05 /
                          // xi^3 = 3.7e-3 radian of the asymptotic phase:
                          // at 0.23 (true sign -) and 0.85 (true sign +) of
                          // it, and at 1.20 of it (true distance 6.2e-3).
                          {I(403097), X(0x1.c0d876654947cp+9), nan_},
                          {I(403097), X(0x1.c0d87d5ca6384p+9), nan_},
                          {I(403097), X(0x1.c0d8703b3dc0bp+9), -inf},
                      });
}

TEST(Chebyshev, ValuesOnTheInterval)
{
    for (int n = -6; n <= 6; ++n) {
        EXPECT_EQ(real_of(call("Tn", {I(n), I(1)})), 1.0) << n;
        EXPECT_EQ(real_of(call("Tn", {I(n), I(-1)})), n % 2 == 0 ? 1.0 : -1.0) << n;
    }
    expect_rows("Tn", {
                          {I(2), X(0.5), -0.5},
                          {I(0), X(-0.7), 1.0},
                          {I(0), X(0.0), 1.0},
                          {X(2.9), X(0.5), -0.5},
                          {I(0), X(nan_), nan_},
                          {I(5), X(nan_), nan_},
                          // Points that a float cannot hold: the point is
                          // widened from double, never narrowed first.
                          {I(1), X(0.1), 0.1},
                          {I(1), X(-0.3), -0.3},
                          {I(3), X(0.1), -0x1.2f1a9fbe76c8cp-2}, // 4x^3 - 3x, rounded
                      });
    // Even in the degree: T_-n = T_n, bit for bit.
    for (double x : {-0.9, -0.3, 0.1, 0.77, 2.5, -3.0})
        EXPECT_TRUE(
            same_bits(real_of(call("Tn", {I(-3), X(x)})), real_of(call("Tn", {I(3), X(x)}))))
            << x;
    // cos(n arccos x) against the closed forms within a few ulps.
    for (int i = -64; i <= 64; ++i) {
        const double x = i / 64.0;
        EXPECT_NEAR(real_of(call("Tn", {I(3), X(x)})), 4 * x * x * x - 3 * x, 4e-16) << x;
        EXPECT_NEAR(real_of(call("Tn", {I(4), X(x)})), 8 * x * x * x * x - 8 * x * x + 1, 4e-16)
            << x;
    }
}

// Outside [-1, 1] T_n is still the polynomial.
TEST(Chebyshev, ValuesOutsideTheInterval)
{
    expect_rows("Tn", {
                          {I(2), I(2), 7.0},
                          {I(3), I(-2), -26.0},
                          {I(-3), I(-2), -26.0},
                          {I(4), I(-2), 97.0},
                          {I(0), I(5), 1.0},
                          {I(0), X(inf), 1.0},
                          {I(0), X(-inf), 1.0},
                          {I(0), X(DBL_MAX), 1.0},
                          {I(7), X(inf), inf},
                          {I(7), X(-inf), -inf},
                          {I(-8), X(-inf), inf},
                          {I(2), X(1e200), inf},
                          {I(INT_MIN), X(-1.5), inf},
                          {I(INT_MAX), X(-1.5), -inf},
                          {I(1), X(1e20), 1e20},
                          {I(1), X(-1.1), -1.1},
                      });
    for (double x : {1.0 + 0x1p-52, 1.25, 3.0, -1.75, 10.0}) {
        const double x2 = x * x;
        EXPECT_NEAR(real_of(call("Tn", {I(2), X(x)})), 2 * x2 - 1, 4e-15 * x2) << x;
        EXPECT_NEAR(real_of(call("Tn", {I(5), X(x)})), ((16 * x2 - 20) * x2 + 5) * x,
                    4e-15 * x2 * x2 * std::fabs(x) * 16)
            << x;
    }
}

} // namespace
