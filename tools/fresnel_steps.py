#!/usr/bin/python3
"""The library's Fresnel algorithm, replayed step by step in 64-bit arithmetic.

Writes tests/data/fresnel_steps.tsv (or the path given as the first argument):
for the arguments of tools/fresnel_reference.py, the double that C(x) and S(x)
must return when every step of the algorithm is one long double operation
(64-bit significand, rounded to nearest) in the order and grouping of
src/fresnel/fresnel.cpp, narrowed to double once at the end.  mpmath at a
working precision of 64 bits rounds every operation to nearest, which is what
the x87 unit does; the exponent range of long double is never left for these
arguments.

Beside those arguments the table holds the pinning points of
tools/fresnel_pins.tsv: for each plausible slip in the order or grouping of
one step, a few arguments at which the slipped steps return another double
(tools/fresnel_pins.cpp finds them).  Most regroupings move only about one
result in a thousand by an ulp, so a spread of points alone lets them pass.
A pin is kept only where this replay gives the double that the search
recorded for the steps as written.

The sine and cosine of the phase are the correctly rounded 64-bit values; the
library takes them from the C maths library's sincosl, which agrees with them
to well below the rounding to double.  The table also gives the number of
steps each loop ran, for reading only.

Usage: /usr/bin/python3 tools/fresnel_steps.py [out.tsv]
"""

import math
import os
import sys
from fractions import Fraction

import mpmath
from mpmath import mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fresnel_reference import arguments  # noqa: E402

SIGNIFICAND = 0xC90FDAA22168C235  # pi and pi/2 rounded to 64 bits


def to_double(v):
    """Narrow a finite 64-bit mpf to the nearest double."""
    if v == 0:
        return 0.0
    man, exp = v.man_exp
    return int(mpmath.sign(v)) * float(Fraction(man) * Fraction(2) ** exp)


def fresnel(xd, cosine):
    """(result as a double, regime, steps) for a finite double xd != 0."""
    with mpmath.workprec(64):
        pi = mpmath.ldexp(mpf(SIGNIFICAND), -62)
        pi_2 = mpmath.ldexp(mpf(SIGNIFICAND), -63)
        eps = mpmath.ldexp(mpf(1), -63)
        half = mpf(0.5)
        xi = mpf(xd)
        x = abs(xi)
        xp = pi_2 * (x * x)
        if x >= 5:
            regime = "asymptotic"
            px = (pi * x) * x
            px2 = px * px
            f = 1 / px
            wkf = 1 / px
            g = 1 / px2
            wkg = 1 / px2
            for k in range(1, 30):
                wkf = wkf * (mpf(-(4 * k - 1) * (4 * k - 3)) / px2)
                f = f + wkf
                wkg = wkg * (mpf((4 * k - 1) * (-(4 * k + 1))) / px2)
                g = g + wkg
                steps = k
                if (abs(wkf) if cosine else abs(x * wkf)) < eps:
                    break
            sn = mpmath.sin(xp)
            cn = mpmath.cos(xp)
            if cosine:
                s = (((f * x) * sn) + half) - ((x * g) * cn)
            else:
                s = (half - ((f * x) * cn)) - ((x * g) * sn)
        elif x > 2.5:
            regime = "recurrence"
            m = int((mpf(1.75) * xp) + 42)
            wk1, wk0, s, su = mpf(99), mpf(0), mpf(0), mpf(0)
            for k in range(m, -1, -1):
                wk = ((mpf(2 * k + 3) * wk1) / xp) - wk0
                if (k % 2 == 0) == cosine:
                    s = s + wk
                su = su + ((mpf(2 * k + 1) * wk) * wk)
                wk0, wk1 = wk1, wk
            s = s * (x / mpmath.sqrt(su))
            steps = m + 1
        else:
            regime = "series"
            xp2 = xp * xp
            if cosine:
                t = x
                s = x
            else:
                t = x * xp
                s = t / 3
            for k in range(1, 40):
                divisor = ((2 * k - 1) * 2) * k if cosine else ((2 * k + 1) * 2) * k
                t = (-t * xp2) / mpf(divisor)
                s = s + (t / mpf(4 * k + 1 if cosine else 4 * k + 3))
                steps = k
                if (abs(t) if cosine else abs(x * t)) < eps:
                    break
        return to_double(s if xi > 0 else -s), regime, steps


def pins(here):
    """The pinning points on which this replay agrees with the search."""
    kept = set()
    with open(os.path.join(here, "fresnel_pins.tsv")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            x, function, slip, right, _ = line.rstrip("\n").split("\t")
            x = float.fromhex(x)
            if fresnel(x, function == "C")[0] == float.fromhex(right):
                kept.add(x)
            else:
                print(f"pin {x!r} ({function}, {slip}) left out: the replay disagrees",
                      file=sys.stderr)
    return kept


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "fresnel_steps.tsv")
    xs = arguments()
    extra = sorted(pins(here) - set(xs))
    xs = xs + extra
    with open(out, "w") as f:
        f.write("# C(x) and S(x) as the long double algorithm must give them, bit for bit.\n")
        f.write("# Written by tools/fresnel_steps.py (mpmath %s at 64 bits).\n" % mpmath.__version__)
        f.write("# Columns: x; C(x); S(x) (C99 hex floats); regime; steps of C; steps of S.\n")
        f.write("# %d rows, the last %d of them pinning points.\n" % (len(xs), len(extra)))
        for x in xs:
            c, regime, c_steps = fresnel(x, True)
            s, _, s_steps = fresnel(x, False)
            f.write(f"{x.hex()}\t{c.hex()}\t{s.hex()}\t{regime}\t{c_steps}\t{s_steps}\n")


if __name__ == "__main__":
    main()
