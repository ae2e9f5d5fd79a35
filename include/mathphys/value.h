/*
 * The host program's value record, its type codes, the signature of every
 * exported function and the two conversions of a record to a number.
 *
 * This header compiles as C (C99 or later) and as C++.  The record layout is
 * the host's own: a type code followed by an untagged union, with the
 * platform's natural alignment (24 bytes on x86-64).
 */
#ifndef MATHPHYS_VALUE_H
#define MATHPHYS_VALUE_H

#include <limits.h>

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
    INVALID_VALUE = 5,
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
        int int_val;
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

/* The number a record stands for, as a double: exact for every int. */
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
    if (a.type == INTGR)
        return a.v.int_val;
    return 0;
}

#undef MATHPHYS_INLINE

#ifdef __cplusplus
}
#endif

#endif
