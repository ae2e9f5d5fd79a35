// Pinning points for the Fresnel step table: for each plausible slip in the
// order or grouping of one long double step (an operand regrouped, a
// constant one unit off, a stop test without its factor x), the first few
// arguments of a seeded search at which the slipped steps give another
// double than the steps as written.
//
// Most such slips move only one result in a thousand, some one in a
// million, by one ulp: a spread of arguments lets them pass, and so the step
// table carries these points as well.  The search runs the steps itself, in
// long double (64-bit significand, rounded to nearest, one rounding per
// operation), which is what the x87 unit does; tools/fresnel_steps.py then
// replays every pin in mpmath and keeps those on which both agree.
//
// Build and run (by hand; the output is committed as tools/fresnel_pins.tsv):
//     g++ -std=c++20 -O2 -ffp-contract=off -o /tmp/fresnel_pins tools/fresnel_pins.cpp
//     /tmp/fresnel_pins > tools/fresnel_pins.tsv
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

static_assert(LDBL_MANT_DIG == 64, "the steps are those of the x87 extended format");

namespace {

enum slip {
    none,
    phase,        // xp = (pi/2 x) x
    series_term,  // t = -t (xp^2 / d)
    series_third, // S: s = t (1/3)
    series_stop,  // S: stop test |t| < eps
    rec_w,        // w = (2k+3) (w1 / xp) - w0
    rec_sum,      // su + (2k+1) (w w)
    rec_scale,    // (s x) / sqrt(su)
    asy_px,       // px = pi (x x)
    asy_wkf,      // wkf = (wkf c) / px^2
    asy_wkg,      // wkg = (wkg c) / px^2
    asy_f,        // f (x sn), f (x cn)
    asy_g,        // x (g cn), x (g sn)
    asy_order,    // the two sums grouped the other way
    asy_pi,       // pi one unit low
    asy_stop,     // S: stop test |wkf| < eps
    slips
};

const char *const names[slips] = {
    "",
    "phase (pi/2 x) x",
    "series term -t (xp^2 / d)",
    "S series first term t (1/3)",
    "S series stop test without x",
    "recurrence (2k+3) (w/xp)",
    "recurrence (2k+1) (w w)",
    "recurrence (s x) / sqrt",
    "asymptotic pi (x x)",
    "asymptotic (wkf c) / px2",
    "asymptotic (wkg c) / px2",
    "combine f (x sn)",
    "combine x (g cn)",
    "combine sum order",
    "asymptotic pi one unit low",
    "S asymptotic stop test without x",
};

constexpr long double pi_2 = 0xc.90fdaa22168c235p-3L;
constexpr long double pi = 0xc.90fdaa22168c235p-2L;
constexpr long double pi_low = 0xc.90fdaa22168c234p-2L;
constexpr long double eps = 0x1p-63L;
constexpr long double half = 0.5L;

// The integral for x > 0, C when `cosine`, by the steps as written or with
// one slip.
double fresnel(double xd, bool cosine, slip v)
{
    const long double x = xd;
    const long double xp = v == phase ? (pi_2 * x) * x : pi_2 * (x * x);
    long double s;
    if (x >= 5.0L) {
        const long double p = v == asy_pi ? pi_low : pi;
        const long double px = v == asy_px ? p * (x * x) : (p * x) * x;
        const long double px2 = px * px;
        long double f = 1.0L / px, wkf = 1.0L / px, g = 1.0L / px2, wkg = 1.0L / px2;
        for (int k = 1; k <= 29; ++k) {
            const long double cf = -(4 * k - 1) * (4 * k - 3);
            wkf = v == asy_wkf ? (wkf * cf) / px2 : wkf * (cf / px2);
            f = f + wkf;
            const long double cg = (4 * k - 1) * (-(4 * k + 1));
            wkg = v == asy_wkg ? (wkg * cg) / px2 : wkg * (cg / px2);
            g = g + wkg;
            const bool done = (cosine || v == asy_stop) ? std::fabs(wkf) < eps
                                                        : std::fabs(x * wkf) < eps;
            if (done)
                break;
        }
        long double sn, cn;
        sincosl(xp, &sn, &cn);
        const long double fs = v == asy_f ? f * (x * sn) : (f * x) * sn;
        const long double fc = v == asy_f ? f * (x * cn) : (f * x) * cn;
        const long double gc = v == asy_g ? x * (g * cn) : (x * g) * cn;
        const long double gs = v == asy_g ? x * (g * sn) : (x * g) * sn;
        if (cosine)
            s = v == asy_order ? fs + (half - gc) : (fs + half) - gc;
        else
            s = v == asy_order ? half - (fc + gs) : (half - fc) - gs;
    } else if (x > 2.5L) {
        const int m = static_cast<int>((1.75L * xp) + 42.0L);
        long double wk1 = 99.0L, wk0 = 0.0L, su = 0.0L;
        s = 0.0L;
        for (int k = m; k >= 0; --k) {
            const long double c = 2 * k + 3;
            const long double wk = v == rec_w ? (c * (wk1 / xp)) - wk0 : ((c * wk1) / xp) - wk0;
            if ((k % 2 == 0) == cosine)
                s = s + wk;
            const long double d = 2 * k + 1;
            su = v == rec_sum ? su + (d * (wk * wk)) : su + ((d * wk) * wk);
            wk0 = wk1;
            wk1 = wk;
        }
        s = v == rec_scale ? (s * x) / sqrtl(su) : s * (x / sqrtl(su));
    } else {
        const long double xp2 = xp * xp;
        long double t;
        if (cosine) {
            t = x;
            s = x;
        } else {
            t = x * xp;
            s = v == series_third ? t * (1.0L / 3.0L) : t / 3.0L;
        }
        for (int k = 1; k <= 39; ++k) {
            const long double d = cosine ? ((2 * k - 1) * 2) * k : ((2 * k + 1) * 2) * k;
            t = v == series_term ? -t * (xp2 / d) : (-t * xp2) / d;
            s = s + (t / static_cast<long double>(cosine ? 4 * k + 1 : 4 * k + 3));
            const bool done = (cosine || v == series_stop) ? std::fabs(t) < eps
                                                           : std::fabs(x * t) < eps;
            if (done)
                break;
        }
    }
    return static_cast<double>(s);
}

// Where each slip acts, and whether it can change C.
struct scope {
    double lo, hi;
    bool c;
};

scope where(slip v)
{
    switch (v) {
    case series_term:
        return {0.01, 2.5, true};
    case series_third:
    case series_stop:
        return {0.01, 2.5, false};
    case rec_w:
    case rec_sum:
    case rec_scale:
        return {2.5, 5.0, true};
    case asy_stop:
        return {5.0, 12.0, false};
    case asy_wkf:
    case asy_wkg:
    case asy_g:
        // The terms of g and the later terms of f are smallest against the
        // result; they matter most at the start of the regime.
        return {5.0, 5.5, true};
    case phase:
        return {0.01, 40.0, true};
    default:
        return {5.0, 12.0, true};
    }
}

} // namespace

int main()
{
    constexpr int pins = 3;                // per slip and function
    constexpr long long trials = 40000000; // per slip and function, at most
    // A fixed seed: the pins must be the same on every run.
    std::mt19937_64 rng(20261221); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::printf("# Pinning points of the Fresnel step table, written by tools/fresnel_pins.cpp.\n");
    std::printf("# Columns: x; function; the slip it pins; the double of the steps as written; "
                "that of the slipped steps (C99 hex floats).\n");
    for (int i = 1; i < slips; ++i) {
        const slip v = static_cast<slip>(i);
        const scope s = where(v);
        for (const bool cosine : {true, false}) {
            if (cosine && !s.c)
                continue;
            std::uniform_real_distribution<double> pick(s.lo, s.hi);
            int found = 0;
            for (long long n = 0; n < trials && found < pins; ++n) {
                const double x = pick(rng);
                if (!(x > s.lo))
                    continue;
                const double right = fresnel(x, cosine, none);
                const double slipped = fresnel(x, cosine, v);
                if (right != slipped) {
                    std::printf("%a\t%s\t%s\t%a\t%a\n", x, cosine ? "C" : "S", names[v], right,
                                slipped);
                    ++found;
                }
            }
            if (found < pins)
                (void)std::fprintf(stderr, "%s (%s): %d pins\n", names[v], cosine ? "C" : "S",
                                   found);
        }
    }
    return 0;
}
