// The shape every exported function shares: the exact arity check, the type
// checks in argument order, and the two result forms.
#ifndef MATHPHYS_SRC_PLUGIN_H
#define MATHPHYS_SRC_PLUGIN_H

#include <cerrno>
#include <cfloat>
#include <cstdint>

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

// IVAL and RVAL of a record that arguments_ok accepted, read in place.
//
// IVAL and RVAL take their record by value.  Inlined, the record is copied
// to the stack and read back from there: its union, read both as an int and
// as a double at one offset, keeps the compiler from splitting the copy into
// registers.  These test the type a role usually has (INTGR for a degree or
// order, CMPLX for a point) and hand IVAL or RVAL a fresh record of that one
// field, which folds to a single load; a record of the other type goes to
// IVAL or RVAL as it is.  The results are IVAL's and RVAL's in every case.
// Call them after the boundary: RVAL of a 64-bit integer rounds in the
// current rounding mode.
inline int int_arg(const value &r)
{
    if (r.type == INTGR) [[likely]] {
        value integer;
        integer.type = INTGR;
        integer.v.int_val = r.v.int_val;
        return IVAL(integer);
    }
    return IVAL(r);
}

inline double real_arg(const value &r)
{
    if (r.type == CMPLX) [[likely]] {
        value point;
        point.type = CMPLX;
        point.v.cmplx_val.real = r.v.cmplx_val.real;
        point.v.cmplx_val.imag = 0.0;
        return RVAL(point);
    }
    return RVAL(r);
}

// The floating-point environment and errno at the boundary.
//
// Every export computes in the default environment: x87 round to nearest,
// 64-bit precision, all six exceptions masked; MXCSR (where the GSL code
// computes in doubles) round to nearest, all exceptions masked, no
// flush-to-zero, no denormals-are-zero.  The native functions' rounding
// steps and constants are exact only there, GSL's loops rely on overflow
// giving an infinity, and an unmasked exception would trap in the host.
//
// Method: every export declares an object of this type right after its
// argument check, which reads only type codes: a rejected call needs no
// environment and costs nothing more.
//   - Constructor: save errno; read the x87 control word (fnstcw) and MXCSR
//     (stmxcsr).  When the x87 word is 0x037F and MXCSR, its six flag bits
//     set aside, is 0x1F80, the host already runs in the default
//     environment: nothing more happens, and flags the computation raises
//     stay raised, as after any libm call.  Otherwise the whole environment
//     is saved (fnstenv: x87 control, status and tag words; stmxcsr), the
//     x87 flags cleared (fnclex, which also drops a pending exception
//     without raising it) and both default control words loaded.
//   - Destructor: in the switched case, the saved environment is loaded
//     back exactly (fldenv, ldmxcsr): the host's control words, the flags it
//     had raised before the call and nothing raised by the call, and the tag
//     word of an empty x87 stack as the calling convention hands it over.
//     Then errno is written back, and only if the call changed it (libm
//     reports ERANGE and EDOM through it even for correct results).
//
// glibc's fesetenv merges only the fields named in <fenv.h> (the five
// standard exception masks and flags, rounding, precision) into the live
// environment: the denormal-operand mask and the tag word would stay as the
// call left them, so the exact save and restore are written here with the
// instructions themselves.
//
// The export's result record is built before the object is destroyed (the
// return value is initialised before the locals' destructors run, and its
// store to the caller's memory cannot pass the asm's memory clobber), so the
// long double result is narrowed to double in the default environment too.
class boundary {
public:
    boundary() noexcept : errno_(errno)
    {
        std::uint16_t x87_control;
        std::uint32_t sse_control;
        // The memory clobber makes the export read its records afresh after
        // this point, as it must after the switch below: without it the
        // compiler keeps the type codes of the argument check in
        // callee-saved registers for the common case, at a push and a pop
        // each.
        asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(x87_control), "=m"(sse_control) : : "memory");
        switched_ = x87_control != default_x87_control ||
                    (sse_control & ~sse_flags) != default_sse_control;
        // host_ is written and read only when switched: left uninitialised
        // otherwise, so the common case stores nothing more.
        // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.UninitializedObject)
        if (switched_) {
            const std::uint16_t x87 = default_x87_control;
            const std::uint32_t sse = default_sse_control;
            asm volatile("fnstenv %0\n\tstmxcsr %1\n\tfnclex\n\tfldcw %2\n\tldmxcsr %3"
                         : "=m"(host_.x87), "=m"(host_.mxcsr)
                         : "m"(x87), "m"(sse)
                         : "memory");
        }
    }

    ~boundary()
    {
        if (switched_)
            asm volatile("fldenv %0\n\tldmxcsr %1" : : "m"(host_.x87), "m"(host_.mxcsr) : "memory");
        if (errno != errno_)
            errno = errno_;
    }

    boundary(const boundary &) = delete;
    boundary &operator=(const boundary &) = delete;
    boundary(boundary &&) = delete;
    boundary &operator=(boundary &&) = delete;

    // x87 control word after finit: the six exceptions masked (bits 0-5),
    // bit 6 (reserved) set, precision control 11 = 64-bit significand
    // (bits 8-9), rounding control 00 = to nearest (bits 10-11).
    static constexpr std::uint16_t default_x87_control = 0x037F;
    // MXCSR at process start: the six exception masks (bits 7-12) set,
    // rounding 00 = to nearest (bits 13-14), FZ (bit 15) and DAZ (bit 6)
    // clear; the flags (bits 0-5) are state, not mode.
    static constexpr std::uint32_t default_sse_control = 0x1F80;
    static constexpr std::uint32_t sse_flags = 0x3F;

private:
    // The layout fnstenv stores in 64-bit mode (28 bytes: control, status
    // and tag words, each in a 32-bit slot, then the last instruction and
    // operand pointers), then MXCSR.
    struct environment {
        std::uint8_t x87[28];
        std::uint32_t mxcsr;
    };

    int errno_;
    bool switched_;
    environment host_;
};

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
