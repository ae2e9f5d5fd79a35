// The eight GSL-backed functions, reached through the plug-in as a host
// reaches them.  Expected values come from the shared GSL linked into this
// test process (with its error handler off), which the plug-in's private copy
// must reproduce, and from exact identities.
#include <gtest/gtest.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_mode.h>
#include <gsl/gsl_sf_bessel.h>
#include <gsl/gsl_sf_ellint.h>
#include <gsl/gsl_sf_elljac.h>
#include <gsl/gsl_sf_expint.h>
#include <gsl/gsl_sf_laguerre.h>
#include <gsl/gsl_sf_legendre.h>

#include <climits>
#include <cmath>
#include <vector>

#include "capture.h"
#include "plugin.h"

using namespace mptest;

namespace {

const double nan_ = std::nan("");
const double inf = INFINITY;

// The shared GSL of this process reports errors through its status only.
const gsl_error_handler_t *const quiet = gsl_set_error_handler_off();

double real(const char *name, std::initializer_list<value> args)
{
    const value r = call(name, args);
    EXPECT_EQ(r.type, CMPLX) << name;
    EXPECT_TRUE(same_bits(r.v.cmplx_val.imag, 0.0)) << name;
    return real_of(r);
}

struct row {
    const char *name;
    std::vector<value> args;
    double want; // bit for bit
};

void expect_rows(std::initializer_list<row> rows)
{
    for (const row &c : rows) {
        const value r = function(c.name)(static_cast<int>(c.args.size()), c.args.data(), nullptr);
        ASSERT_EQ(r.type, CMPLX) << c.name;
        EXPECT_TRUE(same_bits(r.v.cmplx_val.imag, 0.0)) << c.name;
        EXPECT_TRUE(same_bits(r.v.cmplx_val.real, c.want))
            << c.name << " row " << (&c - rows.begin()) << ": got " << r.v.cmplx_val.real
            << ", want " << c.want;
    }
}

TEST(GslIntegerOrder, ArgumentsReachGslInTheirRoles)
{
    expect_rows({
        // A complex order is truncated toward zero, its imaginary part ignored.
        {"gsl_Jn", {X(2.9, 5.0), I(7)}, gsl_sf_bessel_Jn(2, 7.0)},
        {"gsl_Jn", {X(-2.9), I(7)}, gsl_sf_bessel_Jn(-2, 7.0)},
        {"gsl_Jn", {I(-2), X(7.0)}, gsl_sf_bessel_Jn(-2, 7.0)},
        {"gsl_Jn", {I(-3), X(-1.5)}, gsl_sf_bessel_Jn(-3, -1.5)},
        // GSL's Jn is kept up to |x| = 2^11, at orders 0 and 1 everywhere,
        // and up to order 46340 outside the large-argument region.
        {"gsl_Jn", {I(2), X(2048.0)}, gsl_sf_bessel_Jn(2, 2048.0)},
        {"gsl_Jn", {I(-9), X(-2048.0)}, gsl_sf_bessel_Jn(-9, -2048.0)},
        {"gsl_Jn", {I(0), X(1e300)}, gsl_sf_bessel_Jn(0, 1e300)},
        {"gsl_Jn", {I(-1), X(-1e20)}, gsl_sf_bessel_Jn(-1, -1e20)},
        {"gsl_Jn", {I(1), X(0x1.2245bd5fbb686p+12)}, gsl_sf_bessel_Jn(1, 0x1.2245bd5fbb686p+12)},
        {"gsl_Jn", {I(46340), X(46340.5)}, gsl_sf_bessel_Jn(46340, 46340.5)},
        {"gsl_Jn", {I(3000), X(4096.0)}, gsl_sf_bessel_Jn(3000, 4096.0)},
        // Just inside the turning-point band: sqrt(x^2 - n^2) below 2^11, and
        // (at order 46340) above it with w^3 < 2^12 n^2.
        {"gsl_Jn", {I(500), X(2108.0)}, gsl_sf_bessel_Jn(500, 2108.0)},
        {"gsl_Jn", {I(46340), X(48707.0)}, gsl_sf_bessel_Jn(46340, 48707.0)},
        {"gsl_Pn", {I(2), X(0.5, 7.0)}, -0.125},
        {"gsl_Pn", {I(2), X(0.5)}, -0.125},
        {"gsl_Pn", {I(3), I(1)}, 1.0},
        {"gsl_Pn", {I(7), X(-0.3)}, gsl_sf_legendre_Pl(7, -0.3)},
        {"gsl_Pnm", {I(5), I(2), X(0.3)}, gsl_sf_legendre_Plm(5, 2, 0.3)},
        {"gsl_Pnm", {X(5.99), I(5), X(-0.7)}, gsl_sf_legendre_Plm(5, 5, -0.7)},
        // The parameter comes before the point.
        {"gsl_Lna", {I(4), I(2), I(9)}, gsl_sf_laguerre_n(4, 2.0, 9.0)},
        {"gsl_Lna", {I(4), X(9.0), X(2.0)}, gsl_sf_laguerre_n(4, 9.0, 2.0)},
        {"gsl_Lna", {I(30), X(0.5), X(0.0)}, gsl_sf_laguerre_n(30, 0.5, 0.0)},
        // GSL's recurrence is kept up to degree 2^16 where Tricomi's series
        // takes the degrees beyond (x up to about (144 N)^(1/3)).
        {"gsl_Lna", {I(65536), X(0.5), X(40.0)}, gsl_sf_laguerre_n(65536, 0.5, 40.0)},
        {"gsl_Lna", {I(65536), X(2.0), X(1.5)}, gsl_sf_laguerre_n(65536, 2.0, 1.5)},
        {"gsl_Lna", {I(65536), X(64.0), X(5.0)}, gsl_sf_laguerre_n(65536, 64.0, 5.0)},
    });
    EXPECT_NE(real("gsl_Lna", {I(4), I(2), I(9)}), real("gsl_Lna", {I(4), I(9), I(2)}));
}

// Outside GSL's domain the result is NaN; a value beyond the double range is
// the infinity of its sign (P_400^300(0.5) < 0; from tests/data/legendre.tsv).
TEST(GslIntegerOrder, DomainErrorsAreNanAndPrintNothing)
{
    output_capture out;
    out.begin();
    const std::vector<row> rows = {
        {"gsl_Pn", {I(-1), X(0.5)}, nan_},
        {"gsl_Pn", {I(3), X(1.5)}, nan_},
        {"gsl_Pnm", {X(5.99), X(-1.5), I(-1)}, nan_}, // (5, -1, -1.0)
        {"gsl_Pnm", {I(2), I(3), X(0.5)}, nan_},
        {"gsl_Pnm", {I(INT_MIN), I(INT_MAX), X(0.5)}, nan_},
        {"gsl_Pnm", {I(INT_MAX), I(INT_MIN), X(0.5)}, nan_},
        {"gsl_Pnm", {I(3), I(1), X(-1.0000001)}, nan_},
        {"gsl_Lna", {I(-1), X(0.5), X(1.0)}, nan_},
        {"gsl_Pnm", {I(400), I(300), X(0.5)}, -inf},
        {"gsl_Pnm", {I(INT_MAX), I(1 << 30), X(0.5)}, inf},
        {"gsl_Pnm", {I(INT_MAX), I(INT_MAX - 1), X(0.5)}, inf},
        // Beyond degree 2^30 GSL's recurrence cannot form its coefficients
        // in int: order 0 is P_n; other orders come from the large-degree
        // expansion and, near x = +-1, the Bessel form or the signed
        // infinity (checked against references in legendre_test.cpp).
        {"gsl_Pnm", {I((1 << 30) + 1), I(0), X(0.5)}, gsl_sf_legendre_Pl((1 << 30) + 1, 0.5)},
        // GSL's recurrence kept up to exactly 2^17 steps, near +-1 too, where
        // it loses digits with the square of the degree but is not wrong.
        {"gsl_Pnm", {I((1 << 17) + 5), I(5), X(0.3)}, gsl_sf_legendre_Plm((1 << 17) + 5, 5, 0.3)},
        {"gsl_Pnm",
         {I((1 << 17) + 1), I(1), X(1.0 - 0x1p-53)},
         gsl_sf_legendre_Plm((1 << 17) + 1, 1, 1.0 - 0x1p-53)},
        {"gsl_Pnm",
         {I(100000), I(30), X(-0.9999999999)},
         gsl_sf_legendre_Plm(100000, 30, -0.9999999999)},
        {"gsl_Pnm", {I(INT_MAX), I(0), X(1.0)}, 1.0},
        {"gsl_Pnm", {I(INT_MAX), I(0), X(-1.0)}, -1.0},
        {"gsl_Jn", {I(INT_MAX), X(1.0)}, 0.0}, // underflow
        {"gsl_Jn", {I(INT_MIN), X(1.0)}, nan_},
    };
    std::vector<double> got;
    got.reserve(rows.size());
    for (const row &c : rows)
        got.push_back(
            real_of(function(c.name)(static_cast<int>(c.args.size()), c.args.data(), nullptr)));
    EXPECT_EQ(out.end(), 0) << out.text();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(same_bits(got[i], rows[i].want))
            << rows[i].name << " row " << i << ": " << got[i];
    // GSL reports that overflow, with its x-blind +inf.
    gsl_sf_result r;
    EXPECT_EQ(gsl_sf_legendre_Plm_e(400, 300, 0.5, &r), GSL_EOVRFLW);
    EXPECT_TRUE(same_bits(r.val, inf));
}

TEST(GslIntegerOrder, NanInNanOut)
{
    expect_rows({
        {"gsl_Jn", {I(5), X(nan_)}, nan_},
        {"gsl_Jn", {I(0), X(nan_)}, nan_},
        {"gsl_Pn", {I(4), X(nan_)}, nan_},
        {"gsl_Pnm", {I(4), I(2), X(nan_)}, nan_},
        {"gsl_Pnm", {I(INT_MAX), I(INT_MAX), X(nan_)}, nan_},
        {"gsl_Lna", {I(4), X(nan_), X(1.0)}, nan_},
        {"gsl_Lna", {I(4), X(0.5), X(nan_)}, nan_},
        {"gsl_Lna", {I(INT_MAX), X(nan_), X(0.0)}, nan_},
    });
}

// P_m^m beyond GSL's loop comes from its closed form.  Where the value lies
// inside the double range GSL's product has already underflowed on the way
// (its first factors are below 1), so there the check is the ratio of
// neighbours, P_{m+1}^{m+1} / P_m^m = -(2m + 1) sqrt(1 - x^2); where GSL
// gives 0 or a signed infinity, the closed form gives the same bits.
TEST(GslIntegerOrder, SectoralLegendreClosedForm)
{
    const int limit = 1 << 16;
    for (int m : {limit + 1, limit + 2}) {
        // 1 - x^2 = t0 puts ln |P_m^m| = m ln 2 + ln Gamma(m + 1/2) / Gamma(1/2)
        // + (m/2) ln t0 at zero.
        const double dm = m;
        const double t0 = std::exp(-2.0 * (dm * M_LN2 + std::lgamma(dm + 0.5) - std::lgamma(0.5)) /
                                   dm);
        for (double t : {t0, t0 * 1.0005, t0 * 0.9995}) {
            const double x = std::sqrt(1.0 - t);
            for (double s : {x, -x}) {
                const double P = real("gsl_Pnm", {I(m), I(m), X(s)});
                const double P1 = real("gsl_Pnm", {I(m + 1), I(m + 1), X(s)});
                ASSERT_TRUE(std::isfinite(P) && P != 0.0) << m << " " << s;
                const double circle = (1.0 - s) * (1.0 + s); // 1 - s is exact
                EXPECT_NEAR(P1 / P / (-(2.0 * m + 1.0) * std::sqrt(circle)), 1.0, 1e-8)
                    << m << " " << s;
            }
        }
        for (double s : {0.5, 0.0, -0.999, 1.0, -1.0})
            EXPECT_TRUE(
                same_bits(real("gsl_Pnm", {I(m), I(m), X(s)}), gsl_sf_legendre_Plm(m, m, s)))
                << m << " " << s;
    }
    // At m = INT_MAX, where GSL's loop would never end: (-1)^m inf and (-1)^m 0.
    EXPECT_TRUE(same_bits(real("gsl_Pnm", {I(INT_MAX), I(INT_MAX), X(0.5)}), -inf));
    EXPECT_TRUE(same_bits(real("gsl_Pnm", {I(INT_MAX), I(INT_MAX), X(-1.0)}), -0.0));
    EXPECT_TRUE(same_bits(real("gsl_Pnm", {I(INT_MAX - 1), I(INT_MAX - 1), X(1.0)}), 0.0));
}

// L_n^a(0) = (n + a choose n) beyond GSL's loop, against GSL's product just
// past the switch, for parameters in and far outside GSL's domain.
TEST(GslIntegerOrder, LaguerreAtZeroClosedFormMatchesGsl)
{
    const int limit = 1 << 16;
    // At the switch itself the value is GSL's product, bit for bit (the
    // closed form differs from it by up to 2e-12 there).
    for (double a : {0.5, 2.0, 30.0, -0.5, -0.999, 1e5, -7.25})
        EXPECT_TRUE(
            same_bits(real("gsl_Lna", {I(limit), X(a), X(0.0)}), gsl_sf_laguerre_n(limit, a, 0.0)))
            << a;
    for (int n : {limit + 1, limit + 2}) {
        for (double a : {0.5, 2.0, 30.0, -0.5, -0.999, -1.5, -7.25, 1e5, -3.0, -4.0}) {
            const double want = gsl_sf_laguerre_n(n, a, 0.0);
            const double got = real("gsl_Lna", {I(n), X(a), X(0.0)});
            if (want == 0.0 || std::isinf(want))
                EXPECT_TRUE(same_bits(got, want)) << n << " " << a << ": " << got;
            else
                EXPECT_NEAR(got / want, 1.0, 1e-9) << n << " " << a << ": " << got << " " << want;
        }
    }
    // Far below -n GSL's product overflows on the way; there every factor is
    // negative: L_n^{-n-1}(0) = (-1)^n and L_n^{-n-2}(0) = (-1)^n (n + 1).
    for (int n : {limit + 1, limit + 2, INT_MAX}) {
        const double dn = n, parity = (n % 2 != 0) ? -1.0 : 1.0;
        EXPECT_TRUE(same_bits(real("gsl_Lna", {I(n), X(-dn - 1.0), X(0.0)}), parity)) << n;
        EXPECT_NEAR(real("gsl_Lna", {I(n), X(-dn - 2.0), X(0.0)}) / (parity * (dn + 1.0)), 1.0,
                    1e-13)
            << n;
    }
    // At INT_MAX, where GSL's loop would never end: the ratio of neighbours
    // is (n + a) / n, and infinite parameters give signed infinities.
    const double n = INT_MAX;
    for (double a : {0.5, 3.0, -0.5}) {
        const double top = real("gsl_Lna", {I(INT_MAX), X(a), X(-0.0)});
        const double below = real("gsl_Lna", {I(INT_MAX - 1), X(a), X(0.0)});
        EXPECT_NEAR(top / below, (n + a) / n, 1e-12) << a;
    }
    EXPECT_TRUE(same_bits(real("gsl_Lna", {I(INT_MAX), X(inf), X(0.0)}), inf));
    EXPECT_TRUE(same_bits(real("gsl_Lna", {I(INT_MAX), X(-inf), X(0.0)}), -inf));
    EXPECT_TRUE(same_bits(real("gsl_Lna", {I(INT_MAX), X(-5.0), X(0.0)}), 0.0));
}

// ---- the three integrals ----

TEST(GslIntegrals, ZeroIsAnsweredWithoutGsl)
{
    for (const value &z : {I(0), X(0.0), X(-0.0), X(-0.0, 4.0)}) {
        expect_rows({
            {"gsl_Si", {z}, 0.0},
            {"gsl_Ati", {z}, 0.0},
            {"gsl_Ci", {z}, -inf},
        });
    }
}

TEST(GslIntegrals, ValuesAndExactSymmetries)
{
    // Ci keeps GSL's value up to the last double below 2^31 (from 2^31 on it
    // has its own asymptotic form, tested against mpmath in
    // bessel_trig_test).
    const double below_ci_switch = std::nextafter(0x1p31, 0.0);
    for (double x : {1e-300, 4.9e-324, 0.3, 1.0, 2.0, 3.75, 17.0, 1e3, 1e8, below_ci_switch}) {
        expect_rows({
            {"gsl_Si", {X(x)}, gsl_sf_Si(x)},
            {"gsl_Si", {X(-x)}, -gsl_sf_Si(x)},
            {"gsl_Ci", {X(x)}, gsl_sf_Ci(x)},
            {"gsl_Ci", {X(-x)}, gsl_sf_Ci(x)},
            {"gsl_Ati", {X(x)}, gsl_sf_atanint(x)},
            {"gsl_Ati", {X(-x)}, gsl_sf_atanint(-x)},
        });
    }
    for (double x : {0x1p31, 1e300}) {
        expect_rows({
            {"gsl_Si", {X(x)}, gsl_sf_Si(x)},
            {"gsl_Si", {X(-x)}, -gsl_sf_Si(x)},
            {"gsl_Ati", {X(x)}, gsl_sf_atanint(x)},
        });
    }
    EXPECT_TRUE(same_bits(real("gsl_Si", {X(2.0, 3.0)}), real("gsl_Si", {X(2.0)})));
    EXPECT_TRUE(same_bits(real("gsl_Si", {I(2)}), real("gsl_Si", {X(2.0)})));
}

// A NaN is not zero: it goes to GSL and comes back NaN (Si negates it).
TEST(GslIntegrals, NanIsNotTakenForZero)
{
    for (double x : {nan_, -nan_}) {
        for (const char *name : {"gsl_Si", "gsl_Ci", "gsl_Ati"}) {
            const double r = real(name, {X(x)});
            EXPECT_TRUE(std::isnan(r)) << name;
        }
    }
}

// ---- the amplitude ----

double am(double u, double k) { return real("gsl_Am", {X(u), X(k)}); }

double quarter_period(double k) { return gsl_sf_ellint_Kcomp(k, GSL_PREC_DOUBLE); }

const double moduli[] = {1e-9, 0.1, 0.5, 0.8, 0.9, 0.99, 0.999999, 0.99999999999};

TEST(GslAmplitude, FixedPoints)
{
    for (double k : {0.0, -0.0, 1e-9, 0.3, -0.7, 0.99, 1.0, -1.0})
        EXPECT_TRUE(same_bits(am(0.0, k), 0.0)) << k;
    // k = 0: am(u) = u, also beyond the quarter period pi/2.
    for (double u : {0.25, -1.0, 1.5707963267948966, 2.0, -2.0, 10.0, 1e6, -1e300, inf})
        EXPECT_TRUE(same_bits(am(u, 0.0), u)) << u;
    EXPECT_TRUE(same_bits(real("gsl_Am", {I(2), I(0)}), 2.0));
    // |k| = 1: the Gudermannian asin(tanh u), never beyond pi/2.
    for (double u : {0.1, -0.5, 1.0, 3.0, 8.0, -20.0, 40.0, 1e10, inf, -inf}) {
        for (double k : {1.0, -1.0}) {
            const double r = am(u, k);
            EXPECT_NEAR(r, std::asin(std::tanh(u)), 4e-8) << u; // asin is ill-conditioned near 1
            EXPECT_LE(std::fabs(r), M_PI_2) << u;
            EXPECT_NEAR(r, std::atan(std::sinh(u)), 4e-16) << u;
        }
    }
    // am(K) = pi/2, am(2K) = pi, am(-3K) = -3 pi / 2.
    for (double k : moduli) {
        const double K = quarter_period(k);
        EXPECT_NEAR(am(K, k), M_PI_2, 1e-14 * K) << k;
        EXPECT_NEAR(am(2 * K, k), M_PI, 2e-14 * K) << k;
        EXPECT_NEAR(am(-3 * K, k), -1.5 * M_PI, 3e-14 * K) << k;
    }
}

TEST(GslAmplitude, SignOfModulusDoesNotMatter)
{
    for (double k : moduli)
        for (double u : {0.3, -1.7, 5.0, 123.456, -1e4})
            EXPECT_TRUE(same_bits(am(u, k), am(u, -k))) << u << " " << k;
}

// sin am = sn and cos am = cn, with sn and cn from GSL.
TEST(GslAmplitude, SineAndCosineAreSnAndCn)
{
    for (double k : moduli) {
        const double K = quarter_period(k);
        for (int i = 0; i <= 37; ++i) {
            const double t = -7.0 + 0.37 * i;
            const double u = t * K;
            double sn, cn, dn;
            ASSERT_EQ(gsl_sf_elljac_e(u, k * k, &sn, &cn, &dn), GSL_SUCCESS);
            const double a = am(u, k);
            EXPECT_NEAR(std::sin(a), sn, 1e-14) << u << " " << k;
            EXPECT_NEAR(std::cos(a), cn, 1e-14) << u << " " << k;
            // and the branch: within pi/2 of (u / 2K) pi
            EXPECT_LE(std::fabs(a - t * M_PI_2), M_PI_2 + 1e-12) << u << " " << k;
        }
    }
}

// Continuous across +-K, 2K and 3K, and increasing over many periods.
TEST(GslAmplitude, ContinuousAndIncreasing)
{
    for (double k : moduli) {
        const double K = quarter_period(k);
        for (double at : {-K, K, 2 * K, 3 * K, -2 * K, 101 * K}) {
            const double h = 1e-9 * K;
            // am' = dn lies in [sqrt(1 - k^2), 1]
            const double lo = am(at - h, k), hi = am(at + h, k);
            EXPECT_GT(hi, lo) << at << " " << k;
            EXPECT_LE(hi - lo, 2 * h + 1e-13 * std::fabs(lo)) << at << " " << k;
        }
        double previous = am(-20 * K, k);
        for (int i = -20 * 64 + 1; i <= 20 * 64; ++i) {
            const double t = i / 64.0;
            const double a = am(t * K, k);
            EXPECT_GT(a, previous) << t << " " << k;
            previous = a;
        }
    }
}

TEST(GslAmplitude, DomainErrorAndNanAreNanAndPrintNothing)
{
    output_capture out;
    out.begin();
    const double over = std::nextafter(1.0, 2.0);
    const double r[] = {real("gsl_Am", {I(1), I(2)}),
                        am(1.0, over),
                        am(0.0, -2.0),
                        am(1.0, inf),
                        am(nan_, 0.5),
                        am(1.0, nan_),
                        am(nan_, 0.0)};
    EXPECT_EQ(out.end(), 0) << out.text();
    for (double v : r)
        EXPECT_TRUE(std::isnan(v)) << v;
}

TEST(GslAmplitude, HugeArgumentsKeepTheSecularPart)
{
    const double k = 0.8, K = quarter_period(k);
    for (double u : {1e17, -1e20, 1e300})
        EXPECT_NEAR(am(u, k) / (u * M_PI_2 / K), 1.0, 1e-15) << u;
    EXPECT_TRUE(same_bits(am(inf, k), inf));
    EXPECT_TRUE(same_bits(am(-inf, k), -inf));
}

} // namespace
