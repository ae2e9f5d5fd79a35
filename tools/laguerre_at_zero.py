#!/usr/bin/python3
"""Error of gsl_Lna at and next to x = 0 beyond degree 2^16 (rows 4 and 6 of
its dispatcher), against mpmath at 60 digits.

    /usr/bin/python3 tools/laguerre_at_zero.py LIB.so [LIB.so ...] [--calls N] [--seed S]

Each library is loaded with dlopen, as a host does, and called with the same
arguments.  Degrees are log-uniform over (2^16, INT_MAX].  At x = 0 the
reference is (n + a choose n) and the parameters come from every form of
laguerre/near_zero.cpp: 0 < a <= 10 and 10 < a <= 400 (ln Gamma of the
parameter), -1 < a < 0, -400 <= a < -1 and within 10^-12 to 10^-3 of a
negative integer, the reflection -n - 1 < a < -n/2 (within 400 of -n - 1, and
next to integers), and a <= -n - 1.  Next to 0 the reference is
(n + a choose n) 1F1(-n; a + 1; x) at 0 < n x <= (a + 1) / 4, a on (-1, 300].
The error is relative to the value; beyond the double range the infinity of
the right sign counts as exact.  The worst error of each family is printed.
"""
import argparse
import math
import random

import mpmath

from accuracy import DBL_MAX, DBL_MIN, Plugin


def error(got, ref):
    if abs(ref) > DBL_MAX:
        return 0.0 if math.isinf(got) and (got > 0) == (ref > 0) else math.inf
    if abs(ref) < DBL_MIN:
        return 0.0 if abs(got) <= 2.3e-308 else math.inf
    return float(abs((got - ref) / ref))


def parameter(family, n, rng):
    def log_uniform(lo, hi):
        return math.exp(rng.uniform(math.log(lo), math.log(hi)))

    def near_integer():
        return rng.choice([-1, 1]) * log_uniform(1e-12, 1e-3)

    return {
        "0 < a <= 10": lambda: log_uniform(1e-3, 10.0),
        "10 < a <= 400": lambda: log_uniform(10.0, 400.0),
        "-1 < a < 0": lambda: -rng.uniform(0.0, 1.0),
        "-400 <= a < -1": lambda: -log_uniform(1.0, 400.0),
        "a near -k": lambda: -rng.randint(1, 300) + near_integer(),
        "reflection": lambda: -n - 1 + log_uniform(0.01, 400.0),
        "reflection near -k": lambda: -n + rng.randint(0, 300) + near_integer(),
        "a <= -n - 1": lambda: -n - 1 - log_uniform(0.01, 400.0),
    }[family]()


FAMILIES = ["0 < a <= 10", "10 < a <= 400", "-1 < a < 0", "-400 <= a < -1", "a near -k",
            "reflection", "reflection near -k", "a <= -n - 1"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("libraries", nargs="+")
    parser.add_argument("--calls", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=7)
    opts = parser.parse_args()
    calls = [lambda n, a, x, p=Plugin(path): p.call("gsl_Lna", [n, a, x])
             for path in opts.libraries]
    rng = random.Random(opts.seed)
    mpmath.mp.dps = 60
    worst = {}
    for _ in range(opts.calls):
        n = int(math.exp(rng.uniform(math.log(65537), math.log(2**31 - 1))))
        family = rng.choice(FAMILIES + ["next to 0"])
        if family == "next to 0":
            a = rng.choice([-rng.uniform(0.0, 1.0), math.exp(rng.uniform(math.log(1e-3),
                                                                          math.log(300.0)))])
            x = (a + 1) / (4 * n) * math.exp(rng.uniform(math.log(1e-12), 0.0))
            if not 0.0 < n * x <= 0.25 * (a + 1):
                continue
            A = mpmath.mpf(a)
            ref = mpmath.binomial(mpmath.mpf(n) + A, n) * mpmath.hyp1f1(-n, A + 1, x)
        else:
            a = parameter(family, n, rng)
            x = 0.0
            if a == math.floor(a):
                continue
            ref = mpmath.binomial(mpmath.mpf(n) + mpmath.mpf(a), n)
        for i, call in enumerate(calls):
            e = error(call(n, a, x), ref)
            if e > worst.get((i, family), (-1.0,))[0]:
                worst[(i, family)] = (e, n, a, x)
    for i, path in enumerate(opts.libraries):
        print(path)
        for family in FAMILIES + ["next to 0"]:
            e, n, a, x = worst.get((i, family), (0.0, 0, 0.0, 0.0))
            print(f"  {family:20s} {e:9.2e}   n = {n}, a = {a!r}, x = {x!r}")


if __name__ == "__main__":
    main()
