#!/usr/bin/python3
"""Reference table of the cosine and sine integrals at large arguments.

    Ci(x) = -int_x^inf cos(t)/t dt,   Si(x) = int_0^x sin(t)/t dt

Writes tests/data/trig_integrals.tsv (or the path given as the first
argument): for doubles x from just below 2^31 to DBL_MAX, the correctly
rounded doubles of Ci(x) and Si(x), as hexadecimal floats.  The test measures
Ci in units of the last place of the local magnitude 1/x (Ci oscillates with
the amplitude 1/x and has zeros) and Si in ulps of pi/2.

The arguments are exact doubles, taken exactly by mpmath; the working
precision grows with the exponent of x so that sin x and cos x keep all their
digits (mpmath reduces the argument at that precision).  Each value is
computed at two precisions and written only when both round to the same
double.  The arguments come from a fixed seed: running the script again
writes the same file.

Usage: /usr/bin/python3 tools/trig_integral_reference.py [out.tsv]
"""

import math
import os
import random
import sys

import mpmath
from mpmath import mp, mpf

SEED = 20261221


def arguments():
    rng = random.Random(SEED)
    xs = set()
    # The switch at 2^31 and its neighbours on both sides.
    b = 2.0**31
    lo = hi = b
    xs.add(b)
    for _ in range(4):
        lo = math.nextafter(lo, 0.0)
        hi = math.nextafter(hi, math.inf)
        xs.update([lo, hi])
    # Dense just above the switch, where GSL's reduction first fails.
    xs.update(rng.uniform(2.0**31, 2.0**32) for _ in range(200))
    # Every binade up to DBL_MAX, log-uniform within it.
    for e in range(31, 1024):
        for _ in range(2):
            xs.add(math.ldexp(rng.uniform(1.0, 2.0), e))
    xs.update([1e10, 1.7e10, 8e17, 1e19, 5e38, 7e38, 1e300, sys.float_info.max])
    return sorted(x for x in xs if math.isfinite(x))


def values(x, extra):
    mp.prec = max(math.frexp(x)[1], 0) + extra
    return mpmath.ci(mpf(x)), mpmath.si(mpf(x))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "trig_integrals.tsv")
    rows = []
    for x in arguments():
        c1, s1 = values(x, 160)
        c2, s2 = values(x, 320)
        c = float(c1)
        s = float(s1)
        if c != float(c2) or s != float(s2):
            continue
        rows.append((x, c, s))
    with open(out, "w") as f:
        f.write("# x\tCi(x)\tSi(x), correctly rounded doubles (tools/trig_integral_reference.py)\n")
        for x, c, s in rows:
            f.write(f"{x.hex()}\t{c.hex()}\t{s.hex()}\n")
    print(f"{len(rows)} rows -> {out}")


if __name__ == "__main__":
    main()
