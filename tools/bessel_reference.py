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
  debye-phase  the same with n^2/|x| > 2^12, where the phase correction is
               carried as a twofold
  turning-point  |n| >= 46341 about the turning point, from
               n^2 - x^2 <= 200 |n|^(4/3) below it up to Debye's edge:
               Olver's uniform expansion in Airy functions
  jnu          |n| >= 46341 elsewhere (GSL's real-order Jnu)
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
    first omitted term is below 1e-30 of the amplitude;
  - Olver's uniform expansion with three terms in each of its two sums
    (omitted terms of relative size n^-6 < 1e-28), at orders beyond 1.1e6
    about the turning point, where neither of the above is fast or holds;
    its closed forms cancel near x = n, so the precision grows there.
Each value is computed at two working precisions (the second 128 bits
higher) and written only when both round to the same double; the precision
grows with the exponent of x so that sin x and cos x keep all their digits.
With --check, the evaluations are compared where their ranges meet (Olver's
against Miller's at orders 2000 to 10^6 about the turning point, and against
Debye's at large orders near Debye's edge; --check-olver runs only these).
With --sweep, the library's values at random points of orders beyond 46340
about the turning point against these references (the worst error printed).
With --reuse, the values of rows
already in the output file are kept and only new rows are computed (the
regions are always recomputed).
The arguments are fixed or drawn from a fixed seed: running the script again
writes the same file.

Usage: /usr/bin/python3 tools/bessel_reference.py [out.tsv] [--check] [--check-olver] [--reuse]
       /usr/bin/python3 tools/bessel_reference.py --coefficients
       /usr/bin/python3 tools/bessel_reference.py --sweep LIBRARY COUNT SEED
       /usr/bin/python3 tools/bessel_reference.py --turning-point-coefficients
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


# ------------------------------------- Olver's uniform (Airy-type) expansion

def airy_constants(count):
    """u_k, v_k of the Airy functions' asymptotic expansions (DLMF 9.7.2)."""
    u = [Fraction(1)]
    v = [Fraction(1)]
    for k in range(1, count):
        u.append(u[-1] * Fraction((6 * k - 5) * (6 * k - 3) * (6 * k - 1), (2 * k - 1) * 216 * k))
        v.append(-Fraction(6 * k + 1, 6 * k - 1) * u[-1])
    return u, v


AIRY_U, AIRY_V = airy_constants(40)
OLVER_TERMS = 3


def _fr(c):
    return mpf(c.numerator) / c.denominator


def olver(n, x):
    """J_n(x) by Olver's uniform expansion (DLMF 10.20.4) with A_0..A_2 and
    B_0..B_2 in the closed forms of DLMF 10.20.10-11, z = x/n, at mp precision
    (the closed forms cancel near z = 1: the caller gives ample bits).  The
    first omitted terms are of relative size n^-6."""
    m = mpf(n)
    z = x / m
    if x < m:
        v = mpmath.sqrt((m - x) * (m + x)) / m
        zeta = (mpf(3) / 2 * (mpmath.atanh(v) - v)) ** (mpf(2) / 3)
    else:
        u = mpmath.sqrt((x - m) * (x + m)) / m
        zeta = -(mpf(3) / 2 * (u - mpmath.atan(u))) ** (mpf(2) / 3)
    zc = mpmath.mpc(zeta)
    one_z2 = mpmath.mpc((1 - z) * (1 + z))
    p = 1 / mpmath.sqrt(one_z2)
    r = 1 / mpmath.sqrt(zc)  # zeta^(-1/2), with (1 - z^2)^(-1/2) on the same branch

    def debye_u(k):
        return sum(_fr(c) * p**e for e, c in U[k].items())

    A = mpmath.mpc(0)
    B = mpmath.mpc(0)
    for k in range(OLVER_TERMS):
        a = sum((mpf(3) / 2) ** j * _fr(AIRY_V[j]) * r ** (3 * j) * debye_u(2 * k - j)
                for j in range(2 * k + 1))
        b = -r * sum((mpf(3) / 2) ** j * _fr(AIRY_U[j]) * r ** (3 * j) * debye_u(2 * k - j + 1)
                     for j in range(2 * k + 2))
        A += a / m ** (2 * k)
        B += b / m ** (2 * k)
    phi = (4 * zc / one_z2) ** (mpf(1) / 4)
    y = m ** (mpf(2) / 3) * zeta
    val = phi * (mpmath.airyai(y) / m ** (mpf(1) / 3) * A
                 + mpmath.airyai(y, derivative=1) / m ** (mpf(5) / 3) * B)
    return val.real


# The same expansion's leading terms as power series in sigma = 1 - z^2, with
# rational coefficients, for the library (bessel/turning_point.cpp): with
# H = sum_k 3 sigma^k / (2k + 3) (so that (2/3) zeta^(3/2) = sigma^(3/2) H / 3
# where sigma > 0, continued analytically across z = 1) and G = H^(2/3),
#   zeta = 2^(-2/3) sigma G,   (4 zeta / (1 - z^2))^(1/4) = 2^(1/3) G^(1/4),
#   B_0  = 2^(1/3) sigma^-2 ((5/24)(G^(-1/2) - G^-2) - (sigma/8) G^(-1/2)),
#   A_1  = U_2(p) + (3/2) v_1 zeta^(-3/2) U_1(p) + (9/4) v_2 zeta^-3, p = sigma^(-1/2),
# each pole in sigma cancelling.
SERIES_TERMS = 24


def _s_mul(a, b):
    r = [Fraction(0)] * SERIES_TERMS
    for i, x in enumerate(a):
        if x:
            for j in range(SERIES_TERMS - i):
                r[i + j] += x * b[j]
    return r


def _s_pow(a, e):
    """a^e for a power series with a[0] = 1 (J. C. P. Miller's recurrence)."""
    r = [Fraction(0)] * SERIES_TERMS
    r[0] = Fraction(1)
    for k in range(1, SERIES_TERMS):
        r[k] = sum((e * j - (k - j)) * a[j] * r[k - j] for j in range(1, k + 1)) / k
    return r


def _s_lin(*terms):
    """sum of c sigma^shift a over (c, shift, a); a negative shift divides."""
    r = [Fraction(0)] * SERIES_TERMS
    for c, shift, a in terms:
        for i, x in enumerate(a):
            if i + shift < 0:
                continue  # checked to vanish below
            if i + shift < SERIES_TERMS:
                r[i + shift] += c * x
    return r


def turning_point_series():
    """(H, G, A_1, B_0 / 2^(1/3)) as lists of Fractions in powers of sigma."""
    H = [Fraction(3, 2 * k + 3) for k in range(SERIES_TERMS)]
    G = _s_pow(H, Fraction(2, 3))
    g_half = _s_pow(G, Fraction(-1, 2))
    g_two = _s_pow(G, Fraction(-2))
    inner = _s_lin((Fraction(5, 24), 0, g_half), (Fraction(-5, 24), 0, g_two),
                   (Fraction(-1, 8), 1, g_half))
    assert inner[0] == 0 and inner[1] == 0
    b0 = _s_lin((1, -2, inner))
    v1, v2 = AIRY_V[1], AIRY_V[2]
    # sigma^3 A_1 = sigma^3 U_2 + (3/2) v_1 2 G^(-3/2) (3 sigma - 5)/24 + (9/4) v_2 4 G^-3.
    u2 = [Fraction(385, 1152), Fraction(-462, 1152), Fraction(81, 1152)] + \
        [Fraction(0)] * (SERIES_TERMS - 3)
    lin = [Fraction(-5, 24), Fraction(3, 24)] + [Fraction(0)] * (SERIES_TERMS - 2)
    t1 = _s_mul(_s_pow(G, Fraction(-3, 2)), lin)
    cubed = _s_lin((1, 0, u2), (3 * v1, 0, t1), (9 * v2, 0, _s_pow(G, Fraction(-3))))
    assert cubed[0] == cubed[1] == cubed[2] == 0
    a1 = _s_lin((1, -3, cubed))
    return H, G, a1, b0


def mp_long_double_hex(v):
    """A nonzero mpf rounded to a 64-bit significand, as a C literal."""
    sign = "-" if v < 0 else ""
    v = abs(v)
    e = int(mpmath.floor(mpmath.log(v, 2)))
    mant = int(mpmath.nint(v * mpf(2) ** (63 - e)))
    if mant >= 2**64:
        mant //= 2
        e += 1
    if mant < 2**63:
        mant = int(mpmath.nint(v * mpf(2) ** (64 - e)))
        e -= 1
    return "%s0x%xp%dL" % (sign, mant, e - 63)


def print_turning_point_coefficients():
    mp.prec = 256
    H, G, a1, b0 = turning_point_series()
    c = mpf(2) ** (mpf(1) / 3)
    print("a1:", ", ".join(mp_long_double_hex(_fr(x)) for x in a1[:6]))
    print("b0:", ", ".join(mp_long_double_hex(c * _fr(x)) for x in b0[:12]))
    print("u:", ", ".join(mp_long_double_hex(_fr(x)) for x in AIRY_U[:36]))
    print("v:", ", ".join(mp_long_double_hex(_fr(x)) for x in AIRY_V[:36]))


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
    if method == "olver":
        # The closed forms lose about 15 log2(1/|1 - x/n|) bits.
        mp.prec += 16 * max(0, -math.frexp(abs(x - n) / n)[1])
        return olver(n, mpf(x))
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
        # n^2 - x^2 <= 200 n^(4/3), cubed (true for every x > n).
        if x != 0 and (n * n - Fraction(x) ** 2) ** 3 <= 200**3 * Fraction(n) ** 4:
            return "turning-point"
        return "jnu"
    return "gsl"


def method_for(n, x):
    if x > n and n >= 2 and x >= 2.0**11:
        mp.prec = 200
        if debye_terms(n, mpf(x))[3] < mpf(10) ** -30:
            return "debye"
    if max(n, x) <= 1.1e6 and x > 0.5 * n:
        return "miller"
    if n > 1.1e6 and abs(x - n) < 0.25 * n and x != n:
        return "olver"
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
    # Orders beyond 46340 about the turning point, x = n + a n^(1/3): below it
    # (down to where J_n is far below the double range), through it and up to
    # Debye's edge (a about 128) and beyond; the three calls of issue reports
    # among them.
    for n in (46341, 60001, 250000, 1000003, 4715245, 10**7, 10**7 + 1, 123456789, 521672878,
              1090866147, 1386413888, 2**31 - 2, 2**31 - 1):
        c = n ** (1 / 3)
        for a in (-95.0, -70.0, -55.0, -40.0, -12.5, -3.0, -1.0, -0.25, 0.25, 1.0, 2.3, 3.38, 7.0, 11.9, 25.0,
                  60.0, 100.0, 126.0, 131.0):
            out.add((n, n + a * c * rng.uniform(0.999, 1.001)))
        for f in (1.05, 1.73, 4.45):
            out.add((n, n * f * rng.uniform(0.999, 1.001)))
    out.update([(1090866147, 1090869624.5009248), (1386413888, 6167743427.392704),
                (521672878, 901931714.8556391)])
    # |y| about 8 on either side, below the switch at |y| = 12 to the Airy
    # functions' asymptotic series (whose least term there is about 1e-12).
    for n in (46341, 1000003, 10**7, 1090866147):
        for a in (-6.4, 6.4):
            out.add((n, n + a * n ** (1 / 3)))
    # GSL's own region next to the switches.
    out.update([(2, 2000.0), (9, 2047.0), (51, 2040.5), (1000, 2000.0), (1000, 4000.0),
                (46340, 46340.0), (46340, 20000.0)])
    return sorted(c for c in out if c[1] > 0 and math.isfinite(c[1]))


def check_olver():
    """Olver's expansion against Miller's recurrence about the turning point,
    and against Debye's expansion near Debye's edge at a large order."""
    points = [(2000, 1990.25, "miller"), (2000, 2010.5, "miller"), (2000, 2100.5, "miller"),
              (100000, 99990.25, "miller"), (100000, 100050.5, "miller"),
              (1000000, 999900.5, "miller"), (1000000, 1000100.5, "miller"),
              (1090866147, 1090866147 + 140 * 1090866147 ** (1 / 3), "debye")]
    for n, x, other in points:
        a = true_value(n, x, "olver", 288)
        b = true_value(n, x, other, 288)
        print(f"olver against {other} at ({n}, {x!r}): {mpmath.nstr(abs(a - b) / abs(b), 3)}",
              file=sys.stderr)


def sweep(library, count, seed):
    """The library's gsl_Jn against Olver's or Debye's expansion at `count`
    random points of orders 46341 to 2^31 - 1 (half of them beyond 10^7)
    about the turning point, x = n + a n^(1/3) with a from -110 to 130, and
    beyond it to x = 150 n, both signs of n and x: the worst error in units
    of the local magnitude (relative below the normal range's least)."""
    from accuracy import Plugin  # noqa: E402  (tools/accuracy.py)
    lib = Plugin(library)
    rng = random.Random(seed)
    worst = {}
    for _ in range(count):
        r = rng.random()
        if r < 0.35:
            n = rng.randint(46341, 10**7)
        elif r < 0.5:
            n = int(math.exp(rng.uniform(math.log(46341), math.log(2**31 - 1))))
        else:
            n = rng.randint(10**7, 2**31 - 1)
        c = n ** (1 / 3)
        kind = rng.random()
        if kind < 0.15:
            x = n - rng.uniform(0, 110) * c
        elif kind < 0.5:
            x = n + rng.uniform(-8, 130) * c
        elif kind < 0.8:
            x = n * rng.uniform(1.0, 3.0)
        else:
            x = n * math.exp(rng.uniform(0, 5))
        method = "debye" if method_for(n, x) == "debye" else "olver"
        a = true_value(n, x, method, 160)
        b = true_value(n, x, method, 288)
        sn, sx = rng.choice((1, -1)), rng.choice((1, -1))
        odd = -1 if n % 2 else 1
        want = b * (odd if sn < 0 else 1) * (odd if sx < 0 else 1)
        got = lib.call("gsl_Jn", [sn * n, sx * x])
        e = float(abs(got - want) / max(magnitude(n, x, b), mpf(2) ** -1022))
        if abs(a - b) > abs(b) * mpf(2) ** -70:
            print(f"references disagree at ({n}, {x!r})", file=sys.stderr)
        reg = region(n, x)
        if e >= worst.get(reg, (-1.0,))[0]:
            worst[reg] = (e, (sn * n, sx * x), worst.get(reg, (0, 0, 0))[2] + 1)
        else:
            worst[reg] = worst[reg][:2] + (worst[reg][2] + 1,)
    for reg, (e, at, k) in sorted(worst.items()):
        print(f"{reg:14} {k:4} points, worst {e:.3g} of the local magnitude at {at}")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if "--sweep" in sys.argv:
        sweep(args[0], int(args[1]), int(args[2]))
        return
    if "--check-olver" in sys.argv:
        check_olver()
        return
    if "--coefficients" in sys.argv:
        print_coefficients()
        return
    if "--turning-point-coefficients" in sys.argv:
        print_turning_point_coefficients()
        return
    out = args[0] if args else os.path.join(
        os.path.dirname(__file__), "..", "tests", "data", "bessel.tsv")
    known = {}
    if "--reuse" in sys.argv and os.path.exists(out):
        with open(out) as f:
            for line in f:
                if line.startswith("#"):
                    continue
                fields = line.split("\t")
                known[(int(fields[0]), float.fromhex(fields[1]))] = (
                    float.fromhex(fields[2]), float.fromhex(fields[3]))
    rows = []
    for n, x in cases():
        if (n, x) in known:
            j, mag = known[(n, x)]
            rows.append((n, x, j, mag, region(n, x)))
            continue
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
