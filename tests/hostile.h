// Hostile arguments: the extreme ints a degree or order can hold, the IEEE
// specials a point can be, and CMPLX degrees whose real part lies outside the
// range of int.  Shared by the hostile-argument test and the thread test.
#ifndef MATHPHYS_TESTS_HOSTILE_H
#define MATHPHYS_TESTS_HOSTILE_H

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "plugin.h"

namespace mptest {

// One row of the table of exports, with which arguments are integer roles
// (converted with IVAL) and which real ones (RVAL).
struct role_info {
    const char *name;
    int arity;
    bool integer[3];
};

inline bool is_integer_role(const char *role) { return std::strncmp(role, "integer ", 8) == 0; }

inline const std::vector<role_info> &roles()
{
    static const std::vector<role_info> table = {
#define MPTEST_ROLES(name, arity, r0, r1, r2, what) \
    {#name, arity, {is_integer_role(r0), is_integer_role(r1), is_integer_role(r2)}},
        MATHPHYS_FUNCTIONS(MPTEST_ROLES)
#undef MPTEST_ROLES
    };
    return table;
}

// Degrees and orders: INT_MIN, -1, 2^30 and INT_MAX as INTGR, and CMPLX
// records that IVAL must bring into range (NaN, both infinities, 1e300).
inline std::vector<value> hostile_degrees()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {I(INT_MIN), I(-1),   I(1 << 30), I(INT_MAX), X(std::nan("")),     X(-std::nan("")),
            X(inf),     X(-inf), X(1e300),   X(-1e300),  X(2147483648.0, 1.0)};
}

// Points: NaN, both infinities, both zeros, the smallest subnormal and the
// largest double, each with either sign where the sign matters.
inline std::vector<value> hostile_points()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    return {X(std::nan("")),
            X(-std::nan("")),
            X(inf),
            X(-inf),
            X(0.0),
            X(-0.0),
            X(tiny),
            X(-tiny),
            X(DBL_MAX),
            X(-DBL_MAX),
            X(0.0, std::nan(""))};
}

// Every hostile value once (the two lists share the IEEE specials), for use
// in any position whatever its role.
inline std::vector<value> hostile_values()
{
    auto same = [](const value &a, const value &b) {
        if (a.type != b.type)
            return false;
        if (a.type == INTGR)
            return a.v.int_val == b.v.int_val;
        return std::bit_cast<std::uint64_t>(a.v.cmplx_val.real) ==
                   std::bit_cast<std::uint64_t>(b.v.cmplx_val.real) &&
               std::bit_cast<std::uint64_t>(a.v.cmplx_val.imag) ==
                   std::bit_cast<std::uint64_t>(b.v.cmplx_val.imag);
    };
    std::vector<value> all = hostile_degrees();
    for (const value &v : hostile_points()) {
        bool seen = false;
        for (const value &w : all)
            seen = seen || same(v, w);
        if (!seen)
            all.push_back(v);
    }
    return all;
}

// Calls left out of the hostile cross product, the thread table and the
// fuzz target because GSL's own algorithm takes time linear in a degree near
// 2^31 there: they end, but each takes seconds.  These are known limits of
// GSL, measured in the release build on x86-64 (one call each):
//   gsl_Pnm(n, m, x), 0 <= m, 2^24 < n - m, n <= 2^30, |x| <= 1:
//       P_n^m by upward recurrence from P_m^m, n - m steps, in GSL or, where
//       GSL's double range fails (its overflow estimate answers for most
//       m > 2^16 there), in the plug-in's scaled recurrence: 0.11 s at
//       n = 2^24, 6 to 7 s at n = 2^30.  (Above n = 2^30 the plug-in answers
//       without a recurrence, and those calls stay in.)
//   gsl_Lna(n, a, x), n > 2^24, a and x finite, x != 0: GSL's recurrence
//       (0.11 s at n = 2^24, 3.0 to 7.6 s at n = 2^30, 13.5 s at INT_MAX),
//       or the plug-in's own recurrence where GSL's forms are unsound, which
//       also replaces GSL's fast large-degree form (n steps of 2.3 ns: 2.5 s
//       at n = 2^30, 5 s at INT_MAX; of about 8 ns in long double where
//       |a| or |x| is above 2^100 and a - x is within about
//       45 sqrt(n (n + |a|)) + 2n of zero: about 17 s at INT_MAX).  Where
//       the value is certainly beyond the double range (x < 0 with a large
//       top term, x beyond 1.1 (4n + 2a + 3), a product of coefficients
//       that leads), and for 0 < x < 1 (the Bessel form), the answer is
//       immediate, but the list keeps them.  Inside the oscillation,
//       -1 < a <= 64, 0 < x <= 4n + 2a + 2, every degree answers in
//       microseconds (Tricomi's series, the Bessel and Airy signs) and the
//       list leaves those calls in.
inline bool known_slow(const char *name, const std::vector<value> &args)
{
    constexpr long long huge = 1LL << 24;
    if (std::strcmp(name, "gsl_Pnm") == 0) {
        const int n = IVAL(args[0]);
        const int m = IVAL(args[1]);
        const double x = RVAL(args[2]);
        return m >= 0 && static_cast<long long>(n) - m > huge && n <= (1 << 30) &&
               std::fabs(x) <= 1.0;
    }
    if (std::strcmp(name, "gsl_Lna") == 0) {
        const int n = IVAL(args[0]);
        const double a = RVAL(args[1]);
        const double x = RVAL(args[2]);
        const bool oscillation = a > -1.0 && a <= 64.0 && x > 0.0 && x <= 4.0 * n + 2.0 * a + 2.0;
        return n > huge && x != 0.0 && std::isfinite(a) && std::isfinite(x) && !oscillation;
    }
    return false;
}

} // namespace mptest

#endif
