#!/usr/bin/python3
"""Reference table of the Jacobi amplitude am(u | m), m = k^2.

Writes tests/data/amplitude.tsv (or the path given as the first argument):
for points (u, k) the correctly rounded double of am(u | k^2), where k^2 is
the exact square of the double k (106 bits), not its rounding to double.

Most rows are at k = +-(1 - 2^-53), the one modulus below 1 whose rounded
square is within 2 eps of 1, for |u| from 1e-20 to 1e4; the rest are at a
few other moduli with |u| up to 1e4, where the amplitude is the secular part
n pi plus an angle.

am is the continuous angle with sin am = sn(u | m), cos am = cn(u | m): from
mpmath's ellipfun, am = atan2(sn, cn) + 2 pi j with j the whole number that
brings it nearest to the secular part pi u / (2K) (they differ by less than
pi/2).  Each value is checked by the incomplete integral,
F(am | m) = u, and computed at 256 and 384 bits; a point is written only when
both round to the same double.  The arguments come from a fixed seed:
running the script again writes the same file.

Usage: /usr/bin/python3 tools/amplitude_reference.py [out.tsv]
"""

import math
import os
import random
import sys

import mpmath
from mpmath import mp, mpf

SEED = 20261221
LAST = 1.0 - 2.0**-53


def amplitude(u, k, prec):
    with mp.workprec(prec):
        m = mpf(k) ** 2  # exact: 106 bits fit
        u = mpf(u)
        K = mpmath.ellipk(m)
        sn = mpmath.ellipfun('sn', u, m=m)
        cn = mpmath.ellipfun('cn', u, m=m)
        a = mpmath.atan2(sn, cn)
        j = mpmath.nint((mp.pi * u / (2 * K) - a) / (2 * mp.pi))
        am = a + 2 * mp.pi * j
        residual = mpmath.ellipf(am, m) - u
        if abs(residual) > mpf(2) ** (-prec // 2) * max(1, abs(u)):
            raise ArithmeticError("F(am) != u at %r, %r" % (u, k))
        return am


def points():
    rng = random.Random(SEED)
    pts = set()
    K = float(mpmath.ellipk(mpf(LAST) ** 2))
    us = set()
    us.update(10.0 ** rng.uniform(-20, 4) for _ in range(300))
    us.update(rng.uniform(0.0, 60.0) for _ in range(200))
    us.update([0.5, 1.0, 5.0, 9.4, 24.76, 100.0, 1000.0, 1e4])
    # Near the quarter periods, where am passes odd multiples of pi/2, and
    # near the half periods.
    for j in range(1, 260, 7):
        for d in (-1e-3, 0.0, 1e-3):
            us.add(j * K + d)
    for u in us:
        if 0.0 < u <= 1e4:
            pts.add((u, LAST))
            pts.add((-u, -LAST))
            pts.add((-u, LAST))
    # Other moduli: the secular part n pi formed without loss.
    for k in (0.1, 0.5, 0.9, 0.99, 1.0 - 2.0**-52):
        for _ in range(40):
            u = 10.0 ** rng.uniform(-2, 4)
            pts.add((u, k))
            pts.add((-u, k))
    pts.add((100.0, 0.5))
    return sorted(pts, key=lambda p: (abs(p[1]), p[1], p[0]))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "amplitude.tsv")
    rows = []
    for u, k in points():
        a = float(amplitude(u, k, 256))
        b = float(amplitude(u, k, 384))
        if a == b:
            rows.append((u, k, a))
    with open(out, "w") as f:
        f.write("# Jacobi amplitude am(u | k^2), k^2 the exact square of the double k.\n")
        f.write("# Written by tools/amplitude_reference.py (mpmath %s, 256 and 384 bits).\n"
                % mpmath.__version__)
        f.write("# Columns: u; k; am(u | k^2) correctly rounded; u and k in decimal.\n")
        f.write("# Doubles are C99 hex floats.  %d rows.\n" % len(rows))
        for u, k, a in rows:
            f.write("%s\t%s\t%s\t%r\t%r\n" % (u.hex(), k.hex(), a.hex(), u, k))


if __name__ == "__main__":
    main()
