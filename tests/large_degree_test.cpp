// Hn, gsl_Pn, gsl_Pnm and gsl_Lna at degrees 10^4 to INT_MAX against the
// committed references of tests/data/large_degree.tsv
// (tools/large_degree_reference.py: terminating series, convergent
// expansions and sign forms in mpmath, precision doubled until two runs
// agree), the same points that `make accuracy` sweeps.
//
// A reference is a value with its envelope (the local magnitude: the size of
// the surrounding lobe near a zero), or +-huge, a value of that sign beyond
// DBL_MAX, or none where no method of the generator reaches.  A finite
// reference must be met within the row's budget times the envelope; +-huge
// by the infinity of its sign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugin.h"
#include "table.h"

namespace {

using mptest::I;
using mptest::X;

const double inf = std::numeric_limits<double>::infinity();

// The error budget of each call, relative to the envelope, declared once,
// with the method that answers there.
struct budget {
    const char *method;
    double relative;
};

budget budget_of(const std::string &function, int n, int m, double x)
{
    // GSL's P_n, kept bit for bit: its recurrence up to 10^5, then its
    // large-degree form, whose phase (n + 1/2) acos x carries the rounding of
    // acos x in double (2.4e-7 of the envelope at n = 2^31).
    if (function == "gsl_Pn" || (function == "gsl_Pnm" && m == 0 && n > (1 << 30)))
        return {"GSL's P_n", 4e-7};
    // GSL's recurrence for P_n^m up to 2^17 steps, which loses digits with
    // the square of the degree near +-1; beyond, the forms of bounded cost:
    // the expansion in the degree where it converges,
    // 2 n sqrt(1 - x^2) >= 8 (m^2 + 1600), its phase (n + 1/2) acos x carried
    // to twice long double (1.3e-16 measured); near +-1 for orders above
    // 4096 (n <= 2^30) the terminating series, its logarithms as pairs
    // (6.7e-16 measured); the Bessel form where J_m comes from its power
    // series, (k zeta)^2 <= m + 1, taken here with margin as
    // (n + 1/2)^2 t^2 <= (m + 1)/2 (its logarithms in long double, 2^-64 m ln n:
    // 3.3e-15 measured at m = 4095); elsewhere the Bessel form with GSL's Jn
    // (up to 6.5e-14), the recurrence in the order and the signed infinities.
    if (function == "gsl_Pnm") {
        if (n - m <= (1 << 17))
            return {"GSL's P_n^m recurrence", 1e-9};
        const double z = std::fabs(x);
        const double s = std::sqrt((1.0 - z) * (1.0 + z));
        const double dn = n;
        const double dm = m;
        if (s > 0.0 && x != 0.0 && 2.0 * dn * s >= 8.0 * (dm * dm + 1600.0))
            return {"P_n^m, the expansion in the degree", 1e-15};
        if (s > 0.0 && x != 0.0 && n <= (1 << 30) && m > 4096 &&
            (dn - dm) * (dn + dm + 1.0) * (0.5 * (1.0 - z)) <= 0.25 * (dm + 1.0))
            return {"P_n^m, the terminating series near +-1", 2e-15};
        const double nu_t = (dn + 0.5) * std::atan2(s, z);
        if (s > 0.0 && x != 0.0 && m <= 4096 && nu_t * nu_t <= 0.5 * (dm + 1.0))
            return {"P_n^m, the Bessel form's power series", 1e-14};
        return {"P_n^m, the other forms of bounded cost", 2e-13};
    }
    // GSL's L_n^a up to degree 2^16 (its recurrence), beyond it the forms of
    // bounded cost (Tricomi's series, the series about 0, the signs).
    if (function == "gsl_Lna")
        return n <= (1 << 16) ? budget{"GSL's L_n^a", 5e-8}
                              : budget{"L_n^a of bounded cost", 1e-12};
    // Every Hn reference at these degrees is 0 or the sign of an overflow.
    return {"H_n", 0.0};
}

std::vector<value> arguments(const std::string &function, const std::string &field)
{
    std::vector<double> nums;
    std::istringstream in(field);
    for (std::string part; std::getline(in, part, ',');)
        nums.push_back(mptest::number(part));
    std::vector<value> args;
    for (std::size_t i = 0; i < nums.size(); ++i) {
        // The degree, and the order of P_n^m, are ints.
        const bool integer = i == 0 || (function == "gsl_Pnm" && i == 1);
        args.push_back(integer ? I(static_cast<int>(nums[i])) : X(nums[i]));
    }
    return args;
}

TEST(LargeDegree, AgainstReferenceTable)
{
    int checked = 0;
    std::map<std::string, double> worst_of; // the largest error over the envelope
    for (const auto &f : mptest::read_table("large_degree.tsv")) {
        const std::string &function = f.at(0);
        if (function == "function")
            continue; // the header
        const std::string &row = f.at(1);
        const std::string &reference = f.at(3);
        if (reference == "none")
            continue;
        const std::vector<value> args = arguments(function, f.at(2));
        const auto fn = reinterpret_cast<mathphys_function>(
            dlsym(mptest::library(), function.c_str()));
        ASSERT_NE(fn, nullptr) << function;
        const value r = fn(static_cast<int>(args.size()), args.data(), nullptr);
        ASSERT_EQ(r.type, CMPLX);
        const double got = r.v.cmplx_val.real;
        std::string what = function;
        what += "(" + f.at(2) + "), ";
        what += row;
        ++checked;
        if (reference == "+huge" || reference == "-huge") {
            EXPECT_EQ(got, reference[0] == '+' ? inf : -inf) << what << ": got " << got;
            continue;
        }
        const double want = mptest::number(reference);
        if (std::isinf(want)) { // a reference beyond DBL_MAX, written out
            EXPECT_EQ(got, want) << what << ": got " << got;
            continue;
        }
        const double envelope = mptest::number(f.at(4));
        const int n = args[0].v.int_val;
        const bool pnm = function == "gsl_Pnm";
        const budget b = budget_of(function, n, pnm ? args[1].v.int_val : 0,
                                   args.back().v.cmplx_val.real);
        const double error = std::fabs(got - want);
        EXPECT_LE(error, b.relative * envelope + 0x1p-1074)
            << what << ": got " << got << ", want " << want << " (envelope " << envelope << ")";
        if (envelope > 0.0 && std::isfinite(envelope)) {
            double &worst = worst_of[b.method];
            worst = std::max(worst, error / envelope);
        }
    }
    EXPECT_GT(checked, 1000);
    for (const auto &[method, worst] : worst_of)
        std::printf("%s: largest error %.2g of the envelope\n", method.c_str(), worst);
}

} // namespace
