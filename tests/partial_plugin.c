/*
 * A library that defines one of the twelve names, Tn, and none of the
 * others: to the mathphys command a plug-in with functions missing.  Its Tn
 * rejects every call.
 */
#include "mathphys/value.h"

value Tn(int nargs, const value *arg, void *p)
{
    (void)nargs;
    (void)arg;
    (void)p;
    value r = {0};
    r.type = INVALID_VALUE;
    return r;
}
