/*
 * A minimal host for the mathphys plug-in, in plain C11.
 *
 *   host /path/to/libmathphys.so
 *
 * It loads the plug-in with dlopen, resolves three functions by name and calls
 * each the way every host does: an argument count, an array of value records
 * and an opaque pointer (unused by the library), one record back.  A result
 * of type CMPLX carries the value in v.cmplx_val.real; INVALID_VALUE means the
 * call was rejected (wrong argument count or an argument that is not a
 * number), as the last call shows.
 *
 * Build, from the project root:
 *   cc -std=c11 -I include examples/c/host.c -ldl -o host-example
 */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "mathphys/value.h"

_Static_assert(sizeof(void *) == sizeof(mathphys_function),
               "a function pointer must fit in the object pointer dlsym returns");

/* Records as the host builds them: an integer, and a complex number. */
static value integer(int i)
{
    value a;
    memset(&a, 0, sizeof a);
    a.type = INTGR;
    a.v.int_val = i;
    return a;
}

static value number(double re, double im)
{
    value a;
    memset(&a, 0, sizeof a);
    a.type = CMPLX;
    a.v.cmplx_val.real = re;
    a.v.cmplx_val.imag = im;
    return a;
}

static mathphys_function resolve(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    mathphys_function f = NULL;
    if (symbol == NULL) {
        (void)fprintf(stderr, "the plug-in does not export %s\n", name);
        return NULL;
    }
    /* ISO C has no cast from an object pointer to a function pointer; POSIX
     * guarantees that dlsym's result for a function is usable as one, so the
     * pointer's bits are copied. */
    memcpy(&f, &symbol, sizeof f);
    return f;
}

/* Calls `name` with `nargs` records and prints "text = result". */
static int show(void *library, const char *name, const char *text, int nargs, const value *arg)
{
    mathphys_function f = resolve(library, name);
    value r;
    if (f == NULL)
        return 1;
    r = f(nargs, arg, NULL);
    if (r.type == CMPLX)
        printf("%s = %.15g\n", text, r.v.cmplx_val.real);
    else if (r.type == INVALID_VALUE)
        printf("%s = invalid\n", text);
    else
        printf("%s = unexpected result type %d\n", text, (int)r.type);
    return 0;
}

int main(int argc, char **argv)
{
    void *library;
    int failed = 0;

    if (argc != 2) {
        (void)fprintf(stderr, "usage: %s /path/to/libmathphys.so\n", argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        (void)fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }

    {
        const value arg[] = {integer(3), integer(2)};
        failed |= show(library, "Hn", "Hn(3, 2)", 2, arg);
    }
    {
        /* Only the real part of a complex argument is used. */
        const value arg[] = {integer(3), number(0.5, 7.0)};
        failed |= show(library, "Tn", "Tn(3, {0.5, 7})", 2, arg);
    }
    {
        const value arg[] = {number(1.0, 0.0)};
        failed |= show(library, "C", "C(1.0)", 1, arg);
    }
    {
        /* One argument where Hn takes two: the call is rejected. */
        const value arg[] = {integer(3)};
        failed |= show(library, "Hn", "Hn(3)", 1, arg);
    }

    dlclose(library);
    return failed;
}
