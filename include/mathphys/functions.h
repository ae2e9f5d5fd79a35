/*
 * The twelve exported functions: one table that the library, the mathphys
 * command, the tests and the benchmarks all iterate.
 *
 * MATHPHYS_FUNCTIONS(X) expands X(name, arity, role0, role1, role2) once per
 * function, in a fixed order.  A role names an argument and the conversion it
 * takes ("degree n (IVAL)"); unused roles are empty strings.
 */
#ifndef MATHPHYS_FUNCTIONS_H
#define MATHPHYS_FUNCTIONS_H

#include "value.h"

#define MATHPHYS_FUNCTIONS(X)                                                           \
    X(Hn, 2, "degree n (IVAL)", "point x (RVAL)", "", "Hermite polynomial H_n(x)")      \
    X(Tn, 2, "degree n (IVAL)", "point x (RVAL)", "", "Chebyshev polynomial T_n(x)")    \
    X(C, 1, "point x (RVAL)", "", "", "Fresnel cosine integral C(x)")                   \
    X(S, 1, "point x (RVAL)", "", "", "Fresnel sine integral S(x)")                     \
    X(gsl_Jn, 2, "order n (IVAL)", "point x (RVAL)", "", "Bessel function J_n(x)")      \
    X(gsl_Pn, 2, "degree n (IVAL)", "point x (RVAL)", "", "Legendre polynomial P_n(x)") \
    X(gsl_Pnm, 3, "degree n (IVAL)", "order m (IVAL)", "point x (RVAL)",                \
      "associated Legendre function P_n^m(x)")                                          \
    X(gsl_Lna, 3, "degree n (IVAL)", "parameter a (RVAL)", "point x (RVAL)",            \
      "generalised Laguerre polynomial L_n^a(x)")                                       \
    X(gsl_Si, 1, "point x (RVAL)", "", "", "sine integral Si(x)")                       \
    X(gsl_Ci, 1, "point x (RVAL)", "", "", "cosine integral Ci(x)")                     \
    X(gsl_Ati, 1, "point x (RVAL)", "", "", "arctangent integral Ati(x)")               \
    X(gsl_Am, 2, "argument u (RVAL)", "modulus k (RVAL)", "", "Jacobi amplitude am(u | k^2)")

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
