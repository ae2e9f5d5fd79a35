// gsl_Jn, gsl_Si and gsl_Ci where the library does not keep GSL's value:
// J_n at large |x| (Debye's expansion), at orders from 46341 on about the
// turning point (Olver's uniform expansion) and elsewhere (GSL's real-order
// Jnu), the limits at +-inf, and Ci from 2^31 on.  Accuracy is
// measured against the committed mpmath tables tests/data/bessel.tsv
// (tools/bessel_reference.py) and tests/data/trig_integrals.tsv
// (tools/trig_integral_reference.py).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "table.h"

using namespace mptest;

namespace {

const double nan_ = std::nan("");
const double inf = INFINITY;

double real(const char *name, std::initializer_list<value> args)
{
    const value r = call(name, args);
    EXPECT_EQ(r.type, CMPLX) << name;
    EXPECT_TRUE(same_bits(r.v.cmplx_val.imag, 0.0)) << name;
    return real_of(r);
}

double jn(int n, double x) { return real("gsl_Jn", {I(n), X(x)}); }

// The spacing of doubles at |v|: 2^(e-52) for 2^e <= |v| < 2^(e+1), and at
// least the smallest subnormal.
double ulp_of(double v)
{
    int e = 0;
    (void)std::frexp(v, &e);
    return std::fmax(std::ldexp(1.0, e - 53), std::ldexp(1.0, -1074));
}

// ---- J_n against the reference table ----

struct bessel_row {
    int n;
    double x, J, magnitude;
    std::string region;
};

const std::vector<bessel_row> &bessel_table()
{
    static const std::vector<bessel_row> rows = [] {
        std::vector<bessel_row> out;
        for (const auto &f : read_table("bessel.tsv"))
            out.push_back(
                {std::stoi(f.at(0)), number(f.at(1)), number(f.at(2)), number(f.at(3)), f.at(4)});
        return out;
    }();
    return rows;
}

// Error budgets in ulps of the local magnitude, one per region of the table.
//   debye        Debye's expansion, n^2/x <= 2^12: a few roundings.
//   debye-phase  n^2/x beyond 2^12, the phase correction as a twofold: a
//                few roundings, at every order up to 2^31 - 1.
//   turning-point  Olver's uniform expansion from order 46341 on, from
//                n^2 - x^2 <= 200 n^(4/3) up to Debye's edge: GSL's Airy
//                functions (7e-15 of their envelope) for |y| < 12.
//                (33 ulps measured, at |y| about 9).
//   jnu          GSL's Jnu from order 46341 on, below the turning-point band,
//                where J_n lies far below the double range: zero.
//   gsl          GSL's Jn itself, next to the switches: for orders above 50
//                its Olver expansion is already 1e4 ulps off there.
double bessel_budget(const std::string &region)
{
    if (region == "debye")
        return 4.0;
    if (region == "debye-phase")
        return 2.0;
    if (region == "turning-point")
        return 40.0;
    if (region == "jnu")
        return 1.0;
    if (region == "gsl")
        return 2e4;
    ADD_FAILURE() << "unknown region " << region;
    return 0.0;
}
const char *const bessel_regions[] = {"debye", "debye-phase", "turning-point", "jnu", "gsl"};

TEST(BesselJn, AgainstTheReferenceTableInEveryRegion)
{
    std::map<std::string, double> worst;
    std::map<std::string, int> count;
    for (const bessel_row &r : bessel_table()) {
        const double budget = bessel_budget(r.region);
        const double unit = ulp_of(r.magnitude);
        // J_{-n} = (-1)^n J_n and J_n(-x) = (-1)^n J_n(x).
        const double odd = r.n % 2 == 0 ? 1.0 : -1.0;
        const struct {
            int n;
            double x, sign;
        } calls[] = {{r.n, r.x, 1.0}, {-r.n, r.x, odd}, {r.n, -r.x, odd}, {-r.n, -r.x, 1.0}};
        for (const auto &c : calls) {
            const double got = jn(c.n, c.x);
            const double e = std::fabs(got - c.sign * r.J) / unit;
            EXPECT_LE(e, budget) << r.region << ": J_" << c.n << "(" << c.x << ") = " << got
                                 << ", want " << c.sign * r.J;
            worst[r.region] = std::fmax(worst[r.region], e);
        }
        ++count[r.region];
    }
    for (const auto &[region, e] : worst)
        std::printf("  %-12s %4d rows, worst %.3g ulps of the local magnitude\n", region.c_str(),
                    count[region], e);
    // Every region is represented.
    for (const char *region : bessel_regions)
        EXPECT_GT(count[region], 0) << region;
}

// The examples that GSL's Jn gets wrong: NaN at order 50000, a value of
// 1e264 for one of size 1e-4, the wrong sign at 4.2e275, and J_2 to J_5
// equal at 1e20.
TEST(BesselJn, WhereGslFailsTheValueIsRight)
{
    const struct {
        int n;
        double x;
        double rel; // of the local magnitude
    } rows[] = {
        {50000, 50000.0, 1e-12},
        {50000, 1900000.0, 1e-15},
        {9, 4.2080069348845596e275, 1e-15},
        // GSL's Jnu forms x/n in double near the turning point (2.5e-10), and
        // a phase correction of size n^2/x in long double (3e-11).
        {-1090866147, 1090869624.5009248, 1e-12},
        {1386413888, 6167743427.392704, 1e-12},
        {521672878, 901931714.8556391, 1e-12},
    };
    for (const auto &r : rows) {
        int found = 0;
        for (const bessel_row &t : bessel_table()) {
            if (t.n != std::abs(r.n) || t.x != r.x)
                continue;
            ++found;
            // J_{-n} = (-1)^n J_n.
            const double want = r.n < 0 && r.n % 2 != 0 ? -t.J : t.J;
            const double got = jn(r.n, r.x);
            EXPECT_LE(std::fabs(got - want), r.rel * t.magnitude) << r.n << " " << r.x;
            EXPECT_GT(got * want, 0.0) << "sign at " << r.n << " " << r.x;
        }
        EXPECT_EQ(found, 1) << r.n << " " << r.x << " is not in the table";
    }
    // Four neighbouring orders at 1e20 are four different numbers.
    const double a = jn(2, 1e20), b = jn(3, 1e20), c = jn(4, 1e20), d = jn(5, 1e20);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(c, d);
    // Debye's expansion satisfies the three-term recurrence
    // J_{n-1} + J_{n+1} = (2n/x) J_n at a point where every term is of the
    // amplitude's size.
    const double x = 0x1.8p40;
    const double amp = std::sqrt(2.0 / (std::numbers::pi * x));
    for (int n : {2, 3, 4, 5, 100, 101, 4097}) {
        const double lhs = jn(n - 1, x) + jn(n + 1, x);
        const double rhs = 2.0 * n / x * jn(n, x);
        EXPECT_NEAR(lhs, rhs, 8e-16 * amp) << n;
    }
}

TEST(BesselJn, LimitsAtInfinityAndNan)
{
    for (int n : {0, 1, 2, -3, 50, 46341, -46341, INT_MAX, INT_MIN + 1}) {
        EXPECT_TRUE(same_bits(jn(n, inf), 0.0)) << n;
        EXPECT_TRUE(same_bits(jn(n, -inf), 0.0)) << n;
    }
    // A NaN point is NaN at every order, including those that would reach
    // GSL's J0 and J1 or the real-order Jnu.
    for (int n : {0, 1, -1, 2, 46340, 46341, -46341, INT_MAX}) {
        EXPECT_TRUE(std::isnan(jn(n, nan_))) << n;
        EXPECT_TRUE(std::isnan(jn(n, -nan_))) << n;
    }
    EXPECT_TRUE(std::isnan(jn(INT_MIN, inf)));
    // And it is one NaN, the positive quiet NaN, for every order and either
    // sign of the NaN given (through GSL orders such as 1 and 1000 would give
    // the negative one).
    const auto quiet = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    for (int n : {0, 1, -1, 2, 3, -3, 1000, -1000, 4097, 46340, 46341, -46341, INT_MAX, INT_MIN})
        for (double x : {nan_, -nan_}) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(jn(n, x)), quiet) << n << " " << x;
        }
}

// At orders from 46341 on: J_n(0) = 0, and a value far below the double range
// is zero.
TEST(BesselJn, LargeOrdersAtSmallArguments)
{
    for (int n : {46341, 100000, INT_MAX}) {
        EXPECT_TRUE(same_bits(jn(n, 0.0), 0.0)) << n;
        EXPECT_EQ(jn(n, 1.0), 0.0) << n;
        EXPECT_EQ(jn(-n, -1.0), 0.0) << n;
    }
    // An underflowing value keeps the reflection's sign: J_{-n}(x) = -J_n(x)
    // = -0 for odd n, from GSL's Jnu and from the turning-point form alike.
    const double n_cbrt = std::cbrt(46341.0);
    for (double x : {1.0, 46341.0 - 99.0 * n_cbrt, 46341.0 - 110.0 * n_cbrt}) {
        EXPECT_TRUE(same_bits(jn(46341, x), 0.0)) << x;
        EXPECT_TRUE(same_bits(jn(-46341, x), -0.0)) << x;
        EXPECT_TRUE(same_bits(jn(46341, -x), -0.0)) << x;
        EXPECT_TRUE(same_bits(jn(-46341, -x), 0.0)) << x;
        EXPECT_TRUE(same_bits(jn(-46342, x), 0.0)) << x;
    }
}

// ---- Si and Ci ----

struct trig_row {
    double x, ci, si;
};

const std::vector<trig_row> &trig_table()
{
    static const std::vector<trig_row> rows = [] {
        std::vector<trig_row> out;
        for (const auto &f : read_table("trig_integrals.tsv"))
            out.push_back({number(f.at(0)), number(f.at(1)), number(f.at(2))});
        return out;
    }();
    return rows;
}

TEST(TrigIntegrals, LimitsAtInfinity)
{
    EXPECT_TRUE(same_bits(real("gsl_Si", {X(inf)}), 0x1.921fb54442d18p+0));
    EXPECT_TRUE(same_bits(real("gsl_Si", {X(-inf)}), -0x1.921fb54442d18p+0));
    EXPECT_TRUE(same_bits(real("gsl_Ci", {X(inf)}), 0.0));
    EXPECT_TRUE(same_bits(real("gsl_Ci", {X(-inf)}), 0.0));
}

// Ci from 2^31 to DBL_MAX within 4 ulps of the local magnitude 1/x, the
// same for -x; Si within one ulp of its correctly rounded value, odd.
TEST(TrigIntegrals, LargeArgumentsAgainstTheReferenceTable)
{
    const double ci_budget = 4.0; // ulps of 1/x
    const double si_budget = 1.0; // ulps of Si
    double ci_worst = 0.0;
    double si_worst = 0.0;
    int beyond = 0;
    for (const trig_row &r : trig_table()) {
        const double ci = real("gsl_Ci", {X(r.x)});
        const double e = std::fabs(ci - r.ci) / ulp_of(1.0 / r.x);
        EXPECT_LE(e, ci_budget) << "Ci(" << r.x << ") = " << ci << ", want " << r.ci;
        EXPECT_TRUE(same_bits(real("gsl_Ci", {X(-r.x)}), ci)) << r.x;
        ci_worst = std::fmax(ci_worst, e);
        const double si = real("gsl_Si", {X(r.x)});
        const double es = std::fabs(si - r.si) / ulp_of(r.si);
        EXPECT_LE(es, si_budget) << "Si(" << r.x << ") = " << si << ", want " << r.si;
        EXPECT_TRUE(same_bits(real("gsl_Si", {X(-r.x)}), -si)) << r.x;
        si_worst = std::fmax(si_worst, es);
        beyond += r.x >= 0x1p31 ? 1 : 0;
    }
    // At the switch itself the asymptotic form is correctly rounded, where
    // GSL's value is one ulp off.
    for (const trig_row &r : trig_table()) {
        if (r.x == 0x1p31) {
            EXPECT_TRUE(same_bits(real("gsl_Ci", {X(r.x)}), r.ci));
        }
    }
    std::printf("  Ci worst %.3g ulps of 1/x, Si worst %.3g ulps, %d rows from 2^31\n", ci_worst,
                si_worst, beyond);
    EXPECT_GT(beyond, 1000);
}

} // namespace
