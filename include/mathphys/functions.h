/*
 * The twelve exported functions: one table that the library, the mathphys
 * command, the tests and the benchmarks all iterate.
 *
 * MATHPHYS_FUNCTIONS(X) expands X(name, arity, role0, role1, role2) once per
 * function, in a fixed order.  A role says in plain words what an argument is,
 * its symbol last: "integer degree n" (converted to int as IVAL does) or
 * "real point x" (converted to double as RVAL does).  Unused roles are empty
 * strings.
 */
#ifndef MATHPHYS_FUNCTIONS_H
#define MATHPHYS_FUNCTIONS_H

#include "value.h"

#define MATHPHYS_FUNCTIONS(X)                                                          \
    X(Hn, 2, "integer degree n", "real point x", "", "Hermite polynomial H_n(x)")      \
    X(Tn, 2, "integer degree n", "real point x", "", "Chebyshev polynomial T_n(x)")    \
    X(C, 1, "real point x", "", "", "Fresnel cosine integral C(x)")                    \
    X(S, 1, "real point x", "", "", "Fresnel sine integral S(x)")                      \
    X(gsl_Jn, 2, "integer order n", "real point x", "", "Bessel function J_n(x)")      \
    X(gsl_Pn, 2, "integer degree n", "real point x", "", "Legendre polynomial P_n(x)") \
    X(gsl_Pnm, 3, "integer degree n", "integer order m", "real point x",               \
      "associated Legendre function P_n^m(x)")                                         \
    X(gsl_Lna, 3, "integer degree n", "real parameter a", "real point x",              \
      "generalised Laguerre polynomial L_n^a(x)")                                      \
    X(gsl_Si, 1, "real point x", "", "", "sine integral Si(x)")                        \
    X(gsl_Ci, 1, "real point x", "", "", "cosine integral Ci(x)")                      \
    X(gsl_Ati, 1, "real point x", "", "", "arctangent integral Ati(x)")                \
    X(gsl_Am, 2, "real argument u", "real modulus k", "", "Jacobi amplitude am(u | k^2)")

#ifdef __cplusplus
extern "C" {
#endif

#define MATHPHYS_DECLARE(name, arity, r0, r1, r2, what) \
    value name(int nargs, const value *arg, void *p);
MATHPHYS_FUNCTIONS(MATHPHYS_DECLARE)
#undef MATHPHYS_DECLARE

#ifdef __cplusplus
}
#endif

#endif
