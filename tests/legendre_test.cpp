// gsl_Pn and gsl_Pnm where GSL's own computation fails, against the committed
// mpmath table tests/data/legendre.tsv (written by tools/legendre_reference.py):
// the large-degree form of P_n near x = -1, and P_n^m where GSL's overflow
// estimate, its product for P_m^m or its recurrence leaves the double range;
// plus the special values and the switch points of those regions.
#include <gtest/gtest.h>

#include <cerrno>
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

struct reference {
    std::string name;
    int n, m;
    double x, want, magnitude;
};

const std::vector<reference> &table()
{
    static const std::vector<reference> rows = [] {
        std::vector<reference> out;
        for (const auto &f : read_table("legendre.tsv"))
            out.push_back({f.at(0), integer(f.at(1)), integer(f.at(2)), number(f.at(3)),
                           number(f.at(4)), number(f.at(5))});
        return out;
    }();
    return rows;
}

double call_row(const reference &r)
{
    if (r.name == "gsl_Pn")
        return real_of(call("gsl_Pn", {I(r.n), X(r.x)}));
    return real_of(call("gsl_Pnm", {I(r.n), I(r.m), X(r.x)}));
}

// Every row of the committed table, with one error budget for the mended
// regions of each function.
TEST(Legendre, AgainstReferenceTable)
{
    ASSERT_GT(table().size(), 200U);
    // P_n^m: the scaled long double recurrence, from a P_m^m whose logarithm
    // carries an absolute error of about 1e-14 at these orders.
    const double budget_Pnm = 1e-12;
    // P_n, n >= 10^5: GSL's large-degree form at the reflected point, within
    // about 1e-14 of the envelope there.
    const double budget_Pn = 1e-12;
    // P_n, n < 10^5, GSL's recurrence as it is (the rows just below the
    // switch): its rounding errors grow near x = -1 to 2.5e-7 at n = 99999.
    const double budget_Pn_recurrence = 1e-6;
    // P_n^m, n > 2^30: the expansion in the degree, its phase (n + 1/2) t
    // carried as a pair of long doubles (1.9e-16 measured over these rows).
    const double budget_Pnm_large = 1e-15;
    // P_n^m, n > 2^30, nearer to +-1 than the expansion reaches: the Bessel
    // form, within the error of its J_m (GSL's Jn below the argument 2^11:
    // up to 3.5e-14 measured, at m = 10, J's argument 670).
    const double budget_Pnm_end = 1e-13;
    // P_n^m beyond 2^17 steps of GSL's recurrence, n <= 2^30: the expansion in
    // the degree where it converges, as above (1.8e-16 measured); the Bessel
    // form and the recurrence in the order from it (about 1e-13 measured).
    const double budget_Pnm_fast_expansion = 1e-15;
    const double budget_Pnm_fast = 2e-10;
    // P_n^m(0), n > 2^30, m >= 1: the closed form through Stirling's series
    // (below 1e-16 measured over these rows).
    const double budget_Pnm_zero = 1e-14;
    for (const reference &r : table()) {
        const double got = call_row(r);
        const bool fast = r.name == "gsl_Pnm" && r.n <= (1 << 30) && r.n - r.m > (1 << 17);
        // (At x = 0 the closed form holds these degrees to the budget of
        // the recurrence.)
        const bool large = r.n > (1 << 30) && r.m > 0 && r.x != 0.0;
        const double sin_t = std::sqrt((1.0 - r.x) * (1.0 + r.x));
        const bool converges = r.x != 0.0 && sin_t > 0.0 &&
                               2.0 * r.n * sin_t >= 8.0 * (double(r.m) * r.m + 1600.0);
        const bool end = large && !converges;
        double budget = budget_Pnm;
        if (r.name == "gsl_Pn")
            budget = r.n >= 100000 ? budget_Pn : budget_Pn_recurrence;
        else if (r.n > (1 << 30) && r.m > 0 && r.x == 0.0)
            budget = budget_Pnm_zero;
        else if (end)
            budget = budget_Pnm_end;
        else if (large)
            budget = budget_Pnm_large;
        else if (fast)
            budget = converges ? budget_Pnm_fast_expansion : budget_Pnm_fast;
        if (std::isinf(r.want))
            EXPECT_TRUE(same_bits(got, r.want)) << r.name << "(" << r.n << ", " << r.m << ", "
                                                << r.x << ") = " << got << ", want " << r.want;
        else if (r.magnitude == 0.0 || r.want == 0.0)
            EXPECT_TRUE(got == 0.0 || std::fabs(got - r.want) <= budget * r.magnitude)
                << r.name << "(" << r.n << ", " << r.m << ", " << r.x << ") = " << got;
        else
            EXPECT_LE(std::fabs(got - r.want), budget * r.magnitude + 0x1p-1074)
                << r.name << "(" << r.n << ", " << r.m << ", " << r.x << ") = " << got << ", want "
                << r.want << " (magnitude " << r.magnitude << ")";
    }
}

struct row {
    const char *name;
    std::vector<value> args;
    double want; // compared bit for bit
};

// Values that are exact, compared bit for bit.
TEST(Legendre, ExactValues)
{
    const std::vector<row> rows = {
        // The NaN guard ahead of GSL's shortcut P_0 = 1.
        {"gsl_Pn", {I(0), X(nan_)}, nan_},
        {"gsl_Pn", {I(100000), X(nan_)}, nan_},
        // P_n(-1) = (-1)^n, also through the reflection.
        {"gsl_Pn", {I(100001), X(-1.0)}, -1.0},
        {"gsl_Pn", {I(100000), X(-1.0)}, 1.0},
        // P_n^m(+-1) = 0 for m >= 1, where GSL's estimate answers +inf.
        {"gsl_Pnm", {I(4087), I(4081), X(-1.0)}, 0.0},
        {"gsl_Pnm", {I(400), I(300), X(1.0)}, 0.0},
        // P_n^m(0) = 0 for n + m odd, where GSL's recurrence meets 0 * inf.
        {"gsl_Pnm", {I(995418), I(51), X(0.0)}, 0.0},
        // Order 0 beyond 2^30 at x = 0 is gsl_Pn's value, GSL's large-degree
        // form, bit for bit, not the closed form of m >= 1 (GSL's bits here:
        // 1e-14 from the true P_n(0) at the even degree, mpmath; 5.2e-12
        // where it is 0 at the odd one, 3e-7 of the envelope 1.7e-5).
        {"gsl_Pnm", {I(1073741826), I(0), X(0.0)}, -0x1.9884533548cb1p-16},
        {"gsl_Pnm", {I(2147483645), I(0), X(0.0)}, 0x1.6bef5ed5c0798p-38},
        // Values beyond the double range carry their sign.
        {"gsl_Pnm", {I(7861), I(7853), X(-0.2266234985714124)}, -inf},
        {"gsl_Pnm", {I(400), I(300), X(0.5)}, -inf},
        // Beyond order 46340 the Bessel form takes J_m as gsl_Jn does, where
        // GSL's Jn (which squares the order in int) is NaN at every argument.
        // At J's turning point these lie far beyond the double range:
        // 8.1e552388 and 1.2e451543 by the terminating hypergeometric series
        // summed exactly, at two precisions.
        {"gsl_Pnm", {I(268435456), I(65536), X(0.9999999701299518)}, inf},
        {"gsl_Pnm", {I(1073741824), I(50000), X(0.9999999989157978)}, inf},
    };
    for (const row &c : rows) {
        const double got = real_of(
            function(c.name)(static_cast<int>(c.args.size()), c.args.data(), nullptr));
        if (c.want == 0.0)
            EXPECT_EQ(got, 0.0) << c.name << " " << IVAL(c.args[0]);
        else
            EXPECT_TRUE(same_bits(got, c.want)) << c.name << " " << IVAL(c.args[0]) << ": " << got;
    }
}

// The mended paths leave errno alone: at the ends x = +-1 (where ln(1 - x^2)
// would be a pole), past the double range and below it.
TEST(Legendre, ErrnoUntouched)
{
    const std::vector<std::vector<value>> calls = {
        {I(4087), I(4081), X(-1.0)},
        {I(4087), I(4081), X(1.0)},
        {I(70000), I(70000), X(-1.0)},
        {I(7861), I(7853), X(-0.2266234985714124)},
        {I(3529), I(80), X(0.9999999999997461)},
        {I(10000), I(3000), X(0.999999999)},
    };
    for (const std::vector<value> &args : calls) {
        errno = 4321;
        (void)function("gsl_Pnm")(static_cast<int>(args.size()), args.data(), nullptr);
        EXPECT_EQ(errno, 4321) << IVAL(args[0]) << " " << IVAL(args[1]) << " " << RVAL(args[2]);
    }
}

} // namespace
