/*
 * The host program's value record, its type codes, the signature of every
 * exported function and the two conversions of a record to a number.
 *
 * This header compiles as C (C99 or later) and as C++.  The record layout is
 * the host's own: a type code followed by an untagged union, with the
 * platform's natural alignment (24 bytes on x86-64, in either integer width).
 */
#ifndef MATHPHYS_VALUE_H
#define MATHPHYS_VALUE_H

#include <limits.h>

/*
 * The host's record layout this plug-in was built for, chosen when it is
 * built (cmake -DMATHPHYS_HOST_INTEGER_BITS=32|64
 * -DMATHPHYS_HOST_REJECTED_TYPE=N; the installed header has both fixed):
 *   MATHPHYS_HOST_INTEGER_BITS   the width of an INTGR's int_val: 32 (an
 *                                int) or 64 (a long long, in the same union,
 *                                at the same offset)
 *   MATHPHYS_HOST_REJECTED_TYPE  the type code of a rejected call's result
 *                                (INVALID_VALUE), 5 unless the host says
 *                                otherwise
 */
#ifndef MATHPHYS_HOST_INTEGER_BITS
#define MATHPHYS_HOST_INTEGER_BITS 32
#endif
#ifndef MATHPHYS_HOST_REJECTED_TYPE
#define MATHPHYS_HOST_REJECTED_TYPE 5
#endif
#if MATHPHYS_HOST_INTEGER_BITS != 32 && MATHPHYS_HOST_INTEGER_BITS != 64
#error "MATHPHYS_HOST_INTEGER_BITS must be 32 or 64"
#endif
#if MATHPHYS_HOST_REJECTED_TYPE >= 1 && MATHPHYS_HOST_REJECTED_TYPE <= 4
#error "MATHPHYS_HOST_REJECTED_TYPE must not be the code of a number, a string or a data block"
#endif

#ifdef __cplusplus
extern "C" {
#define MATHPHYS_INLINE inline
#else
#define MATHPHYS_INLINE static inline
#endif

/*
 * Type codes.  In C++ the underlying type is fixed to int, so every int a host
 * may store in `type` (0, -1, 7, 1000, ...) is a valid value of the
 * enumeration and loading it is never undefined behaviour.
 */
#ifdef __cplusplus
enum DATA_TYPES : int {
#else
enum DATA_TYPES {
#endif
    INTGR = 1,
    CMPLX = 2,
    STRING = 3,
    DATABLOCK = 4,
    INVALID_VALUE = MATHPHYS_HOST_REJECTED_TYPE,
    INVALID_NAME = 6
};
typedef enum DATA_TYPES DATA_TYPES;

typedef struct cmplx {
    double real;
    double imag;
} cmplx;

typedef struct value {
    DATA_TYPES type;
    union {
#if MATHPHYS_HOST_INTEGER_BITS == 64
        long long int_val;
#else
        int int_val;
#endif
        struct cmplx cmplx_val;
        char *string_val;
        char **data_array;
    } v;
} value;

/*
 * Every exported function: `nargs` records at `arg`, which is only read, and
 * the host's opaque pointer `p`, which is never read.  One record comes back.
 */
typedef value (*mathphys_function)(int nargs, const value *arg, void *p);

/*
 * The number a record stands for, as a double: exact for every int, and for
 * a 64-bit integer the nearest double (ties to even, in the default rounding
 * mode that every export computes in).
 */
MATHPHYS_INLINE double RVAL(value a)
{
    if (a.type == CMPLX)
        return a.v.cmplx_val.real;
    if (a.type == INTGR)
        return (double)a.v.int_val;
    return 0.0;
}

/*
 * The number a record stands for, as an int.  A real part is truncated toward
 * zero, which a C conversion does in every rounding mode.  Outside the range
 * of int the conversion would be undefined, so it saturates instead: a NaN
 * gives 0, anything at or beyond 2^31 gives INT_MAX, anything at or below
 * -2^31 - 1 gives INT_MIN (values in (-2^31 - 1, -2^31] truncate to INT_MIN).
 * A 64-bit integer saturates the same way: beyond INT_MAX it is INT_MAX,
 * below INT_MIN it is INT_MIN.
 */
MATHPHYS_INLINE int IVAL(value a)
{
    if (a.type == CMPLX) {
        double d = a.v.cmplx_val.real;
        if (d != d)
            return 0;
        if (d >= 2147483648.0) /* 2^31, exact */
            return INT_MAX;
        if (d <= -2147483649.0) /* -2^31 - 1, exact */
            return INT_MIN;
        return (int)d;
    }
    if (a.type == INTGR) {
#if MATHPHYS_HOST_INTEGER_BITS == 64
        const long long i = a.v.int_val;
        return i > INT_MAX ? INT_MAX : i < INT_MIN ? INT_MIN : (int)i;
#else
        return a.v.int_val;
#endif
    }
    return 0;
}

#undef MATHPHYS_INLINE

#ifdef __cplusplus
}
#endif

#endif
