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

With --phase it writes instead tests/data/hermite_phase.tsv: the signs of
H_n(x) inside the oscillation at degrees 10^4, 10^6, 2^24, 2^30 and
INT_MAX, where the value overflows and Hn takes its sign from the
asymptotic phase.  Every sign there is computed without that phase:
  - mpmath.hermite (degree 10^4 only: beyond, its terminating 2F0 series
    runs too long), at 128 and 256 bits;
  - near the origin and near the turning point at every degree, the
    equation u'' + (2n + 1 - x^2) u = 0 of u = exp(-x^2/2) H_n(x), solved
    by Taylor series in mpmath at 128 and 256 bits: from x = 0 with the
    closed form's parity (u(0) = (-1)^(n/2), u'(0) = 0 for even n;
    u(0) = 0, u'(0) of sign (-1)^((n-1)/2) for odd n), and inward from 14
    Airy units beyond the turning point, where the start only needs to be
    near the decaying solution (the growing one it lets in shrinks by
    exp(-70) on the way in);
  - in the middle of the oscillation, the recurrence in fixed point on
    Python integers (exact shifts, the integers' floor as the only
    rounding) at 128 and 256 bits, at degrees 10^6 and 2^24; at 2^30 and
    INT_MAX, where it would run for an hour, the asymptotic phase in mpmath
    at 192 bits, only at least 5e-9 radian from a zero: its truncation
    error there is of order n^-3 (below 4e-13 against the recurrence at
    2^24, tools/hermite_phase_error.py).
A row is written only when both precisions agree on the sign and on the
value to 2^-60 of the local amplitude.  The asymptotic phase (with its
first correction, in mpmath) only chooses the points: on either side of a
zero at given phase distances, and random ones.  Each row carries the
phase distance to the nearest zero: from that zero where it was found
(Newton on the reference itself) and from the asymptotic phase otherwise.
The generator checks the two solutions of the equation against
mpmath.hermite at degree 10^4.

With --pins it prints instead the references of the points named in
tests/polynomial_test.cpp: the exact values either side of degree 64
(Hermite.Values), and next to a zero (Hermite.OverflowNamedPoints):
for each the sign of H_n(x) at two precisions (the recurrence for
n <= 8192, the equation inward from beyond the turning point for larger n),
and its distance from the zero, set against the width of the NaN zone
there: for n <= 8192 |H_n| / A against 2^-30 (A the local amplitude of the
scaled pass), beyond it the phase distance from the true zero (Newton on
the reference) against n 2^-58 + 0.05 / xi^3, with the asymptotic phase's
own distance from its zero beside it.

Usage: /usr/bin/python3 tools/hermite_reference.py [--phase | --pins] [out.tsv]
"""

import concurrent.futures
import fractions
import math
import os
import random
import sys

import mpmath
from mpmath import mp, mpf

SEED = 20261222
BEYOND = mpf(2) ** 1100  # comfortably past the largest double, 2^1024


def recurrence_pair(n, x):
    """(H_(n-1)(x), H_n(x)) by the recurrence, at the working precision."""
    x = mpf(x)
    h0, h1 = mpf(1), 2 * x
    for k in range(1, n):
        h0, h1 = h1, 2 * x * h1 - 2 * k * h0
    return h0, h1


def by_recurrence(n, x, prec):
    with mp.workprec(prec):
        return recurrence_pair(n, x)[1]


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


# ---- the signs inside the oscillation at large degrees (--phase) ----

PHASE_SEED = 20270114
PHASE_DEGREES = (10**4, 10**6, 2**24, 2**30, 2**31 - 1)


def asymptotic_phase(n, t):
    """Liouville and Green's phase with its first correction, at t > 0."""
    t = mpf(t)
    w2 = mpf(2 * n + 1)
    s = mpmath.sqrt(w2 - t * t)
    return ((1 - n) * mpmath.pi / 2 + (n + mpf(1) / 2) * mpmath.asin(t / mpmath.sqrt(w2))
            + t * s / 2 + t / (4 * w2 * s) + 5 * t**3 / (24 * w2 * s**3))


def asymptotic_zero(n, k):
    """The zero of the asymptotic phase theta = k pi, by Newton."""
    w = mpmath.sqrt(2 * n + 1)
    t = w / 2
    lo, hi = mpf(0), w
    for _ in range(200):
        th = asymptotic_phase(n, t) - k * mpmath.pi
        if th > 0:
            hi = t
        else:
            lo = t
        step = th / mpmath.sqrt(2 * n + 1 - t * t)
        t2 = t - step
        t = t2 if lo < t2 < hi else (lo + hi) / 2
        if abs(step) < mpf(2) ** -(mp.prec - 8) * w:
            break
    return t


def phase_distance(n, t):
    th = asymptotic_phase(n, t) / mpmath.pi
    return float(abs(th - mpmath.nint(th)) * mpmath.pi)


def taylor_to(n, x0, u, v, x1, eps):
    """Carries (u, u') of u'' = -(2n + 1 - x^2) u from x0 to x1 (mpf)."""
    w2 = mpf(2 * n + 1)
    a = mpf(2 * n + 1) ** (-mpf(1) / 6) / 2  # half an Airy unit near the turning point
    x = x0
    while x != x1:
        p0 = w2 - x * x
        h = min(a, mpf(1) / (2 * mpmath.sqrt(abs(p0)))) if p0 != 0 else a
        h = x1 - x if abs(x1 - x) <= h else (h if x1 > x else -h)
        p1h, p2h = -2 * x * h, -h * h
        h2 = h * h
        b = [u, v * h]  # b_k = a_k h^k
        su, sv = b[0] + b[1], b[1]
        k = 0
        while True:
            bk2 = b[k - 2] if k >= 2 else 0
            bk1 = b[k - 1] if k >= 1 else 0
            nb = -h2 * (p0 * b[k] + p1h * bk1 + p2h * bk2) / ((k + 2) * (k + 1))
            b.append(nb)
            su += nb
            sv += (k + 2) * nb
            k += 1
            if k > 6 and abs(b[-1]) + abs(b[-2]) + abs(b[-3]) <= eps * (abs(su) + abs(sv)):
                break
        u, v, x = su, sv / h, x + h
    return u, v


def by_equation_origin(n, x, prec):
    """(u, u') at x > 0 from the origin; u = c exp(-x^2/2) H_n(x), c > 0."""
    with mp.workprec(prec):
        sign = -1 if (n // 2) % 2 else 1
        u, v = (mpf(sign), mpf(0)) if n % 2 == 0 else (mpf(0), mpf(sign))
        return taylor_to(n, mpf(0), u, v, mpf(x), mpf(2) ** -prec)


def by_equation_turning(n, x, prec):
    """(u, u') at x > 0 near the turning point, from beyond it inward."""
    with mp.workprec(prec):
        w = mpmath.sqrt(2 * n + 1)
        x0 = w + 14 * (2 * w) ** (-mpf(1) / 3)
        q = x0 * x0 - w * w
        u = mpf(1)
        v = -(mpmath.sqrt(q) + x0 / (2 * q))  # the decaying solution, roughly
        return taylor_to(n, x0, u, v, mpf(x), mpf(2) ** -prec)


def by_fixed_point(n, x, bits):
    """(h_n, h_{n-1}) of the recurrence on integers, h_k = H_k(x) 2^-e."""
    num, den = float(x).as_integer_ratio()
    shift = den.bit_length() - 1  # den = 2^shift
    two_num = 2 * num
    a0 = 1 << bits
    a1 = (two_num << bits) >> shift
    lim = 1 << (bits + 64)
    for k in range(1, n):
        a0, a1 = a1, ((two_num * a1) >> shift) - 2 * k * a0
        if abs(a1) > lim:
            a0 >>= 64
            a1 >>= 64
    return mpf(a1), mpf(a0)


def by_fixed_point_job(job):
    return by_fixed_point(*job)


def envelope(n, x, u, v, derivative):
    """The local amplitude: of (u, u') for the equation, of (h_n, h_{n-1})."""
    q = 2 * n + 1 - mpf(x) ** 2
    d = v if derivative else 2 * n * v
    return mpmath.sqrt(u * u + d * d / q)


def agreed_sign(n, x, method, fixed=None):
    """The sign of H_n(x), x > 0, from two precisions, or None."""
    if method == "mpmath.hermite":
        try:
            with mp.workprec(128):
                a = mpmath.hermite(n, mpf(x), maxterms=10**6, maxprec=100000)
            with mp.workprec(256):
                b = mpmath.hermite(n, mpf(x), maxterms=10**6, maxprec=100000)
        except ValueError:
            return None  # no convergence: no row
        if a == 0 or mpmath.sign(a) != mpmath.sign(b) or abs(a - b) > abs(b) * mpf(2) ** -60:
            return None
        return int(mpmath.sign(b))
    if method == "asymptotic phase":
        # Far from the turning point only (xi beyond 10^7 here), and only at
        # least 5e-9 from a zero: the next term, of order w^-6 / sin^9(phi),
        # is below 1e-20 there.
        with mp.workprec(192):
            th = asymptotic_phase(n, x) / mpmath.pi
            if abs(th - mpmath.nint(th)) * mpmath.pi < 5e-9:
                return None
            return 1 if int(mpmath.floor(th)) % 2 == 0 else -1
    if method == "recurrence":
        runs = fixed or [by_fixed_point(n, x, bits) for bits in (128, 256)]
        scale = [1, mpf(2) ** -128]
        deriv = False
    else:
        f = by_equation_origin if method == "equation from 0" else by_equation_turning
        runs = [f(n, x, prec) for prec in (128, 256)]
        scale = [1, 1]
        deriv = True
    with mp.workprec(256):
        (u1, v1), (u2, v2) = runs
        u1, v1 = u1 * scale[0], v1 * scale[0]
        u2, v2 = u2 * scale[1], v2 * scale[1]
        if method == "recurrence":
            # The two runs scale by the same powers of two (one shift of 64
            # bits whenever a term passes 2^(bits + 64)), unless they shifted
            # at different passes: compare after bringing them together.
            r = mpmath.nint(mpmath.log(abs(u2) / abs(u1), 2) / 64) if u1 != 0 and u2 != 0 else 0
            u1, v1 = u1 * mpf(2) ** (64 * r), v1 * mpf(2) ** (64 * r)
        env = envelope(n, x, u2, v2, deriv)
        if u2 == 0 or mpmath.sign(u1) != mpmath.sign(u2) or abs(u1 - u2) > env * mpf(2) ** -60:
            return None
        return int(mpmath.sign(u2))


def phase_points():
    """(n, x, method, zero or None): x > 0 doubles; the sign of x is added later."""
    rng = random.Random(PHASE_SEED)
    pts = []
    offsets = [1e-2, 1e-4, 1e-6, 1e-8]
    with mp.workprec(160):
        for n in PHASE_DEGREES:
            w = math.sqrt(2 * n + 1)
            unit = (2 * w) ** (-1 / 3)  # the Airy unit at the turning point
            # The largest zero lies near Ai's first, 2.338 Airy units inside.
            kmax = int(mpmath.nint(asymptotic_phase(n, w - 2.338 * unit) / mpmath.pi))

            def near_zero(k, method, sides=offsets):
                z = asymptotic_zero(n, k)
                s = float(mpmath.sqrt(2 * n + 1 - z * z))
                for off in sides:
                    for side in (-1, 1):
                        x = float(z + side * off / s)
                        pts.append((n, x, method, z))
            if n == 10**4:
                for _ in range(60):
                    pts.append((n, rng.uniform(1.5 / w, w), "mpmath.hermite", None))
                for k in [kmax - 30 - rng.randint(0, 4000) for _ in range(4)]:
                    near_zero(k, "mpmath.hermite")
            else:
                # In the middle: the recurrence up to 2^24; beyond, where it
                # would run for an hour in Python, the asymptotic phase itself
                # at 192 bits, at least 5e-9 from a zero (its truncation there
                # is of order n^-3, and at 2^24 the recurrence confirms it to
                # 4e-13).
                method = "recurrence" if n <= 2**24 else "asymptotic phase"
                for _ in range({10**6: 10, 2**24: 6}.get(n, 30)):
                    pts.append((n, rng.uniform(0.2 * w, 0.9 * w), method, None))
                for frac in (0.3, 0.6, 0.9):
                    k = int(float(asymptotic_phase(n, frac * w) / mpmath.pi))
                    near_zero(k, method)
                if n > 2**24:
                    # Doubles here lie some 2e-7 of phase apart, so the rows
                    # above fall where they may: seek, among the zeros from
                    # 0.9 w on, doubles at 1e-8 to 3e-8 from one, just beyond
                    # the bound n 2^-58 within which Hn may give NaN.
                    k = int(float(asymptotic_phase(n, 0.9 * w) / mpmath.pi))
                    found = 0
                    while found < 8:
                        z = asymptotic_zero(n, k)
                        for x in (math.nextafter(float(z), 0), float(z),
                                  math.nextafter(float(z), math.inf)):
                            d = abs(asymptotic_phase(n, x) / mpmath.pi - k) * mpmath.pi
                            if 1e-8 <= d <= 3e-8:
                                pts.append((n, x, method, z))
                                found += 1
                        k += 1
            # Near the origin: up to some 40 zeros from 0.
            k0 = int(float(asymptotic_phase(n, 1.5 / w) / mpmath.pi)) + 1
            for _ in range(12):
                pts.append((n, rng.uniform(1.5 / w, 120 / w), "equation from 0", None))
            for k in (k0, k0 + 1, k0 + 7, k0 + 30):
                near_zero(k, "equation from 0")
            # Near the turning point: from 25 Airy units inside to the turning point.
            for _ in range(16):
                pts.append((n, w - rng.uniform(0, 25) * unit, "equation inward", None))
            for i in range(40):
                pts.append((n, w - (0.5 + i * 0.25) * unit, "equation inward", None))
            for k in (kmax, kmax - 1, kmax - 2, kmax - 5, kmax - 20):
                near_zero(k, "equation inward")
    return pts


def refine_zero(n, x, method, z):
    """The true zero near the asymptotic one, by Newton on the reference."""
    if z is None or method in ("recurrence", "asymptotic phase"):
        return z
    with mp.workprec(192):
        t = mpf(z)
        for _ in range(8):
            if method == "mpmath.hermite":
                try:
                    h = mpmath.hermite(n, t, maxterms=10**6, maxprec=100000)
                    d = 2 * n * mpmath.hermite(n - 1, t, maxterms=10**6, maxprec=100000)
                except ValueError:
                    break  # at the zero to the last bit: no relative accuracy left
            else:
                f = by_equation_origin if method == "equation from 0" else by_equation_turning
                h, d = f(n, t, 192)
            step = h / d
            t -= step
            if not 0 < t * t < 2 * n + 1:
                return None
            if abs(step) < mpf(2) ** -150 * t:
                break
        return t


def phase_row(p):
    n, x, method, z, fixed = p
    if not 0 < x * x < 2 * n + 1:
        return None
    sign = agreed_sign(n, x, method, fixed)
    if sign is None:
        return None
    with mp.workprec(192):
        zt = refine_zero(n, x, method, z)
        if zt is not None:
            dist = float(abs(mpf(x) - zt) * mpmath.sqrt(2 * n + 1 - zt * zt))
            dist = min(dist, phase_distance(n, x))
        else:
            dist = phase_distance(n, x)
    return (n, x, sign, dist, method)


def self_check():
    """The two solutions of the equation against mpmath.hermite at 10^4."""
    n = 10**4
    w = math.sqrt(2 * n + 1)
    for x in (2.5 / w, 17.3 / w, 60.1 / w):
        a = by_equation_origin(n, x, 128)[0]
        with mp.workprec(128):
            b = mpmath.hermite(n, mpf(x))
        assert mpmath.sign(a) == mpmath.sign(b), ("origin", x)
    for x in (w - 0.1, w - 0.7, w - 1.9):
        a = by_equation_turning(n, x, 128)[0]
        with mp.workprec(128):
            b = mpmath.hermite(n, mpf(x))
        assert mpmath.sign(a) == mpmath.sign(b), ("turning", x)


def main_phase(out):
    self_check()
    pts = phase_points()
    # The slowest (the recurrence at the largest degrees) first.
    pts.sort(key=lambda p: -p[0] if p[2] == "recurrence" else 0)
    workers = max(1, min(12, (os.cpu_count() or 2) - 2))
    with concurrent.futures.ProcessPoolExecutor(workers) as ex:
        # The recurrence's two precisions run as separate jobs, the longest first.
        rec = [(p[0], p[1], bits) for p in pts if p[2] == "recurrence" for bits in (128, 256)]
        done = dict(zip(rec, ex.map(by_fixed_point_job, rec, chunksize=1)))
        jobs = [p + (([done[(p[0], p[1], 128)], done[(p[0], p[1], 256)]]
                      if p[2] == "recurrence" else None),) for p in pts]
        got = list(ex.map(phase_row, jobs, chunksize=1))
    rows = []
    for r in got:
        if r is None:
            continue
        n, x, sign, dist, method = r
        rows.append((n, x, sign, dist, method))
        # H_n(-x) = (-1)^n H_n(x).
        rows.append((n, -x, sign if n % 2 == 0 else -sign, dist, method))
    rows.sort()
    with open(out, "w") as f:
        f.write("# Signs of H_n(x) inside the oscillation at large degrees, where the value\n")
        f.write("# overflows: Hn gives the infinity of that sign (or NaN near a zero).\n")
        f.write("# Written by tools/hermite_reference.py --phase (mpmath %s).\n" % mpmath.__version__)
        f.write("# Columns: n; x (C99 hex float); H_n(x) rounded to double; phase distance\n")
        f.write("#          to the nearest zero (radians); x in decimal; how the sign was found.\n")
        f.write("# %d rows.\n" % len(rows))
        for n, x, sign, dist, method in rows:
            f.write("%d\t%s\t%s\t%.3e\t%r\t%s\n" % (n, x.hex(), "inf" if sign > 0 else "-inf",
                                                     dist, x, method))


# ---- the points next to a zero named in the tests (--pins) ----

# (n, x): just past the first zero of an even degree beyond the range, where
# x^2 (2n + 1) = 2.499 lies past (pi/2)^2; either side of the NaN zone of the
# scaled pass; either side of the phase's zone next to the largest zero.
PINS = [
    (5926, 0.014520157565710717),
    (5000, 30.001503870121933),
    (5000, 30.001503870141626),
    (403097, 897.6911131484808),
    (403097, 897.6913257419224),
    (403097, 897.6909250308539),
]


def amplitude_ratio(n, x, prec):
    """H_n(x) / A, A^2 = H_n^2 + (2n H_{n-1})^2 / (2n + 1 - x^2)."""
    with mp.workprec(prec):
        h0, h1 = recurrence_pair(n, x)
        x = mpf(x)
        return h1 / mpmath.sqrt(h1 * h1 + (2 * n * h0) ** 2 / (2 * n + 1 - x * x))


# (n, x): either side of degree 64, where the recurrence begins to test for
# NaN; exact values (x a binary fraction, so H_n(x) is rational).
EXACT_PINS = [(64, 0.5), (65, 0.5), (80, 0.5), (95, -1.5)]


def main_pins():
    for n, x in EXACT_PINS:
        q = fractions.Fraction(x)
        h0, h1 = fractions.Fraction(1), 2 * q
        for k in range(1, n):
            h0, h1 = h1, 2 * q * h1 - 2 * k * h0
        print("Hn(%d, %r) = %s exactly, rounded %s" % (n, x, h1, float(h1).hex()))
    for n, x in PINS:
        if n <= 8192:
            a, b = amplitude_ratio(n, x, 192), amplitude_ratio(n, x, 320)
            assert mpmath.sign(a) == mpmath.sign(b) and abs(a - b) < mpf(2) ** -150
            print("Hn(%d, %s = %r): sign %+d, |H_n| / A = %.4g 2^-30 (NaN within 1 2^-30), "
                  "x^2 (2n + 1) = %.4f" % (n, x.hex(), x, int(mpmath.sign(b)),
                                           abs(b) / mpf(2) ** -30, x * x * (2 * n + 1)))
            continue
        signs = [mpmath.sign(by_equation_turning(n, x, prec)[0]) for prec in (128, 256)]
        assert signs[0] == signs[1]
        with mp.workprec(192):
            t = mpf(x)
            z = t
            for _ in range(8):
                u, v = by_equation_turning(n, z, 192)
                z -= u / v
            w2 = mpf(2 * n + 1)
            nh = mpf(n) + mpf(1) / 2
            s = mpmath.sqrt(w2 - t * t)
            xi = nh * mpmath.atan2(s, t) - t * s / 2
            bound = nh * mpf(2) ** -58 + mpf("0.05") / xi**3
            dist = abs(t - z) * mpmath.sqrt(w2 - z * z)
            th = asymptotic_phase(n, t) / mpmath.pi
            adist = abs(th - mpmath.nint(th)) * mpmath.pi
            print("Hn(%d, %s = %r): sign %+d, %.3e radian from the zero at %s, bound %.3e "
                  "(%.2f of it); the asymptotic phase %.3e (%.2f of it)"
                  % (n, x.hex(), x, int(signs[1]), dist, mpmath.nstr(z, 17), bound, dist / bound,
                     adist, adist / bound))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--pins":
        main_pins()
        return
    if len(sys.argv) > 1 and sys.argv[1] == "--phase":
        out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
            os.path.dirname(__file__), "..", "tests", "data", "hermite_phase.tsv")
        main_phase(out)
        return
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
