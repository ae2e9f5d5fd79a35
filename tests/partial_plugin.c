/*
 * A library that defines one of the twelve names, Tn, and none of the
 * others: to the mathphys command a plug-in with functions missing.  Its Tn
 * rejects every call but one of a single real argument x, which it returns
 * as it is, or NaN where x is an odd integer: a table column NaN in as many
 * runs as its range holds odd integers.
 */
#include <math.h>

#include "mathphys/value.h"

value Tn(int nargs, const value *arg, void *p)
{
    (void)p;
    value r = {0};
    r.type = INVALID_VALUE;
    if (nargs == 1 && arg[0].type == CMPLX) {
        const double x = arg[0].v.cmplx_val.real;
        const int small = x > -1e9 && x < 1e9;
        const long n = small ? (long)x : 0;
        r.type = CMPLX;
        r.v.cmplx_val.real = small && (double)n == x && n % 2 != 0 ? NAN : x;
    }
    return r;
}
