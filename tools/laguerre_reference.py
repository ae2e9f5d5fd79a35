#!/usr/bin/python3
"""Reference table of the generalised Laguerre polynomial L_n^a(x).

Writes tests/data/laguerre.tsv (or the path given as the first argument):
one row per call, TAB-separated

    region  n  a  x  value  envelope

with `value` the correctly rounded double of L_n^a(x) (+-inf where it lies
beyond the double range, a signed zero where it underflows) and `envelope`
the local magnitude max(|L_{n-1}|, |L_n|, |L_{n+1}|) (the neighbours
interlace with L_n, so near a zero of L_n it is the size of the surrounding
lobe), also rounded to double.  Doubles are written by repr, which reads back
exactly.

The regions are those of the plug-in's gsl_Lna:
  sum       -1 < a < 0, x > 0, 5 <= n <= 10^4, where GSL sums with cancellation
  large     n > 10^7, 0 < x < 2(a + 1) + 4n, GSL's large-degree form, and
            x < 0 beyond n = 2^20
  degree    x < 0 beyond 2^16 with a not a short binary fraction
  gsl_sum   x < 0 beyond 2^24, GSL's scaled sum
  parameter a > 2^20 where GSL scales its sum by a difference of ln Gamma
  range     values near and beyond the double range (GSL overflows)
  gsl       GSL's own value where the plug-in's rules must leave it to GSL
  zero      x = 0 beyond GSL's product loop, n > 2^16 (gsl_product: at its
            switch point 2^16, GSL's own product)
  tricomi   n > 2^16, -1 < a <= 256 or 16 a^2 <= n, 0 < x up to about (144 N)^(1/3), where
            Tricomi's series of Bessel functions answers (tricomi_wide: its
            finite values where the majorant M of its terms passes e^8)
  turning   n > 2^16, a > 64 with 16 a^2 > n inside the oscillation beyond
            Tricomi's reach, where
            the value is beyond the double range and its sign comes from the
            Airy form about the two turning points (the sign of the
            recurrence in mpmath at 256 and 320 bits)
  infinite  an infinite parameter or point
  outer     outside the oscillation beyond degree 2^16 (and the turning-point
            bound at any degree): x < 0, a <= -1, the band x ~ a of a huge a

Values at x != 0 come from the recurrence in the degree carried out in exact
rational arithmetic for n <= 400 and, above, in binary fixed point with 256
fraction bits beyond the magnitude (every double is a dyadic rational, so the
coefficients are exact and only the division of each step is truncated, by
at most 2^-256 of the value's scale); each such row is computed twice, at 256
and at 320 bits, and kept only when both round to the same double.  Values at
x = 0 are (n + a choose n) from mpmath at 2400 bits, enough to hold n + a
exactly for every double a.  Rows of the region tricomi beyond the reach of
the recurrence (it takes minutes near 2^24) sum Tricomi's convergent series
    L_n^a(x) = Gamma(n + a + 1) / Gamma(n + 1) e^(x/2) (N x)^(-a/2)
               sum_k A_k t^k J_(a+k)(2 sqrt(N x)),
    N = n + (a + 1)/2, t = sqrt(x / (4N)), A_0 = 1, A_1 = 0,
    A_2 = (a + 1)/2, (k + 1) A_(k+1) = (k + a) A_(k-1) - 2N A_(k-2),
an identity for every x (it follows from the differential equation of
e^(-x/2) L_n^a(x)), in mpmath with its own J, until a term no longer moves
the sum; the precision is doubled from 128 bits until two runs round L_(n-1),
L_n and L_(n+1) to the same doubles.  Rows at degrees the recurrence reaches
check the series against it.  The arguments are drawn from a fixed seed:
running the script again writes the same file.

Rows of the region `outer` (x < 0 and the other regions outside the
oscillation) are sums of the series about 0 in mpmath, each twice at two
precisions (160 and 320 bits beyond the cancellation), kept when both round
to the same double; and, for the band x ~ a of a parameter beyond 2^100, the
sign from the exact integer recurrence where the size is beyond 2^1100.

Rows of the region bessel beyond 2^24 (--bessel appends them) sum Tricomi's
series in the same way, at parameters near integers, and each is checked
against the hypergeometric sum of the polynomial at 400 bits; --twofold
appends rows of the series beyond 2^30 where w ~ 10^6, and --pins the single
calls of pin_rows at the edges of the dispatch.

Usage: /usr/bin/python3 tools/laguerre_reference.py [--outer | --parameter | --turning | --bessel | --twofold |
        --pins] [out.tsv]
(--parameter appends the rows of parameter_rows to the file as it is;
--turning replaces the rows of the region turning by those of turning_rows
and appends the finite ones among them as rows of tricomi.)
"""

import math
import multiprocessing
import os
import random
import sys
from fractions import Fraction

import mpmath

SEED = 20261221


def laguerre_triple_exact(n, a, x):
    """L_{n-1}, L_n, L_{n+1} at (a, x), exactly."""
    a, x = Fraction(a), Fraction(x)
    prev, cur = Fraction(1), 1 + a - x
    out = [Fraction(1)]
    out.append(cur)
    for k in range(1, n + 1):
        prev, cur = cur, ((2 * k + 1 + a - x) * cur - (k + a) * prev) / (k + 1)
        out.append(cur)
    return out[n - 1] if n > 0 else None, out[n], out[n + 1]


def laguerre_triple_fixed(n, a, x, bits):
    """L_{n-1}, L_n, L_{n+1} in fixed point: integers over 2^frac, frac
    raised whenever the values shrink, so that they keep `bits` bits below
    the leading one of the larger of the last two."""
    fa, fx = Fraction(a), Fraction(x)
    s = max(fa.denominator, fx.denominator).bit_length() - 1  # 2^s clears both
    A = int(fa * 2**s)
    AX = int((fa - fx) * 2**s)
    frac = bits
    pprev, prev, cur = 0, 1 << bits, ((1 << bits) * (2**s + AX)) >> s
    for k in range(1, n + 1):
        num = ((2 * k + 1) * 2**s + AX) * cur - (k * 2**s + A) * prev
        pprev, prev, cur = prev, cur, num // ((k + 1) << s)
        extra = bits + 1 - max(abs(prev), abs(cur)).bit_length()
        if extra > 0:
            pprev <<= extra
            prev <<= extra
            cur <<= extra
            frac += extra
    return tuple(Fraction(v, 1 << frac) for v in (pprev, prev, cur))


def to_double(q):
    """The double nearest to a rational (inf beyond the range)."""
    try:
        return float(q)
    except OverflowError:
        return math.inf if q > 0 else -math.inf


# A row still to be computed: rows() lists them in order, and main() computes
# them in parallel processes (the degrees near 2^24 take minutes each).
PENDING = "pending"


def row_at(region, n, a, x, envelope_is_value=False):
    return (PENDING, region, n, a, x, envelope_is_value)


def compute_row(item):
    """The row that row_at put off, or the row itself if it is already one."""
    if item is not None and item[0] == TRICOMI:
        return compute_tricomi_row(item)
    if item is None or item[0] != PENDING:
        return item
    _, region, n, a, x, envelope_is_value = item
    if n <= 400:
        lm1, l, lp1 = laguerre_triple_exact(n, a, x)
    else:
        t1 = laguerre_triple_fixed(n, a, x, 256)
        t2 = laguerre_triple_fixed(n, a, x, 320)
        if any(to_double(u) != to_double(v) for u, v in zip(t1, t2)):
            return None
        lm1, l, lp1 = t2
    env = abs(l) if envelope_is_value else max(abs(lm1), abs(l), abs(lp1))
    return (region, n, a, x, to_double(l), to_double(env))


def tricomi_series(n, a, x, prec):
    """L_n^a(x) by Tricomi's series at `prec` bits (see the docstring)."""
    with mpmath.workprec(prec):
        a, x = mpmath.mpf(a), mpmath.mpf(x)
        N = n + (a + 1) / 2
        t2 = x / (4 * N)
        t = mpmath.sqrt(t2)
        w = 2 * mpmath.sqrt(N * x)
        B = [mpmath.mpf(1), mpmath.mpf(0), (a + 1) / 2 * t2]
        s = mpmath.besselj(a, w) + B[2] * mpmath.besselj(a + 2, w)
        k, small = 2, 0
        while small < 4:
            B.append(((k + a) * B[k - 1] * t2 - 2 * N * t2 * t * B[k - 2]) / (k + 1))
            k += 1
            term = B[k] * mpmath.besselj(a + k, w)
            s += term
            small = small + 1 if abs(term) < abs(s) * mpmath.mpf(2) ** -prec else 0
        ln_factor = mpmath.loggamma(n + a + 1) - mpmath.loggamma(n + 1) + x / 2 - \
            a / 2 * mpmath.log(N * x)
        return mpmath.exp(ln_factor) * s


def compute_tricomi_row(item):
    """A row of the region tricomi by the series at n - 1, n, n + 1."""
    _, n, a, x = item
    prec = 128
    while True:
        lo = [tricomi_series(m, a, x, prec) for m in (n - 1, n, n + 1)]
        hi = [tricomi_series(m, a, x, 2 * prec) for m in (n - 1, n, n + 1)]
        if all(to_double(u) == to_double(v) for u, v in zip(lo, hi)):
            break
        prec *= 2
    env = max(abs(v) for v in hi)
    value = to_double(hi[1])
    # Beyond ln M = 8 the series' own rounding, about 2^-65 M of the
    # envelope, passes 1e-16: those finite values have a region of their own.
    region = "tricomi_wide" if math.isfinite(value) and ln_majorant(n, a, x) > 8 else "tricomi"
    return (region, n, a, x, value, to_double(env))


def ln_majorant(n, a, x):
    """ln M = -(a + 1)/2 ln(1 - t^2) + 2N (artanh t - t), the majorant of the
    terms of Tricomi's series."""
    N = n + (a + 1) / 2
    t = math.sqrt(x / (4 * N))
    return -(a + 1) / 2 * math.log1p(-t * t) + 2 * N * (math.atanh(t) - t)


def oscillation_parameter(n, a):
    """The plug-in's bound on the parameter of Tricomi's series and the sign
    forms: -1 < a <= 64 or 16 a^2 <= n."""
    return a > -1 and (a <= 64 or 16 * a * a <= n)


def tricomi_applies(n, a, x):
    """The plug-in's test for the series: ln of the majorant of its terms,
    -(a + 1)/2 ln(1 - t^2) + 2N (artanh t - t), at most 24."""
    N = n + (a + 1) / 2
    t = math.sqrt(x / (4 * N))
    return (n > 1 << 16 and x > 0 and (oscillation_parameter(n, a) or -1 < a <= TRICOMI_PARAMETER)
            and t < 0.5 and
            -(a + 1) / 2 * math.log1p(-t * t) + 2 * N * (math.atanh(t) - t) <= 24.0)


TRICOMI = "tricomi-series"
# The plug-in takes Tricomi's series beyond oscillation_parameter up to this a.
TRICOMI_PARAMETER = 256.0


def binomial_at_zero(n, a):
    """(n + a choose n) to the nearest double."""
    with mpmath.workprec(2400):
        v = mpmath.binomial(mpmath.mpf(n) + mpmath.mpf(a), n)
        if v == 0:
            return 0.0
        if abs(v) > mpmath.mpf(2) ** 1024:
            return math.inf if v > 0 else -math.inf
        return float(v)


def zero_rows():
    """The rows at and next to x = 0 beyond degree 2^16 (zero, gsl_product,
    near_zero)."""
    out = []
    # x = 0 beyond the product loop (n > 2^16), with |a| from below n to 1e308,
    # both signs, and the switch point 2^16 / 2^16 + 1.
    zeros = []
    for n in (65536, 65537, 65538, 1 << 20, 1 << 30, 2147483647):
        dn = float(n)
        for a in (0.5, -0.5, -0.999, 3.0, 30.0, 1e5, dn - 1.0, dn, dn + 0.5, 1e27, 1e300, 1e308,
                  -1.5, -7.25, -dn, -dn + 0.5, -dn - 0.5, -dn - 0.75, -dn - 1.0, -dn - 2.0,
                  -dn - 2.5, -dn - 60.5, -2 * dn, -2 * dn - 1.0, -2 * dn - 1.5, -1e27, -1e300,
                  -1e308, -0.5 * dn - 0.5, -0.5 * dn + 0.5, -dn + 30.5):
            zeros.append((n, a))
    zeros.append((65537, -65536.5))
    # Values just below the double range, at n = 2^20 and a = -n - 1 - c.
    for c in (60.5, 61.25, 61.5, 65.5, 66.25, 66.5, 66.75, 67.0):
        zeros.append((1 << 20, -float(1 << 20) - 1.0 - c))
    # Logarithms of size 10^2 to 10^3 in each form (ln Gamma of the
    # parameter, the reflection, a <= -n - 1, a next to a negative integer),
    # where logarithms carried in double lose 1e-13 of the value.
    zeros += [(912656, 59.4175184735517), (5127791, 55.94707904985415),
              (1000000, 50.5), (19201676, -38.64855556717282), (585517, -54.000002718689764),
              (258456, -258385.74759100057), (43771678, -43771636.00004553),
              (9220830, -9220883.963193662), (211724631, 9.942471640724056)]
    for n, a in zeros:
        region = "gsl_product" if n == 65536 else "zero"
        out.append((region, n, a, 0.0, binomial_at_zero(n, a), math.nan))

    # 0 < n x <= (a + 1) / 4 beyond degree 2^16, where GSL's recurrence loses
    # about n^2 eps / 20: L_n^a(0) times the series about 0.
    for n, a, x in [(65537, 2.5388393631123796, 2.2250738585072014e-308), (65537, 0.0, 1e-7),
                    (100000, -0.5, 1e-9), (1000000, 2.5388393631123796, 1e-7),
                    (1000000, 0.0, 2.5e-7), (2000000, 2.5388393631123796, 2.2250738585072014e-308),
                    (2000000, -0.9, 1e-8), (1000000, 50.5, 1e-9), (1000000, 59.4175184735517, 1.5e-8)]:
        out.append(row_at("near_zero", n, a, x, envelope_is_value=True))
    return out


def rows():
    rng = random.Random(SEED)
    out = []

    # -1 < a < 0, x > 0: GSL's term-by-term sum.  The points of the measured
    # faults, then n over the whole range with x across the oscillatory
    # interval (0, 4n + 2a + 2) and beyond it.
    sums = [(30, -0.5, 40.0), (500, -0.5, 383.1186849557289), (1000, -0.5, 10.0),
            (5, -0.5, 3.0), (8, -0.75, 6.547579311430531), (23, -0.25, 30.0),
            (200, -0.999, 150.0), (10000, -0.5, 100.0), (10000, -1e-10, 39000.0),
            (10000, -0.9999999999, 1e-3)]
    for n in (5, 6, 9, 17, 40, 100, 250, 700, 2000, 5000, 10000):
        for _ in range(6 if n <= 2000 else 3):
            a = -rng.random()
            if a == -1.0 or a == 0.0:
                continue
            top = 4 * n + 2 * a + 2
            x = rng.uniform(0.0, 1.1 * top) if rng.random() < 0.85 else 10 ** rng.uniform(-6, 0)
            sums.append((n, a, x))
    for n, a, x in sums:
        out.append(row_at("sum", n, a, x))

    # GSL's large-degree form, n > 10^7; the first degree of the fast double
    # recurrence, 2^24 + 1, against the last of the extended one; and x < 0
    # beyond degree 2^20, where GSL's scaled sum loses digits.
    for n, a, x in [(10000001, 0.5, 100.0), (10000001, -0.5, 1.7), (16777216, -0.5, 100.0),
                    (16777217, -0.5, 100.0), (4194305, 0.5, -1e-6), (1048577, 0.5, -0.01)]:
        out.append(row_at("large", n, a, x))
    # Beyond 2^24 with 0 < x < 1: the Bessel form, with J from GSL (its
    # argument below 1000, and -1 < a < 0 through Y) and from Debye's
    # expansion; from a ~ 90 on the values are infinities of either sign, and
    # far below J's turning point (a = 1000, x = 10^-3), where GSL's J
    # underflows, +inf; and the last degree of the extended recurrence there.
    for n, a, x in [(16777217, -0.5, 1e-3), (16777217, 0.5, 0.5), (16777217, 0.0, 0.3),
                    (16777217, -0.5, 0.9), (16777217, 3.0, 0.01), (16777217, 10.0, 0.7),
                    (16777217, 30.0, 0.99), (16777217, 64.0, 0.5), (16777217, -0.999, 0.5),
                    (16777217, 100.0, 0.5), (16777217, 200.0, 0.05), (16777217, 300.0, 0.8),
                    (16777217, 1000.0, 1e-3)]:
        out.append(row_at("bessel", n, a, x))
    out.append(row_at("large", 16777216, 0.5, 0.5))
    # x < 0 at a degree beyond 2^16, with a parameter that is not a short
    # binary fraction, so that a rounded in a coefficient would show.
    for n, a, x in [(1048577, 0.3, -0.01), (1048577, 0.7, -2.5)]:
        out.append(row_at("degree", n, a, x))
    # Beyond 2^24 at x < 0 GSL's own scaled sum, about 1e-16 n ln n off.
    out.append(row_at("gsl_sum", 16777217, 0.5, -1e-6))

    # A large parameter where GSL scales its hypergeometric sum by a
    # difference of ln Gamma values (x < 0, or x > 0 below degree 5).
    for n in (2, 3, 4, 5, 10, 30, 300):
        for a in (1048577.0, 1.1e6, 1e9, 1e15, 1e20, 1e100, 1e300):
            for x in (-1.0, -1e3, 0.5, 7.0):
                if x > 0 and n >= 5 and a > 1e20:
                    continue
                # No zero nearby (for x < 0 every term has one sign; for x > 0
                # the constant term dominates), and the neighbours in the
                # degree differ from L_n by the factor a / n: the local
                # magnitude is the value itself.
                out.append(row_at("parameter", n, a, x, envelope_is_value=True))

    # Near and beyond the double range.
    ranges = [(367, 1.173101515752459, 10248.89540251443), (3, 0.0, 1e110), (2, 0.5, 1e300),
              (1901, -0.5446465441348445, -73.39183404745157), (100, 6.80690553975496, 75846.50168265044),
              (1000, 0.08184809515470737, 41560.60952188551), (2, 0.0, -1e200),
              (4, 2.5, -1.3e77), (5, 0.5, 1.7e308), (2, 1e308, 1e308), (20, 0.5, 1e15),
              (60, 3.0, 400.0), (300, 0.0, -2500.0), (3, 1e200, -1e-300), (2, -0.5, 1.0e154),
              (2, 0.0, 1.8961503816218355e154), (9, 0.25, -3.2e34),
              (5, 0.5, 1.0758e62), (2, 0.5, 1.4142135623730951e154), (1000, 0.5, 1e308),
              (1001, 0.5, -1.7e308)]
    for n, a, x in ranges:
        out.append(row_at("range", n, a, x))

    out += zero_rows()

    # Degrees beyond 2^24 where one term is known to dominate: for x > 0
    # beyond the zeros (all below 4n + 2a + 2) the sign is (-1)^n and
    # |L| >= (x - 4n - 2a - 2)^n / n!; for x < 0 and a > -1 every term is
    # positive and L exceeds its top term |x|^n / n!; for a >> n |x| the
    # constant term (n + a choose n) leads.  Each value is written only when
    # that bound (in mpmath) is beyond the double range.
    for n, a, x in [(16777217, 0.5, 1e30), (16777217, 0.5, -1e30), (16777218, 0.5, 1e30),
                    (16777217, 1e30, 5.0), (16777217, -1e30, 5.0), (16777218, -1e30, 5.0),
                    (16777217, -5.0, 1e30), (16777218, -5.0, 1e30)]:
        with mpmath.workprec(200):
            N, A, X = mpmath.mpf(n), mpmath.mpf(a), mpmath.mpf(x)
            if abs(X) > abs(A):
                # Beyond the zeros, or (any a) the top term exceeds the sum of
                # the others 2^9-fold: r = n (n + |a|) / |x| <= 2^-10.
                lnbound = N * mpmath.log(abs(X) - 4 * N - 2 * abs(A) - 2) - mpmath.loggamma(N + 1)
                if a <= -1:
                    assert N * (N + abs(A)) / abs(X) < mpmath.mpf(2) ** -10
                sign = 1 if x < 0 or n % 2 == 0 else -1
            else:
                lnbound = N * mpmath.log((abs(A) - N) / N)
                corr = N * abs(X) / (abs(A) - N)
                assert corr < 2**-10
                sign = 1 if a > 0 or n % 2 == 0 else -1
            assert lnbound > 1000
        out.append(("range", n, a, x, sign * math.inf, math.inf))
    # Beyond 2^24 with a and x of one size, where the product of the first
    # coefficients 2k + 1 + a - x leads: with G = |a - x| - 2n - 1 and
    # n (n + |a|) <= 2^-11 G^2 every ratio L_k / L_(k-1) times k stays within
    # 2^-10 of its coefficient, so L_n has the sign of (a - x)^n and a size
    # of at least (G/2)^n / n!.
    for n, a, x in [(16777217, 1e31, 2e31), (16777218, 1e31, 2e31), (16777217, 3e200, 1e200),
                    (16777217, 1e200, 3e200)]:
        with mpmath.workprec(200):
            N, A, X = mpmath.mpf(n), mpmath.mpf(a), mpmath.mpf(x)
            G = abs(A - X) - 2 * N - 1
            assert G > 0 and N * (N + abs(A)) <= G * G / 2**11
            assert N * mpmath.log(G / 2) - mpmath.loggamma(N + 1) > 1000
            sign = 1 if a > x or n % 2 == 0 else -1
        out.append(("range", n, a, x, sign * math.inf, math.inf))


    # Beyond degree 2^16, -1 < a <= 64, x > 0 up to where the majorant of
    # Tricomi's series reaches e^24: the series.  First at degrees the exact
    # recurrence reaches, as a check of the series (the measured slow and
    # imprecise calls among them); then the slow calls beyond, the last
    # degree, a = 64, points just inside the bound of the majorant, and
    # random points over the degrees up to INT_MAX (outside n > 2^24,
    # 0 < x < 1, the older Bessel form's region).
    for n, a, x in [(65537, 0.5, 40.0), (65537, -0.5, 1e-3), (65537, 64.0, 5.0),
                    (65537, -0.999, 150.0), (131073, 2.0, 1.5), (1000001, -0.5, 150.0),
                    (1283290, 4.010313491156971, 0.0028347157872183225)]:
        assert tricomi_applies(n, a, x)
        out.append(row_at("tricomi", n, a, x))
    series = [(67108864, 2.0, 1.5), (16777216, 0.5, 5.0), (2147483647, -0.5, 1.0),
              (2147483647, 0.5, 1.0), (10000001, 0.5, 100.0), (2147483647, 64.0, 6000.0),
              (2147483647, -0.75, 3000.0), (16777216, 64.0, 1e-3), (65537, 0.5, 1e-4)]
    for n in (65537, 1 << 20, 16777217, 1 << 28, 2147483647):
        for a in (-0.5, 20.0):
            # Just inside ln M = 24 (x^(3/2) / (12 sqrt N) is most of it).
            lo, hi = 1.0, 1e4
            for _ in range(200):
                mid = (lo + hi) / 2
                lo, hi = (mid, hi) if tricomi_applies(n, a, mid) else (lo, mid)
            series.append((n, a, 0.999 * lo))
    while len(series) < 60:
        n = int(2 ** rng.uniform(16, 31)) + 1
        a = rng.choice([rng.uniform(-1, 1), rng.uniform(-1, 64), rng.uniform(-1, 5)])
        N = n + (a + 1) / 2
        top = (144 * N) ** (1 / 3)
        x = rng.choice([top * rng.random(), 10 ** rng.uniform(-6, 0), top * rng.uniform(0.8, 1.0)])
        if not tricomi_applies(n, a, x) or n * x <= (a + 1) / 4 or (n > 1 << 24 and x < 1):
            continue
        series.append((n, a, x))
    for n, a, x in series:
        assert tricomi_applies(n, a, x) and n * x > (a + 1) / 4, (n, a, x)
        out.append((TRICOMI, n, a, x))

    # Beyond the series, inside the oscillation and through the turning
    # point 4N, where |L| is far beyond the double range except within a
    # tiny distance of its zeros: the sign, by the exact recurrence.  Random
    # points across the interval and a band of width 40 N^(1/3) about 4N.
    for n in (65537, 100001, 131073, 262145):
        for a in (-0.5, 0.5, 3.0, 20.0, 64.0):
            N = n + (a + 1) / 2
            start = 2000.0
            for _ in range(3):
                out.append(row_at("sign", n, a, rng.uniform(start, 4 * N)))
            for _ in range(3):
                out.append(row_at("sign", n, a, 4 * N + rng.uniform(-20, 8) * N ** (1 / 3)))

    # Infinite arguments: the limit of (a - x)^n / n!.
    inf = math.inf
    for n, a, x in [(2, 0.5, inf), (5, 0.5, inf), (5, 0.5, -inf), (4, inf, 3.0), (3, -inf, 3.0),
                    (4, -inf, 0.0), (3, inf, -inf), (3, -inf, inf), (2, inf, inf),
                    (2, -inf, -inf), (1, 0.5, inf), (70000, -inf, 0.0), (70001, -inf, 0.0),
                    (1 << 30, 0.5, -inf)]:
        u = a - x
        if math.isnan(u):
            v = math.nan
        elif u > 0 or n % 2 == 0:
            v = inf
        else:
            v = -inf
        out.append(("infinite", n, a, x, v, math.nan))
    return out


def series_sum(n, a, x, prec):
    """L_n^a(x) = sum_k (n + a choose n - k) (-x)^k / k! in mpmath at `prec`
    bits beyond the cancellation: the terms from the first non-zero one, each
    from the last by the exact ratio (n - k)(-x) / ((k + 1)(a + k + 1)),
    until the ratios have fallen below 1/2 for good and a term is below
    2^-prec of the sum.  Returns (value, largest term) as mpf, or +-inf once a
    sum of terms of one sign passes 2^1100."""
    with mpmath.workprec(prec):
        A, X = mpmath.mpf(a), mpmath.mpf(x)
        k0 = int(-a) if (a < 0 and a == math.floor(a) and -a <= n) else 0
        if a <= -n - 1:
            # (n + a choose n) = (-1)^n (n + c choose n), c = -a - 1 - n, with
            # n + c held exactly.
            with mpmath.workprec(prec + 1100):
                c = -A - 1 - n
                term = (-1) ** n * mpmath.binomial(n + c, n)
        else:
            term = mpmath.binomial(n + A, n - k0) * (-X) ** k0 / mpmath.factorial(k0)
        one_sign = (x < 0 and (a > -1 or k0 > 0)) or (x > 0 and a < -n)
        total, largest = term, abs(term)
        for k in range(k0, n):
            ratio = (n - k) * (-X) / ((k + 1) * (A + k + 1))
            term *= ratio
            total += term
            largest = max(largest, abs(term))
            if one_sign and abs(total) > mpmath.mpf(2) ** 1100:
                return (mpmath.inf if total > 0 else -mpmath.inf), largest
            if (abs(term) < abs(total) * mpmath.mpf(2) ** -prec and abs(ratio) < 0.5
                    and (A + k + 1 > 0 or A + n < 0)):
                break
        return total, largest


def series_row(item):
    """A row of the region `outer` by series_sum, kept when two runs (the
    second at twice the precision) round to the same double."""
    region, n, a, x = item
    results = []
    for prec in (160, 320):
        v, largest = series_sum(n, a, x, prec)
        if mpmath.isinf(v):
            results.append(float(v))
            continue
        # More precision where the terms cancel.
        if v != 0:
            extra = max(0, int(mpmath.log(largest / abs(v), 2)) + 8)
            if extra > 0:
                v, _ = series_sum(n, a, x, prec + extra)
        results.append(to_double_mpf(v))
    if results[0] != results[1] and not (math.isnan(results[0]) and math.isnan(results[1])):
        return None
    return (region, n, a, x, results[1], math.nan)


def to_double_mpf(v):
    """The double nearest to an mpf, +-inf beyond the range, a signed zero
    below half the least subnormal."""
    if v == 0:
        return 0.0
    if abs(v) >= mpmath.mpf(2) ** 1024 * (1 - mpmath.mpf(2) ** -54):
        return math.inf if v > 0 else -math.inf
    if abs(v) <= mpmath.mpf(2) ** -1075:
        return 0.0 if v > 0 else -0.0
    return float(v)


def exact_sign_row(item):
    """A row whose value is the infinity of the sign of L_n^a(x), a and x
    integers (doubles beyond 2^53), from the exact integer recurrence of
    l_k = k! L_k, kept only where the size bound below shows |L| > 2^1100."""
    region, n, a, x = item
    A, X = int(a), int(x)
    lm, l = 1, 1 + A - X
    for k in range(1, n):
        lm, l = l, (2 * k + 1 + A - X) * l - k * (k + A) * lm
    assert l != 0
    # |L| = |l_n| / n!: log2 |l_n| from its bit length.
    assert l.bit_length() - 1 - mpmath.log(mpmath.factorial(n), 2) > 1100
    return (region, n, a, x, math.inf if l > 0 else -math.inf, math.inf)


def outer_rows():
    """Rows of the region `outer` (laguerre/outer.cpp): the series about 0
    where its terms have one sign (x < 0, a > -1; x > 0, a < -n) or few and
    without cancellation (a <= -1), the turning-point bound, and the sign of
    the band x ~ a beyond |a| = 2^100.  Returns (series items, recurrence
    items, exact-sign items)."""
    series = []
    for n in (65537, 100000, 1000000, 16777217, 176723311, 1 << 30, 2147483647):
        for a in (0.5, -0.5, -0.999, 3.0, 30.2, 310.1874526945432):
            for x in (-1e-9, -1e-6, -1e-4, -0.0005215084905329006, -0.01, -1.0):
                series.append((n, a, x))
    series += [(70000, -70000.5, 0.3), (70000, -75000.25, 1e-3), (65537, -65538.0, 2.5),
               (16549407, -1.7976931348623157e308, 0.99999995562182775),
               (14745603, -16768845.0, 7.95e-322), (65537, -1.5, -0.001), (65537, -2.0, -0.5),
               (1000000, -7.25, -0.002), (2147483647, -1.5, -1e-7), (5, -3.0, 1e-120),
               (5, -3.0, 1e-100), (70000, -3.5, 1e-4), (1048576, -10.5, 1e-5),
               (65537, 1e4, -1e-3), (16777217, -2.0, -1e-30), (16777217, -2.0, -1e30),
               (65537, -0.99999999, -2e-3)]
    recurrence = [(10000, 0.5, 1e5), (65537, 0.5, 4 * 65537 + 1.0 - 3.0),
                  (65538, -0.5, 4 * 65538 - 1.0 - 3.0), (1000, 2.0, 4 * 1000 + 4.0 - 3.0)]
    exact = []
    big = float(2**101 + 2**60)
    step = 2.0**49  # the spacing of the doubles near 2^101
    for n in (65537, 65538):
        R = math.sqrt((2 * n + 1) * (2 * n + 2 * big + 1))
        for d in (0.0, step, -step, 0.37 * R, -0.61 * R, 0.93 * R, 2.9 * R, -2.9 * R):
            exact.append((n, big, float(big + round(d / step) * step)))
        for d in (0.0, step, -step, 1e20):
            exact.append((n, -big, float(-big + round(d / step) * step)))
    return ([("outer", *t) for t in series], [row_at("outer", *t) for t in recurrence],
            [("outer", *t) for t in exact])


def laguerre_triple_mp(n, a, x, bits):
    """L_{n-1}, L_n, L_{n+1} by the recurrence in mpmath floating point at
    `bits` bits (its exponent unbounded: the values far beyond the double
    range are carried as they are; the fixed-point form would carry every
    bit of their integer part)."""
    with mpmath.workprec(bits):
        a, x = mpmath.mpf(a), mpmath.mpf(x)
        prev, cur = mpmath.mpf(1), 1 + a - x
        pprev = None
        for k in range(1, n + 1):
            pprev, prev, cur = prev, cur, ((2 * k + 1 + a - x) * cur - (k + a) * prev) / (k + 1)
        return pprev, prev, cur


def sign_mp_row(item):
    """A row of the region sign by laguerre_triple_mp at 256 and 320 bits,
    kept when both round L_(n-1), L_n, L_(n+1) to the same doubles."""
    _, n, a, x = item
    t1 = laguerre_triple_mp(n, a, x, 256)
    t2 = laguerre_triple_mp(n, a, x, 320)
    if any(to_double_mpf(u) != to_double_mpf(v) for u, v in zip(t1, t2)):
        return None
    env = max(abs(v) for v in t2)
    return ("sign", n, a, x, to_double_mpf(t2[1]), to_double_mpf(env))


def hypergeometric_sum(n, a, x, prec):
    """L_n^a(x) = (n + a choose n) sum_k (-n)_k x^k / ((a + 1)_k k!) at `prec`
    bits, summed past the largest term, near k = sqrt(n x), until a term no
    longer moves the sum; the terms reach about e^(2 sqrt(n x)), which the
    caller's precision must hold beyond the value."""
    with mpmath.workprec(prec):
        a, x = mpmath.mpf(a), mpmath.mpf(x)
        term, s, k = mpmath.mpf(1), mpmath.mpf(1), 0
        while True:
            term *= (k - n) * x / ((a + 1 + k) * (k + 1))
            k += 1
            s += term
            if term == 0 or (k * k > n * x and abs(term) < abs(s) * mpmath.mpf(2) ** -prec):
                break
        return mpmath.binomial(n + a, n) * s


def compute_bessel_row(item):
    """A row of the region bessel beyond the recurrence's reach: Tricomi's
    series (mpmath's own J) at n - 1, n, n + 1, checked against the
    hypergeometric sum of L_n at 400 bits beyond its largest term."""
    _, n, a, x = item
    row = compute_tricomi_row((TRICOMI, n, a, x))
    prec = 400 + int(3 * math.sqrt(n * x))
    with mpmath.workprec(prec):
        check = hypergeometric_sum(n, a, x, prec)
        assert to_double(check) == row[4], (n, a, x, check, row)
    return ("bessel",) + row[1:]


def bessel_rows():
    """Rows of the Bessel form (n > 2^24, 0 < x < 1) at parameters within
    10^-12 to 10^-1.5 of an integer and at the two degrees where GSL's J_nu,
    at orders near integers above 14, was 3.3e-9 and 5.8e-9 off; most with
    w = 2 sqrt(N x) <= 1000, where Debye's expansion does not answer."""
    rng = random.Random(SEED + 25)
    out = [("bessel-mp", 1083213778, 19.031990550801048, 1.996552267107615e-08),
           ("bessel-mp", 1538061414, 15.97114592278945, 1.8930106201629118e-08),
           ("bessel-mp", 2147483647, -1e-9, 3e-7), ("bessel-mp", 1234567891, -0.9999999999, 1e-6),
           ("bessel-mp", 2000000000, 0.999999999999, 1e-4), ("bessel-mp", 2000000000, 1e-12, 1e-5),
           ("bessel-mp", 123456789, 14.999999999, 0.002), ("bessel-mp", 987654321, 16.000000001, 3e-4)]
    while len(out) < 36:
        n = rng.randint((1 << 24) + 1, 2147483647)
        k = rng.randint(-1, 40)
        f = 10 ** rng.uniform(-12, -1.5)
        a = k + f if rng.random() < 0.5 or k == -1 else k - f
        if not -1 < a:
            continue
        lo = 1.5 * (a + 1) / (4 * n)
        hi = min(0.999, (1000 / 2) ** 2 / n) if rng.random() < 0.8 else 0.999
        if not lo < hi:
            continue
        x = math.exp(rng.uniform(math.log(lo), math.log(hi)))
        # |L| is about (2n/w)^a |J_a(w)|: keep the values that are doubles.
        if a * math.log(n / math.sqrt(n * x)) < 700:
            out.append(("bessel-mp", n, a, x))
    return out


def twofold_rows():
    """Rows of Tricomi's series beyond 2^30 at x from 100 to 1400, where
    w = 2 sqrt(N x) ~ 10^6 and its low part beyond long double moves the
    value by some 10^-14 of the envelope."""
    rng = random.Random(SEED + 30)
    out = []
    while len(out) < 12:
        n = rng.randint(1 << 30, 2147483647)
        a = rng.uniform(-1, 30)
        x = rng.uniform(100, 1400)
        if a > -1 and tricomi_applies(n, a, x):
            out.append((TRICOMI, n, a, x))
    return out


def pin_row(item):
    """A row of pin_rows: each by the method its kind names."""
    kind, region, n, a, x = item
    if kind == "exact":
        return compute_row(row_at(region, n, a, x))
    if kind == "exact-value": # the envelope the value itself: its neighbours overflow
        return compute_row(row_at(region, n, a, x, envelope_is_value=True))
    if kind == "series":
        return series_row((region, n, a, x))
    if kind == "recurrence-mp":
        row = sign_mp_row(("sign-mp", n, a, x))
        return None if row is None else (region,) + row[1:]
    if kind == "tricomi-mp":
        row = compute_tricomi_row((TRICOMI, n, a, x))
        return row if region == "tricomi" else (region,) + row[1:]
    assert kind == "infinite"
    return (region, n, a, x, -math.inf if n % 2 != 0 and a - x < 0 else math.inf, math.nan)


def wide_rows():
    """Finite values of Tricomi's series with 14 < ln M <= 24 near its end at
    the lowest degrees (x from 1250 to 1440 at n up to 80000)."""
    rng = random.Random(SEED + 27)
    out = []
    while len(out) < 8:
        n = rng.randint(65537, 80000)
        a = rng.uniform(-1, 12)
        x = rng.uniform(1250, 1440)
        if a > -1 and tricomi_applies(n, a, x) and 14 < ln_majorant(n, a, x):
            out.append(("tricomi-mp", "tricomi", n, a, x))
    return out


def pin_rows():
    """Single calls at the edges of gsl_Lna's dispatch and of its sign forms,
    each by a method of its own (the recurrence in exact or mpmath arithmetic,
    the series about 0, Tricomi's series with mpmath's J), not by the
    plug-in's method there."""
    return [
        # -1 < a < 0 from degree 5 is the recurrence's: GSL's sum is 1.2e-14
        # of the envelope off here.
        ("exact", "sum", 5, -0.01155079971789763, 6.839352138378899),
        # a = -1 itself, where GSL's sum cancels as well and reports success
        # (L_50^(-1)(30) = 1.5e5, GSL -5.8e9), or reports an underflow.
        ("exact", "sum", 50, -1.0, 30.0),
        ("exact", "sum", 200, -1.0, 5.0),
        ("exact", "sum", 200, -1.0, 0.5),
        ("exact", "sum", 400, -1.0, 100.0),
        ("exact", "sum", 7, -1.0, 3.3),
        # 0.025 (a + 1) < n x <= (a + 1)/4 beyond 2^24: the closed form times
        # the series about 0.
        ("tricomi-mp", "near_zero", 1497539542, 21.975483023715285, 3.742717755805786e-09),
        ("infinite", "infinite", 1, -math.inf, -2.0),
        # Finite in the last binade, and beyond the turning point at a low
        # degree.
        ("exact-value", "range", 300, -0.5, 1535.3179566890033),
        ("exact", "gsl", 269, 14.981909551502259, 1115.1010063185938),
        # -2n - 1 <= a < -n - 1, the series about 0.
        ("series", "outer", 1636226808, -1636226811.1305099, 1.090465020287187e-05),
        # Signs inside the oscillation: the Bessel form for 2N < x <= 3N, the
        # Airy form where its argument passes 40, the two-turning-point band
        # next to a first zero.
        ("recurrence-mp", "sign", 85273, 41.66586105280957, 232700.62501708601),
        ("recurrence-mp", "sign", 90809, 36.57025725333271, 356951.50031858706),
        ("recurrence-mp", "sign", 81860, 42.006147393508826, 323049.91882992967),
        ("recurrence-mp", "turning", 189473, 2324.748936214773, 7.948918208658206),
        ("recurrence-mp", "turning", 250390, 9047.582594534046, 1019204.4147282948),
        # Beyond 2^24 with w/2 < a <= w, where GSL's J_a answers the Bessel form.
        ("tricomi-mp", "bessel", 184773128, 4942.800674149811, 0.0332448483586009),
        # Tricomi's series where its majorant lies between e^16 and e^24, and
        # near x = 1.
        ("tricomi-mp", "tricomi", 66462, 11.353682699095678, 1357.9664954256868),
        ("tricomi-mp", "tricomi", 248792, 0.9043582684627827, 0.9947253152329163),
    ] + wide_rows()


def compute_row_or_none(item):
    """compute_row, or None where mpmath's J does not converge (at orders of
    thousands)."""
    try:
        if item[0] == "sign-mp":
            return sign_mp_row(item)
        if item[0] == "turning-mp":
            return turning_mp_row(item)
        if item[0] == "bessel-mp":
            return compute_bessel_row(item)
        return compute_row(item)
    except mpmath.libmp.NoConvergence:
        return None


def parameter_rows():
    """Rows for a > 64 where 16 a^2 <= n (laguerre_oscillation_parameter):
    Tricomi's series (mpmath) and, beyond it, the sign forms (the exact
    recurrence); and rows just beyond the bound, where the recurrence still
    answers, on both sides of it at three degrees."""
    rng = random.Random(SEED + 1)
    out = []
    for n, a in [(262145, 128.0), (262145, 100.0), (1 << 20, 256.0), (1048577, 180.0),
                 (2672797, 192.67469364665953), (29711598, 170.03173664373705),
                 (1757755042, 862.03272787244839), (2147483647, 11585.0)]:
        assert oscillation_parameter(n, a)
        N = n + (a + 1) / 2
        top = 1.0
        while tricomi_applies(n, a, 2 * top):
            top *= 2
        for x in (0.999 * top, top * rng.random(), math.exp(rng.uniform(
                math.log((a + 1) / (4 * n)) + 0.1, math.log(top)))):
            if tricomi_applies(n, a, x) and n * x > (a + 1) / 4 and not (n > 1 << 24 and x < 1):
                out.append((TRICOMI, n, a, x))
        if n <= 1 << 20:
            for _ in range(3):
                out.append(("sign-mp", n, a, rng.uniform(2 * top, 4 * N)))
            out.append(("sign-mp", n, a, 4 * N + rng.uniform(-20, 8) * N ** (1 / 3)))
    # Just beyond the bound (16 a^2 > n): the recurrence's values.
    for n, a in [(65537, 64.01), (262145, 128.01), (262145, 200.0)]:
        assert not oscillation_parameter(n, a)
        N = n + (a + 1) / 2
        for x in (rng.uniform(3000, 3 * N), rng.uniform(3 * N, 4 * N)):
            out.append(("sign-mp", n, a, x))
    return out


def turning_mp_row(item):
    """A row for a > 64 with 16 a^2 > n beyond 2^16, by laguerre_triple_mp at
    256 and 320 bits (kept when both round L_(n-1), L_n, L_(n+1) to the same
    doubles): the region turning where L_n lies beyond the double range (its
    signed infinity), tricomi where it is finite (the plug-in's series
    answers there)."""
    _, n, a, x = item
    t1 = laguerre_triple_mp(n, a, x, 256)
    t2 = laguerre_triple_mp(n, a, x, 320)
    if any(to_double_mpf(u) != to_double_mpf(v) for u, v in zip(t1, t2)):
        return None
    value, env = to_double_mpf(t2[1]), to_double_mpf(max(abs(v) for v in t2))
    if math.isinf(value):
        return ("turning", n, a, x, value, math.inf)
    if math.isinf(env):
        return None  # within e^-(ln|L| - 709) of a zero: no sign is promised
    return ("tricomi", n, a, x, value, env)


def turning_rows():
    """Points for a > 64 with 16 a^2 > n beyond degree 2^16, where the
    plug-in takes Tricomi's series up to a = 256 and beyond it the sign of
    the Airy form about the two turning points p, q = 2N -+ S,
    S^2 = (2n + 1)(2n + 2a + 1): at each of p and q within a few times
    their Airy scale, below p, between them, in the band x ~ a, and within
    the series' reach at its finite values (a just above the bound).  The
    degrees are those the recurrence in mpmath reaches in seconds (2^16 + 1
    to 2^20 + 1, a few at 2^22 + 1)."""
    rng = random.Random(SEED + 2)
    out = []
    degrees = [65537] * 10 + [131073] * 6 + [262145] * 6 + [1048577] * 2 + [4194305]
    for n in degrees:
        lo = max(64.0, math.sqrt(n) / 4) * (1 + 1e-9)
        for _ in range(8 if n < 1 << 20 else 3):
            r = rng.random()
            if r < 0.35:
                a = lo * math.exp(rng.uniform(0, math.log(256 / lo))) if lo < 256 else lo * 1.5
            elif r < 0.5:
                a = rng.uniform(256.0, 300.0)
            else:
                a = math.exp(rng.uniform(math.log(lo), math.log(1e12)))
            N = n + (a + 1) / 2
            S = math.sqrt((2 * n + 1) * (2 * n + 2 * a + 1))
            q = 2 * N + S
            p = a * a / q
            k = rng.random()
            if k < 0.2:
                x = p + rng.uniform(-4, 4) * max(p, 1.0) ** (1 / 3)
            elif k < 0.4:
                x = q + rng.uniform(-4, 4) * q ** (1 / 3)
            elif k < 0.5:
                x = p * rng.uniform(0.05, 0.95)
            elif k < 0.6:
                x = a + rng.uniform(-2, 2) * math.sqrt(n * a)
            elif k < 0.75 and a <= 256:
                x = math.exp(rng.uniform(math.log(max(1.0, p)), math.log(2000.0)))
            else:
                x = rng.uniform(p, q)
            if 0 < x <= 4 * N:
                out.append(("turning-mp", n, a, x))
    return out


def append(path, added, drop_region=None, drop_points=frozenset()):
    """Appends rows to the table at path, keeping its rows as they are except
    those of drop_region and those at drop_points (n, a, x), which the new
    rows replace."""
    def dropped(line):
        r = line.split("\t")
        return r[0] == drop_region or (int(r[1]), float(r[2]), float(r[3])) in drop_points

    with open(path) as f:
        keep = [line for line in f if not line.startswith("#") and not dropped(line)]
    with open(path, "w") as f:
        f.write("# region\tn\ta\tx\tvalue\tenvelope  (tools/laguerre_reference.py)\n")
        f.writelines(keep)
        for region, n, a, x, v, env in added:
            f.write(f"{region}\t{n}\t{a!r}\t{x!r}\t{v!r}\t{env!r}\n")


def write(path, computed):
    with open(path, "w") as f:
        f.write("# region\tn\ta\tx\tvalue\tenvelope  (tools/laguerre_reference.py)\n")
        for region, n, a, x, v, env in [r for r in computed if r is not None]:
            f.write(f"{region}\t{n}\t{a!r}\t{x!r}\t{v!r}\t{env!r}\n")


def main():
    """Usage: laguerre_reference.py [--outer] [out.tsv].  With --outer only
    the rows of the region `outer` are computed again, and the other rows of
    the file are kept as they are (the full run takes hours); --zero computes
    the rows of zero_rows again in place of the rows at their points."""
    args = sys.argv[1:]
    only_outer = "--outer" in args
    only_parameter = "--parameter" in args
    only_turning = "--turning" in args
    only_bessel = "--bessel" in args
    only_twofold = "--twofold" in args
    only_pins = "--pins" in args
    only_zero = "--zero" in args
    args = [a for a in args
            if a not in ("--outer", "--parameter", "--turning", "--bessel", "--twofold", "--pins",
                         "--zero")]
    path = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "laguerre.tsv")
    series, recurrence, exact = outer_rows()
    with multiprocessing.Pool() as pool:
        if only_bessel:
            append(path, [r for r in pool.map(compute_bessel_row, bessel_rows(), chunksize=1)])
            return
        if only_pins:
            append(path, [r for r in pool.map(pin_row, pin_rows(), chunksize=1) if r is not None])
            return
        if only_zero:
            added = [r for r in pool.map(compute_row, zero_rows(), chunksize=1) if r is not None]
            append(path, added, drop_points={(n, a, x) for _, n, a, x, _, _ in added})
            return
        if only_twofold:
            append(path, pool.map(compute_tricomi_row, twofold_rows(), chunksize=1))
            return
        if only_turning:
            added = [r for r in pool.map(compute_row_or_none, turning_rows(), chunksize=1)
                     if r is not None]
            append(path, added, drop_region="turning")
            return
        if only_parameter:
            added = [r for r in pool.map(compute_row_or_none, parameter_rows(), chunksize=1)
                     if r is not None and (r[0] != "sign" or math.isinf(r[4]))]
            append(path, added)
            return
        if only_outer:
            kept = []
            with open(path) as f:
                for line in f:
                    if line.startswith("#"):
                        continue
                    r = line.rstrip("\n").split("\t")
                    if r[0] != "outer":
                        kept.append((r[0], int(r[1]), float(r[2]), float(r[3]), float(r[4]),
                                     float(r[5])))
        else:
            kept = (pool.map(compute_row, rows(), chunksize=1) +
                    [r for r in pool.map(compute_row_or_none, parameter_rows(), chunksize=1)
                     if r is not None and (r[0] != "sign" or math.isinf(r[4]))] +
                    [r for r in pool.map(compute_row_or_none, turning_rows(), chunksize=1)
                     if r is not None] +
                    pool.map(compute_bessel_row, bessel_rows(), chunksize=1) +
                    pool.map(compute_tricomi_row, twofold_rows(), chunksize=1) +
                    [r for r in pool.map(pin_row, pin_rows(), chunksize=1) if r is not None])
        outer = (pool.map(series_row, series, chunksize=1) +
                 pool.map(compute_row, recurrence, chunksize=1) +
                 pool.map(exact_sign_row, exact, chunksize=1))
    write(path, kept + outer)


if __name__ == "__main__":
    main()
