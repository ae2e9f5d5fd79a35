// gsl_Lna against true values: the committed table tests/data/laguerre.tsv
// (tools/laguerre_reference.py: exact rational or fixed-point recurrences and
// mpmath), region by region, and the NaN guards and limits that need no
// table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "table.h"

namespace {

using mptest::call;
using mptest::I;
using mptest::real_of;
using mptest::same_bits;
using mptest::X;

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

struct row {
    std::string region;
    int n;
    double a, x, value, envelope;
};

std::vector<row> table()
{
    std::vector<row> rows;
    for (const auto &f : mptest::read_table("laguerre.tsv"))
        rows.push_back({f.at(0), mptest::integer(f.at(1)), mptest::number(f.at(2)),
                        mptest::number(f.at(3)), mptest::number(f.at(4)), mptest::number(f.at(5))});
    return rows;
}

double lna(int n, double a, double x) { return real_of(call("gsl_Lna", {I(n), X(a), X(x)})); }

// The error budget of each region, relative to the local magnitude (the
// envelope column) where the value is a finite double; infinities and NaN are
// compared bit for bit, exact zeros as numbers.
//   sum      : the extended recurrence, n <= 10^4 (3e-15 measured; GSL's
//              own sum is 1.2e-14 off at n = 5), and at a = -1 the same
//              recurrence at parameter 1 one degree lower (8.2e-16)
//   large    : n ~ 10^7 extended, 2^24 + 1 in double, 2^24 extended for
//              0 < x < 1 (about 1e-11 measured; 9e-11 at n = 2^22 + 1 near
//              x = 0, where the recurrence is least stable)
//   bessel   : n > 2^24, 0 < x < 1, the Bessel form (2.6e-15 measured
//              where Miller's J answers, w <= 1000, at parameters near
//              integers too; 1.5e-14 with Debye's J at a = 40, w = 2500)
//   degree   : x < 0 at n = 2^20 + 1, a apart from its coefficient
//   gsl_sum  : GSL's scaled sum at x < 0 beyond 2^24 (1e-16 n ln n)
//   parameter: a > 2^20, the extended recurrence (and GSL's own recurrence
//              for x > 0 from degree 5)
//   range    : finite values near the double range, n <= 1901
//   gsl      : GSL's own recurrence, where the plug-in leaves it (about
//              n 2^-53: 1.9e-14 at n = 269)
//   zero     : the closed forms at x = 0 beyond 2^16, relative to the value
//              (1.7e-16 measured; logarithms of size 10^3 carried in double
//              would lose 1e-13)
//   gsl_product: GSL's product at x = 0 at the switch point 2^16 (2e-12
//              measured there), relative to the value
//   near_zero: 0 < n x <= (a + 1) / 4 beyond 2^16, the closed form at 0
//              times the series about 0
//   infinite : limits only
//   outer    : outside the oscillation beyond 2^16 (laguerre/outer.cpp): the
//              series about 0 (x < 0; x > 0 with a < -n; a <= -1 where it
//              does not cancel), relative to the value (4e-16 measured), the
//              turning-point bound and the band of a huge parameter (signed
//              infinities, from the exact recurrence)
//   tricomi  : n > 2^16, -1 < a <= 256 or 16 a^2 <= n, x > 0 where the majorant of
//              Tricomi's series of Bessel functions stays below e^24
//              and ln M <= 8 (2.2e-16 measured at 620 random points up to
//              INT_MAX, from the lower edge n x = (a + 1)/4 to the end of
//              the series); tricomi_wide: finite values where ln M > 8, where
//              the series' rounding, about 2^-65 M, leads (1.5e-13 measured
//              at ln M = 16.3; about 1e-12 at the last finite values,
//              ln M ~ 17.5, n = 2^16)
//   turning  : a > 64 with 16 a^2 > n beyond the series inside the
//              oscillation, where every value is beyond the double range:
//              the infinity of the sign of the Airy form about the two
//              turning points (the signs of the recurrence in mpmath)
//   sign     : beyond the series up to the turning point 4N, where the
//              value is beyond the double range except near its zeros:
//              the infinity of the sign of the Bessel or Airy form (a
//              finite reference, within e^-100 of a zero, has an infinite
//              envelope and only its sign is asked for)
const std::map<std::string, double> budget = {
    {"sum", 6e-15},         {"large", 1e-9},      {"bessel", 3e-14},       {"gsl_sum", 1e-7},
    {"degree", 1e-11},      {"parameter", 1e-13}, {"range", 1e-14},        {"gsl", 5e-14},
    {"zero", 5e-16},        {"near_zero", 5e-16}, {"infinite", 0.0},       {"outer", 1e-14},
    {"gsl_product", 1e-11}, {"tricomi", 1e-15},   {"tricomi_wide", 1e-12}, {"sign", 0.0},
    {"turning", 0.0}};

TEST(Laguerre, AgreesWithTheReferenceTable)
{
    const std::vector<row> rows = table();
    ASSERT_GT(rows.size(), 200u);
    std::map<std::string, int> seen;
    for (const row &r : rows) {
        ++seen[r.region];
        ASSERT_TRUE(budget.count(r.region)) << r.region;
        const double got = lna(r.n, r.a, r.x);
        const std::string where = r.region + " L_" + std::to_string(r.n) + "^" +
                                  std::to_string(r.a) + "(" + std::to_string(r.x) + ")";
        char exact[128];
        (void)std::snprintf(exact, sizeof exact, " n=%d a=%.17g x=%.17g: got %.17g want %.17g", r.n,
                            r.a, r.x, got, r.value);
        if (!std::isfinite(r.value)) {
            EXPECT_TRUE(same_bits(got, r.value)) << where << exact;
            continue;
        }
        if (r.value == 0.0) { // an exact zero (a factor a + k = 0): no sign to compare
            EXPECT_EQ(got, 0.0) << where << exact;
            continue;
        }
        const double scale = std::isnan(r.envelope) ? std::fabs(r.value) : r.envelope;
        if (std::isinf(scale)) { // a finite value between lobes beyond the range: the sign
            EXPECT_EQ(std::signbit(got), std::signbit(r.value)) << where << exact;
            continue;
        }
        ASSERT_TRUE(std::isfinite(got)) << where << exact;
        EXPECT_LE(std::fabs(got - r.value), budget.at(r.region) * scale) << where << exact;
        // Near a zero the envelope is larger than the value: the sign may
        // then differ only within the budget; elsewhere it must agree.
        if (std::fabs(r.value) > 1e-3 * scale) {
            EXPECT_EQ(std::signbit(got), std::signbit(r.value)) << where << exact;
        }
    }
    for (const auto &[region, limit] : budget) {
        EXPECT_GT(seen[region], 0) << region;
    }
}

// The NaN guards, each with a degree or point at which GSL, unguarded, would
// return a number: its n = 0 answer is 1 whatever a and x, and at n = 2 an
// infinite point would meet the infinity rule.
TEST(Laguerre, NaNParameterOrPointGivesNaN)
{
    struct call_case {
        int n;
        double a, x;
    };
    for (const call_case &c :
         {call_case{0, nan_, 0.0}, call_case{0, 0.5, nan_}, call_case{2, nan_, inf},
          call_case{2, inf, nan_}, call_case{70000, nan_, 0.0}, call_case{5, -0.5, nan_},
          call_case{20000000, -nan_, 1.0}}) {
        const double got = lna(c.n, c.a, c.x);
        EXPECT_TRUE(std::isnan(got)) << c.n << " " << c.a << " " << c.x << ": " << got;
    }
}

// Below a = -1, outside the domain, and beyond degree 2^16, where the terms
// of the polynomial have both signs and cancel (the series about 0 does not
// settle), the answer is NaN at once, where GSL's sum or the recurrence ran
// n steps (seconds at INT_MAX): x > 0 with integer and other a, a = -1
// itself.  Degree 2^16 is still GSL's; a series that settles still answers,
// and so does a > -1.  At x < 0 the terms from the last change of sign of
// a + k + 1 on have one sign, and where their sum passes the double range
// the value is that infinity (L_(2^20)^(-5/2)(-51): its 2^14th ratio is
// 0.2, and the sum passes e^760 long before).
TEST(Laguerre, OutsideTheDomainBeyondTheLoopCancellingTermsGiveNaN)
{
    enum class want { nan, plus_infinity, finite };
    struct call_case {
        int n;
        double a, x;
        want kind;
    };
    for (const call_case &c :
         {call_case{65537, -2.5, 1.0, want::nan}, call_case{100000, -3.0, 5.0, want::nan},
          call_case{100000, -1.0, 5.0, want::nan}, call_case{2147483647, -2.5, 1.0, want::nan},
          call_case{65536, -2.5, 1.0, want::finite}, call_case{100000, -1.0, 1e-300, want::finite},
          call_case{100000, -0.999, 5.0, want::finite},
          call_case{16777217, -1.5, -3.0, want::plus_infinity},
          call_case{1048576, -2.5, -51.0, want::plus_infinity},
          call_case{2147483647, -2.5, -1.0, want::plus_infinity}}) {
        const double got = lna(c.n, c.a, c.x);
        const std::string where = std::to_string(c.n) + " " + std::to_string(c.a) + " " +
                                  std::to_string(c.x);
        switch (c.kind) {
        case want::nan:
            EXPECT_TRUE(std::isnan(got)) << where << ": " << got;
            break;
        case want::plus_infinity:
            EXPECT_TRUE(same_bits(got, inf)) << where << ": " << got;
            break;
        case want::finite:
            EXPECT_TRUE(std::isfinite(got)) << where << ": " << got;
            break;
        }
    }
}

// Values below the double range keep their sign: L_n^(-m)(x) =
// (-x)^m (n - m)! / n! L_(n-m)^m(x) at a tiny x, where GSL's top term
// underflows and the recurrence, cancelling, gave a value of the size of x.
TEST(Laguerre, UnderflowKeepsItsSign)
{
    struct call_case {
        int n;
        double a, x, want;
    };
    for (const call_case &c : {call_case{5, -3.0, 1e-120, -0.0}, call_case{5, -2.0, 1e-200, 0.0},
                               call_case{7, -5.0, 1e-70, -0.0}, call_case{7, -5.0, -1e-70, 0.0},
                               call_case{6, -4.0, 1e-80, 4.15e-322}}) {
        const double got = lna(c.n, c.a, c.x);
        EXPECT_TRUE(same_bits(got, c.want)) << c.n << " " << c.a << " " << c.x << ": " << got;
    }
}

// Degree 0 and 1 at infinite arguments, where GSL's own closed forms hold
// (1, and 1 + a - x); a negative degree is outside the domain.
TEST(Laguerre, LowDegreesAndNegativeDegree)
{
    EXPECT_TRUE(same_bits(lna(0, 0.5, inf), 1.0));
    EXPECT_TRUE(same_bits(lna(0, inf, -inf), 1.0));
    EXPECT_TRUE(same_bits(lna(1, 0.5, inf), -inf));
    EXPECT_TRUE(same_bits(lna(1, 0.5, -inf), inf));
    EXPECT_TRUE(std::isnan(lna(-1, 0.5, 1.0)));
    EXPECT_TRUE(std::isnan(lna(-1, 0.5, inf)));
}

} // namespace
