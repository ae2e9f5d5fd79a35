// Hn and Tn: values, the exact recurrence, and the behaviour at the edges of
// the degree and the point.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "plugin.h"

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
                          {I(3), X(inf), nan_},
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
// and ends in NaN once its terms overflow, at any point, in bounded time.
TEST(Hermite, HugeDegreesEndInNaN)
{
    const double points[] = {0.0,   -0.0,    0.5, -3.0, 1e-300, DBL_TRUE_MIN,
                             1e300, DBL_MAX, inf, -inf, nan_};
    for (int n : {1 << 30, INT_MAX - 1, INT_MAX})
        for (double x : points)
            EXPECT_TRUE(std::isnan(real_of(call("Hn", {I(n), X(x)})))) << n << " " << x;
    // A CMPLX degree beyond the int range saturates to INT_MAX.
    EXPECT_TRUE(std::isnan(real_of(call("Hn", {X(1e300), X(0.5)}))));
    EXPECT_TRUE(std::isnan(real_of(call("Hn", {X(inf), X(0.5)}))));
    EXPECT_TRUE(same_bits(real_of(call("Hn", {X(-inf), X(0.5)})), 0.0));
    EXPECT_TRUE(same_bits(real_of(call("Hn", {X(nan_), X(0.5)})), 1.0));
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
