#!/usr/bin/python3
"""Reference table of the Fresnel integrals C(x) and S(x).

    C(x) = int_0^x cos(pi t^2 / 2) dt,   S(x) = int_0^x sin(pi t^2 / 2) dt

Writes tests/data/fresnel.tsv (or the path given as the first argument): for
a few thousand doubles x > 0 over every regime of the library's algorithm and
their boundaries, the correctly rounded double of C(x) and of S(x), each with
the remainder (exact - rounded) in units in the last place of the exact value,
so that a test can measure errors below one ulp.

The integrals come from mpmath (python3-mpmath) at two working precisions,
160 and 320 bits; a point is written only when both round to the same double
and the remainder agrees, so every rounding in the table is correct.  The
arguments are drawn from a fixed seed: running the script again writes the
same file.

Usage: /usr/bin/python3 tools/fresnel_reference.py [out.tsv]
"""

import math
import os
import random
import sys
from fractions import Fraction

import mpmath

SEED = 20240603


def neighbours(x, n):
    """x and the n doubles on either side of it."""
    out = [x]
    lo = hi = x
    for _ in range(n):
        lo = math.nextafter(lo, -math.inf)
        hi = math.nextafter(hi, math.inf)
        out += [lo, hi]
    return out


def arguments():
    rng = random.Random(SEED)
    xs = set()
    # Tiny: the subnormals, the bottom of the normal range, and a log-uniform
    # spread up to 1e-2, where S underflows or is a single term.
    xs.update([5e-324, 1e-323, 2.0**-1073, 2.0**-1022, 2.2250738585072014e-308,
               1e-300, 1e-200, 1e-150, 1e-100, 1e-30, 1e-20, 1e-10, 1e-5])
    xs.update(10.0 ** rng.uniform(-300, -2) for _ in range(200))
    # Power series, (0, 2.5].
    xs.update(rng.uniform(0.01, 2.5) for _ in range(900))
    xs.update([0.5, 1.0, 1.5, 2.0, 2.25])
    # Backward recurrence, (2.5, 5).
    xs.update(rng.uniform(2.5, 5.0) for _ in range(900))
    xs.update([3.0, 3.5, 4.0, 4.5])
    # Asymptotic series up to 20.
    xs.update(rng.uniform(5.0, 20.0) for _ in range(1200))
    xs.update(float(n) for n in range(5, 21))
    # The regime boundaries and the end of the measured interval.
    for b in (2.5, 5.0, 20.0):
        xs.update(neighbours(b, 16))
    # The two bands where the long double algorithm is known to go beyond one
    # ulp: C at the top of the power series (cancellation among terms up to
    # about 10^3 times the sum) and S at the start of the asymptotic series
    # (all 29 terms run, past the smallest one).  A denser spread, and the
    # worst points found by a sweep of 150000 arguments.
    xs.update(rng.uniform(2.45, 2.5) for _ in range(400))
    xs.update(rng.uniform(5.0, 5.001) for _ in range(400))
    xs.update(float.fromhex(h) for h in (
        "0x1.3ebbbf764a6f6p+1", "0x1.3fc358a6ce20bp+1", "0x1.3fc65e21545cep+1",
        "0x1.4000429ac5b2bp+2", "0x1.40011dab46b8dp+2", "0x1.4001d3fa9cf1dp+2"))
    # Beyond 20: log-uniform up to 1e6, plus round numbers.
    xs.update(10.0 ** rng.uniform(math.log10(20.0), 6.0) for _ in range(1000))
    xs.update([50.0, 100.0, 1000.0, 1000.5, 1e4, 1e5, 1e6])
    return sorted(x for x in xs if 0.0 < x <= 1e6)


def exact(v):
    """A finite mpf as a Fraction, exactly (man_exp gives |v|)."""
    man, exp = v.man_exp
    return int(mpmath.sign(v)) * Fraction(man) * Fraction(2) ** exp


def ulp(v):
    """Spacing of the doubles in the binade of the non-zero Fraction v."""
    a = abs(v)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1  # now 2^e <= |v| < 2^(e+1)
    return Fraction(2) ** max(e - 52, -1074)


def rounded(v):
    """The double nearest to the Fraction v, and (v - it) in ulps of v."""
    d = float(v)  # int / int division: correctly rounded, subnormals included
    if v == 0:
        return d, 0.0
    return d, float((v - Fraction(d)) / ulp(v))


def reference(fn, x):
    results = []
    for prec in (160, 320):
        with mpmath.workprec(prec):
            results.append(rounded(exact(fn(mpmath.mpf(x)))))
    (d1, r1), (d2, r2) = results
    if d1 != d2 or abs(r1 - r2) > 1e-6 or abs(abs(r2) - 0.5) < 1e-6:
        raise SystemExit(f"cannot round {fn.__name__}({x!r}) with confidence")
    return d2, r2


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "fresnel.tsv")
    xs = arguments()
    with open(out, "w") as f:
        f.write("# Fresnel integrals C(x) = int_0^x cos(pi t^2/2) dt, S(x) = int_0^x sin(pi t^2/2) dt.\n")
        f.write("# Written by tools/fresnel_reference.py (mpmath %s, 160 and 320 bits).\n" % mpmath.__version__)
        f.write("# Columns: x; C(x) correctly rounded; (C(x) - that) in ulps of C(x);\n")
        f.write("#          S(x) correctly rounded; (S(x) - that) in ulps of S(x); x in decimal.\n")
        f.write("# Doubles are C99 hex floats.  %d rows.\n" % len(xs))
        for x in xs:
            c, cr = reference(mpmath.fresnelc, x)
            s, sr = reference(mpmath.fresnels, x)
            f.write(f"{x.hex()}\t{c.hex()}\t{cr:+.6f}\t{s.hex()}\t{sr:+.6f}\t{x!r}\n")


if __name__ == "__main__":
    main()
