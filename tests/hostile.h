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

} // namespace mptest

#endif
