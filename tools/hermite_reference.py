#!/usr/bin/python3
"""Reference table of the Hermite polynomials H_n(x) where they overflow.

Writes tests/data/hermite_overflow.tsv (or the path given as the first
argument): points (n, x), x a double, at which the true H_n(x) (physicists'
normalisation) lies beyond the double range, or is 0, with the double it
rounds to: an infinity of the true sign, or a signed zero at x = +-0 for odd
n (the sign of the limit H_n'(0) x, H_n'(0) = 2n H_{n-1}(0)).

The values come from the three-term recurrence
    H_0 = 1, H_1 = 2x, H_{k+1} = 2x H_k - 2k H_{k-1}
carried out in mpmath at 192 and at 320 bits (mpmath's exponent is
unbounded), for degrees up to 12000; for larger degrees near the origin from
mpmath.hermite at 256 and 384 bits; and at x = 0 from the closed form
H_n(0) = (-1)^(n/2) (n-1)!! 2^(n/2) for even n.  A point is written only
when both precisions agree on the sign and put |H_n(x)| beyond 2^1100.  The
arguments come from a fixed seed: running the script again writes the same
file.

Usage: /usr/bin/python3 tools/hermite_reference.py [out.tsv]
"""

import math
import os
import random
import sys

import mpmath
from mpmath import mp, mpf

SEED = 20261222
BEYOND = mpf(2) ** 1100  # comfortably past the largest double, 2^1024


def by_recurrence(n, x, prec):
    with mp.workprec(prec):
        x = mpf(x)
        h0, h1 = mpf(1), 2 * x
        for k in range(1, n):
            h0, h1 = h1, 2 * x * h1 - 2 * k * h0
        return h1


def by_mpmath(n, x, prec):
    with mp.workprec(prec):
        return mpmath.hermite(n, mpf(x))


def want_of(a, b):
    """The double of two evaluations, or None if they disagree or are small."""
    if mpmath.sign(a) != mpmath.sign(b) or a == 0:
        return None
    if abs(a) < BEYOND or abs(b) < BEYOND:
        return None
    return math.copysign(math.inf, float(mpmath.sign(a)))


def points():
    rng = random.Random(SEED)
    rec, big = set(), set()
    # Inside the oscillation, |x| < sqrt(2n + 1), where the long double
    # recurrence overflows from about n = 2958 at every x; and beyond it,
    # where it overflows at much lower degrees.
    for _ in range(500):
        n = rng.randint(2950, 8192)
        w = math.sqrt(2 * n + 1)
        rec.add((n, rng.uniform(-w, w)))
    for _ in range(60):
        n = rng.randint(8193, 12000)
        w = math.sqrt(2 * n + 1)
        rec.add((n, rng.uniform(-w, w)))
    for _ in range(120):
        n = rng.randint(2950, 8192)
        rec.add((n, rng.uniform(-3.0, 3.0)))
        rec.add((n, rng.choice([-1, 1]) * 10.0 ** rng.uniform(-320, -3)))
    for _ in range(100):
        n = rng.randint(3, 3000)
        w = math.sqrt(2 * n + 1)
        x = rng.choice([-1, 1]) * rng.uniform(w, 4 * w) * 10.0 ** rng.choice([0, 0, 1, 3])
        rec.add((n, x))
    for n in (1000, 2000, 3000):
        for x in (1e5, -1e5, 1e300, -1e300, 1.7976931348623157e308, 5e3):
            rec.add((n, x))
    for n in (3001, 3002, 4095, 4096, 8191, 8192):
        for x in (0.5, -0.5, 7.3, -7.3, 1e-300, 5e-324):
            rec.add((n, x))
    # Across the turning point, among the last zeros (the largest lies about
    # 1.86 (2n + 1)^(-1/6) below sqrt(2n + 1)), and across the first zeros
    # near the origin, at t / sqrt(2n + 1) for t up to 6.
    for n in (3000, 3001, 5000, 8192, 8193, 10000, 10001):
        w = math.sqrt(2 * n + 1)
        for i in range(41):
            rec.add((n, w - 2.0 + i * 0.0625))
            rec.add((n, -(w - 2.0 + i * 0.0625)))
        for i in range(1, 25):
            rec.add((n, i * 0.25 / w))
            rec.add((n, -i * 0.25 / w))
    # Large degrees near the origin, |x| sqrt(2n + 1) small.
    for n in (8193, 10000, 10001, 65536, 65537, 2**20, 2**20 + 1, 2**30, 2**31 - 2, 2**31 - 1):
        for x in (1e-300, -1e-300, 5e-324, -5e-324, 1e-200, 1e-12):
            big.add((n, x))
    return sorted(rec), sorted(big)


def at_zero_rows():
    rows = []
    for n in list(range(2950, 2972)) + [3001, 4000, 4001, 8193, 8194, 10000, 10001,
                                        2**30, 2**30 + 1, 2**31 - 2, 2**31 - 1]:
        half = n // 2
        alt = -1.0 if half % 2 else 1.0
        for x in (0.0, -0.0):
            if n % 2:
                # H_n(x) ~ 2n H_{n-1}(0) x near 0; H_{n-1}(0) has the sign alt.
                want = math.copysign(0.0, alt * math.copysign(1.0, x))
            else:
                # |(n-1)!! 2^(n/2)| >= 2^(n/2) > 2^1100 for these n.
                want = alt * math.inf
            rows.append((n, x, want, "closed form"))
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "hermite_overflow.tsv")
    rec, big = points()
    rows = []
    for n, x in rec:
        w = want_of(by_recurrence(n, x, 192), by_recurrence(n, x, 320))
        if w is not None:
            rows.append((n, x, w, "recurrence"))
    for n, x in big:
        w = want_of(by_mpmath(n, x, 256), by_mpmath(n, x, 384))
        if w is not None:
            rows.append((n, x, w, "mpmath.hermite"))
    rows += at_zero_rows()
    with open(out, "w") as f:
        f.write("# Hermite polynomials H_n(x) beyond the double range (and H_n(0) = 0).\n")
        f.write("# Written by tools/hermite_reference.py (mpmath %s).\n" % mpmath.__version__)
        f.write("# Columns: n; x; H_n(x) rounded to double (+-inf, or a signed zero);\n")
        f.write("#          x in decimal; how the value was found.\n")
        f.write("# Doubles are C99 hex floats.  %d rows.\n" % len(rows))
        for n, x, w, how in rows:
            f.write("%d\t%s\t%s\t%r\t%s\n" % (n, x.hex(), w.hex() if math.isfinite(w)
                                               else ("inf" if w > 0 else "-inf"), x, how))


if __name__ == "__main__":
    main()
