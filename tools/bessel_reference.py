#!/usr/bin/python3
"""Reference table of the Bessel function J_n(x) of integer order.

Writes tests/data/bessel.tsv (or the path given as the first argument): for
orders n and doubles x over the regions where the library does not take
GSL's Jn as it is, and around their boundaries, the correctly rounded double
of J_n(x) and the local magnitude of the function there, as hexadecimal
floats, with the name of the region (the test declares an error budget per
region):

  debye        |n| >= 2, sqrt(x^2 - n^2) >= 2^11, outside the turning-point band:
               Debye's expansion, n^2/|x| <= 2^12
  debye-phase  the same with n^2/|x| > 2^12, where the long double phase
               correction carries an absolute error of about 2^-62 n^2/|x|
  jnu          |n| >= 46341 elsewhere (GSL's real-order Jnu), |n| <= 10^6
  gsl          GSL's Jn kept, just below and beside the switches

The local magnitude is |J| where |x| <= |n|, and beyond the turning point the
amplitude sqrt(2 / (pi sqrt(x^2 - n^2))), capped by 0.7 |n|^(-1/3), the
height of the first lobe.

The values come from three independent evaluations in mpmath, chosen by
where each is cheap and exact:
  - mpmath.besselj, for moderate orders and arguments;
  - Miller's backward recurrence from far above max(n, x), normalised by
    J_0 + 2 sum J_2k = 1, for x > n/2 up to about 10^6, where the
    hypergeometric series of besselj takes minutes or fails;
  - Debye's expansion with 12 terms and the exact phase
    sqrt(x^2 - n^2) - n acos(n/x) - pi/4, for large x, used only where the
    first omitted term is below 1e-30 of the amplitude.
Each value is computed at two working precisions (the second 128 bits
higher) and written only when both round to the same double; the precision
grows with the exponent of x so that sin x and cos x keep all their digits.
With --check, the three evaluations are compared where their ranges meet.
The arguments are fixed or drawn from a fixed seed: running the script again
writes the same file.

Usage: /usr/bin/python3 tools/bessel_reference.py [out.tsv] [--check]
       /usr/bin/python3 tools/bessel_reference.py --coefficients
"""

import math
import os
import random
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fresnel_reference import neighbours  # noqa: E402  (x and the doubles beside it)

SEED = 20261221
DEBYE_TERMS = 12


# ------------------------------------------------------- Debye's polynomials

def _poly_mul(p, q):
    r = {}
    for a, x in p.items():
        for b, y in q.items():
            r[a + b] = r.get(a + b, 0) + x * y
    return r


def debye_polynomials(count):
    """u_0 .. u_{count-1} as {power of t: Fraction} (DLMF 10.41.10)."""
    u = [{0: Fraction(1)}]
    while len(u) < count:
        p = u[-1]
        d = {e - 1: c * e for e, c in p.items() if e > 0}
        a = _poly_mul({2: Fraction(1, 2), 4: Fraction(-1, 2)}, d)
        b = _poly_mul({0: Fraction(1), 2: Fraction(-5)}, p)
        r = dict(a)
        for e, c in b.items():
            r[e + 1] = r.get(e + 1, 0) + c / (e + 1) / 8
        u.append({e: c for e, c in r.items() if c != 0})
    return u


U = debye_polynomials(DEBYE_TERMS + 1)


def coefficients(k):
    """c_kj with u_k(t) = sum_j c_kj t^(k + 2j)."""
    return [U[k].get(k + 2 * j, Fraction(0)) for j in range(k + 1)]


def long_double_hex(v):
    """A positive Fraction rounded to a 64-bit significand, as a C literal."""
    e = v.numerator.bit_length() - v.denominator.bit_length()
    while Fraction(2) ** e > v:
        e -= 1
    while Fraction(2) ** (e + 1) <= v:
        e += 1
    m = v / Fraction(2) ** (e - 63)
    mi = math.floor(m)
    rest = m - mi
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and mi % 2):
        mi += 1
    if mi == 2**64:
        mi //= 2
        e += 1
    return "0x%xp%dL" % (mi, e - 63)


def print_coefficients():
    for k in range(1, 8):
        print(f"e{k}:", ", ".join(long_double_hex(abs(c)) for c in coefficients(k)))


def debye_terms(n, x):
    """The Debye sums A, B and the size of the last term, at mp precision."""
    m = mpf(n)
    w = mpmath.sqrt((x - m) * (x + m))
    s = 1 / w
    q = (m / w) ** 2
    A = mpf(0)
    B = mpf(0)
    last = mpf(0)
    for k in range(DEBYE_TERMS):
        e = sum(abs(mpf(c.numerator) / c.denominator) * q**j
                for j, c in enumerate(coefficients(k)))
        t = s**k * e
        last = t
        if k % 2 == 0:
            A += t if (k // 2) % 2 == 0 else -t
        else:
            B += t if ((k - 1) // 2) % 2 == 0 else -t
    return w, A, B, last


def debye(n, x):
    """J_n(x), x > n >= 0, or None where 12 terms are not enough."""
    w, A, B, last = debye_terms(n, x)
    if last > mpf(10) ** -30:
        return None
    m = mpf(n)
    xi = w - m * mpmath.acos(m / x) - mpmath.pi / 4
    return mpmath.sqrt(2 / (mpmath.pi * w)) * (mpmath.cos(xi) * A + mpmath.sin(xi) * B)


def miller(n, x):
    """J_n(x), x > 0, by Miller's backward recurrence at mp precision."""
    top = int(max(n, x) + 40 * max(x, 1.0) ** (1 / 3) + 200)
    top += top % 2
    jp = mpf(0)
    j = mpf(10) ** -50
    total = mpf(0)
    want = None
    for k in range(top, 0, -1):
        if k == n:
            want = j
        if k % 2 == 0:
            total += 2 * j
        jp, j = j, (2 * k / x) * j - jp
    if n == 0:
        want = j
    total += j
    return want / total


def true_value(n, x, method, extra):
    mp.prec = max(math.frexp(x)[1], 0) + extra
    xm = mpf(x)
    if method == "besselj":
        return mpmath.besselj(n, xm, maxprec=20000, maxterms=10**6)
    if method == "miller":
        return miller(n, xm)
    return debye(n, xm)


def magnitude(n, x, j):
    if x <= n:
        return abs(j)
    w = mpmath.sqrt((mpf(x) - n) * (mpf(x) + n))
    return min(mpmath.sqrt(2 / (mpmath.pi * w)), mpf(0.7) * mpf(n) ** (-mpf(1) / 3))


# ------------------------------------------------------------- the regions

def debye_applies(n, x):
    """The library's choice, in exact arithmetic (bessel.cpp)."""
    if n < 2 or x <= 2.0**11 or n >= x:
        return False
    w2 = Fraction(x) ** 2 - n * n
    if w2 < 2**22:
        return False
    return w2 >= n * n or w2**3 >= (2**12 * n * n) ** 2


def region(n, x):
    if debye_applies(n, x):
        return "debye" if n * n <= 2**12 * x else "debye-phase"
    if n >= 46341:
        return "jnu"
    return "gsl"


def method_for(n, x):
    if x > n and n >= 2 and x >= 2.0**11:
        mp.prec = 200
        if debye_terms(n, mpf(x))[3] < mpf(10) ** -30:
            return "debye"
    if max(n, x) <= 1.1e6 and x > 0.5 * n:
        return "miller"
    return "besselj"


def cases():
    rng = random.Random(SEED)
    out = set()
    # The switch, w = 2^11, for small and moderate orders, and the band above.
    for n in (2, 3, 9, 50, 51, 500):
        for x in neighbours(math.sqrt(2.0**22 + n * n), 2):
            out.add((n, x))
        out.update((n, rng.uniform(2.0**11, 2.0**14)) for _ in range(6))
    # Every binade of x from 2^11 to DBL_MAX for a spread of orders.
    for e in range(11, 1024, 3):
        for n in (2, 3, 4, 5, 7, 9, 50, 51, 1000, 46340, 46341, 10**6, 2**31 - 1):
            x = math.ldexp(rng.uniform(1.0, 2.0), e)
            if x > n * 1.05:
                out.add((n, x))
    out.update([(9, 4.2080069348845596e275), (2, 1e20), (3, 1e20), (4, 1e20), (5, 1e20),
                (2, 1e15), (1000, 1e10), (2, sys.float_info.max), (3, sys.float_info.max)])
    # The turning-point band and its edges: w = 2^11, w = n, w^3 = 2^12 n^2.
    # (Orders beyond 10^6 only where Debye's expansion gives the reference:
    # at their turning point no evaluation here is fast enough.)
    for n in (1000, 3000, 5000, 46340, 46341, 100000, 10**6, 2**31 - 1):
        for f in (1.01, 1.05, 1.2, 1.5, 2.0, 3.0, 10.0):
            if n > 10**6 and f < 1.5:
                continue
            out.add((n, float(n) * f))
        if n > 10**6:
            continue
        edge = math.sqrt(n * n + (2.0**12 * n * n) ** (2 / 3))
        out.update([(n, edge * 0.999), (n, edge * 1.001)])
        out.add((n, math.sqrt(2.0) * n * 1.001))
    # Orders from 46341 up: below, at and beyond the turning point.
    for n in (46341, 50000, 65536, 100000, 123457):
        for f in (0.01, 0.3, 0.9, 0.99, 1.0, 1.002):
            out.add((n, float(n) * f))
    out.update([(50000, 50000.0), (50000, 1900000.0), (46341, 10.0)])
    # GSL's own region next to the switches.
    out.update([(2, 2000.0), (9, 2047.0), (51, 2040.5), (1000, 2000.0), (1000, 4000.0),
                (46340, 46340.0), (46340, 20000.0)])
    return sorted(c for c in out if c[1] > 0 and math.isfinite(c[1]))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if "--coefficients" in sys.argv:
        print_coefficients()
        return
    out = args[0] if args else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "bessel.tsv")
    rows = []
    for n, x in cases():
        method = method_for(n, x)
        a = true_value(n, x, method, 160)
        b = true_value(n, x, method, 288)
        if a is None or b is None or float(a) != float(b):
            print(f"skipped {n} {x!r} ({method})", file=sys.stderr)
            continue
        if "--check" in sys.argv and method != "besselj" and x < 1.5e4 and n < 5000:
            c = true_value(n, x, "besselj", 160)
            if float(c) != float(a):
                print(f"MISMATCH {n} {x!r} {method}: {a} besselj {c}", file=sys.stderr)
        mag = magnitude(n, x, a)
        rows.append((n, x, float(a), float(mag), region(n, x)))
        print(n, x, method, region(n, x), file=sys.stderr, flush=True)
    with open(out, "w") as f:
        f.write("# n\tx\tJ_n(x)\tlocal magnitude\tregion (tools/bessel_reference.py)\n")
        for n, x, j, mag, reg in rows:
            f.write(f"{n}\t{x.hex()}\t{j.hex()}\t{mag.hex()}\t{reg}\n")
    print(f"{len(rows)} rows -> {out}")


if __name__ == "__main__":
    main()
