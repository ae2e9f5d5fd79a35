// The shape every exported function shares: the exact arity check, the type
// checks in argument order, and the two result forms.
#ifndef MATHPHYS_SRC_PLUGIN_H
#define MATHPHYS_SRC_PLUGIN_H

#include <cfloat>

#include "mathphys/functions.h"

// The native functions are written for the x87 extended format: a 64-bit
// significand, so that their constants and rounding steps mean what they say.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit format");

#define MATHPHYS_EXPORT extern "C" __attribute__((visibility("default")))

namespace mathphys {

// Arity of each function, taken from the one table of exports.
struct arity {
#define MATHPHYS_ARITY(name, n, r0, r1, r2, what) static constexpr int name = n;
    MATHPHYS_FUNCTIONS(MATHPHYS_ARITY)
#undef MATHPHYS_ARITY
};

// True when the call may go on: `nargs` is exactly N and every record is
// INTGR or CMPLX.  `arg` is not read unless the count is right, and the
// records are read in order, stopping at the first that fails.
template <int N>
inline bool arguments_ok(int nargs, const value *arg)
{
    if (nargs != N)
        return false;
    for (int i = 0; i < N; ++i)
        if (arg[i].type != INTGR && arg[i].type != CMPLX)
            return false;
    return true;
}

// A rejected call: only `type` is written.
inline value rejected()
{
    value r;
    r.type = INVALID_VALUE;
    return r;
}

// A successful call: the value narrowed to double, imaginary part zero.
inline value result(double real)
{
    value r;
    r.type = CMPLX;
    r.v.cmplx_val.real = real;
    r.v.cmplx_val.imag = 0.0;
    return r;
}

} // namespace mathphys

#endif
