#!/usr/bin/python3
"""Reference table of the Legendre functions P_n(x) and P_n^m(x).

    P_n^m(x) = (-1)^m (1 - x^2)^(m/2) d^m/dx^m P_n(x)   (Condon-Shortley phase)

Writes tests/data/legendre.tsv (or the path given as the first argument), one
row a point:

    function  n  m  x  value  magnitude

`value` is the true value rounded to double (an infinity of the true sign
where it is beyond the double range, zero where it is below it); `magnitude`
is the local size of the function, the scale against which an error near a
zero of P_n^m is measured: the largest of |P_n^m(x)| and its neighbours in
the degree brought to the normalisation of degree n,
|P_{n+1}^m| sqrt((n + 1 - m)/(n + 1 + m)) and |P_{n-1}^m| sqrt((n + m)/(n - m))
(the normalised functions sqrt((l - m)!/(l + m)!) P_l^m share one envelope);
for n = m, where P_m^m has no zero inside (-1, 1), |P_m^m(x)| itself.  For
gsl_Pn the column m is 0.

P_n^m comes from P_m^m = (-1)^m (2m - 1)!! (1 - x^2)^(m/2) and the upward
recurrence (l - m) P_l^m = (2l - 1) x P_{l-1}^m - (l + m - 1) P_{l-2}^m in
mpmath floats, whose exponent range is unbounded; at x = 0 from the closed
form P_n^m(0) = 2^m sqrt(pi) / (Gamma((n - m)/2 + 1) Gamma((1 - n - m)/2)).
P_n for large n near x = -1 comes from mpmath's hypergeometric series
P_n(x) = (-1)^n 2F1(-n, n + 1; 1; (1 + x)/2), which converges quickly there.
Degrees of 2^30 and more with m >= 1 and 0 < |x| < 1 lie beyond any
recurrence in mpmath: there the value comes from the expansion in the degree
(large_degree below; checked against the recurrence at degrees 2000 to 5000
to 2^-180 first), summed at 256 bits until its terms are below 2^-230, where
its magnitude column is the amplitude of the leading term.  Nearer to
x = +-1, where that expansion does not converge, the value comes from the
terminating series
    P_n^m(x) = (-1)^m (n+m)!/((n-m)! m! 2^m) (1 - x^2)^(m/2)
               2F1(m - n, n + m + 1; m + 1; (1 - x)/2)
(for x < 0 at -x, times (-1)^(n+m)), summed until its terms are below
2^-prec of the largest, at a precision doubled until two runs agree to 2^-80
(the terms cancel by up to e^(2 (n + 1/2) t), t = acos |x|); its magnitude
column is the amplitude of the Bessel function that P_n^m follows there,
(n+m)!/((n-m)! k^m) sqrt(t / sin t) sqrt(J_m(k t)^2 + Y_m(k t)^2),
k^2 = (n + 1/2)^2 - (m^2 - 1/4)/3, or |P_n^m| where that is larger (|P_n^m|
itself below J's turning point, k t < m, and beyond the double range); and
for n - m up to 10^5 from the recurrence above.
Every value is computed at 256 and at 384 bits; a row is written only when the
two agree to 2^-200 of the magnitude.  The point set is fixed: running the
script again writes the same file.

Near the turning point beyond 2^17 steps of GSL's recurrence
(turning_zone_points) the values come from the same recurrence in
fixed-point integers (assoc_fixed), at 2^-256, 2^-512, ... until two runs in
a row agree to 2^-200 of the magnitude.

Usage: /usr/bin/python3 tools/legendre_reference.py [out.tsv]
       /usr/bin/python3 tools/legendre_reference.py --pins [out.tsv]
           (only the rows of pin_points(), likewise)
       /usr/bin/python3 tools/legendre_reference.py --turning-zone [out.tsv]
           (only the rows of turning_zone_points, in place of the same
           points' rows, at the end of the table)
"""

import math
import multiprocessing
import os
import random
import sys

import mpmath
from mpmath import mp, mpf


def assoc(n, m, x):
    """P_{n-1}^m, P_n^m, P_{n+1}^m at x (None where l < m), current precision."""
    xm = mpf(x)
    if x == 0.0:
        def at0(l):
            if l < m:
                return None
            return (2 ** m * mpmath.sqrt(mp.pi) * mpmath.rgamma(mpf(l - m) / 2 + 1)
                    * mpmath.rgamma(mpf(1 - l - m) / 2))
        return at0(n - 1), at0(n), at0(n + 1)
    if abs(x) == 1.0 and m > 0:
        return (None if n - 1 < m else mpf(0)), mpf(0), mpf(0)
    w = (1 - xm) * (1 + xm)
    p_mm = (-1) ** m * mpmath.fac2(2 * m - 1) * mpmath.power(w, mpf(m) / 2) if m else mpf(1)
    vals = {m: p_mm}
    p0, p1 = p_mm, (2 * m + 1) * xm * p_mm
    vals[m + 1] = p1
    for l in range(m + 2, n + 2):
        p0, p1 = p1, ((2 * l - 1) * xm * p1 - (l + m - 1) * p0) / (l - m)
        if l >= n - 1:
            vals[l] = p1
    return vals.get(n - 1), vals[n], vals[n + 1]


def plain(n, x):
    """P_{n-1}, P_n, P_{n+1} at x near -1, current precision."""
    y = -mpf(x)
    def p(l):
        return (-1) ** l * mpmath.hyp2f1(-l, l + 1, 1, (1 - y) / 2, maxterms=10 ** 7)
    return p(n - 1), p(n), p(n + 1)


def large_degree(n, m, x):
    """(P_n^m(x), its envelope) from the expansion in the degree,
    P_n^m(cos t) = 2/sqrt(pi) Gamma(n + m + 1)/Gamma(n + 3/2)
                   sum_k u_k cos((n + k + 1/2) t - (k + 1/2) pi/2 + m pi/2) / sqrt(2 sin t),
    u_0 = 1, u_{k+1} = u_k (k + 1/2 + m)(k + 1/2 - m) / ((k + 1)(n + k + 3/2) 2 sin t),
    summed until a term is below 2^-230 of the envelope."""
    t = mpmath.acos(mpf(x))
    s = mpmath.sin(t)
    pre = 2 / mpmath.sqrt(mp.pi) * mpmath.exp(mpmath.loggamma(n + m + 1) -
                                              mpmath.loggamma(n + mpf(3) / 2)) / mpmath.sqrt(2 * s)
    total, u, k = mpf(0), mpf(1), 0
    while abs(u) > mpf(2) ** -230:
        total += u * mpmath.cos((n + k + mpf(1) / 2) * t - (k + mpf(1) / 2) * mp.pi / 2 + m * mp.pi / 2)
        u *= (k + mpf(1) / 2 + m) * (k + mpf(1) / 2 - m) / ((k + 1) * (n + k + mpf(3) / 2) * 2 * s)
        k += 1
        assert k < 200, (n, m, x)
    return pre * total, pre


def end_series(n, m, x, prec):
    """P_n^m(|x|) for 0 < |x| < 1 by the terminating 2F1 series at precision
    prec, and the size of its largest term."""
    with mp.workprec(prec):
        xm = abs(mpf(x))
        y = (1 - xm) / 2
        term, total, largest, k = mpf(1), mpf(1), mpf(1), 0
        while k < n - m:
            term *= (m - n + k) * mpf(n + m + 1 + k) / ((m + 1 + k) * mpf(k + 1)) * y
            k += 1
            total += term
            largest = max(largest, abs(term))
            # Past the largest term the ratio of terms is below 1.
            if (abs(term) < largest * mpf(2) ** -prec and
                    abs((n - m - k) * mpf(n + m + k) * y) < (m + k) * mpf(k + 1)):
                break
        ln_front = (mpmath.loggamma(n + m + 1) - mpmath.loggamma(n - m + 1) -
                    mpmath.loggamma(m + 1) - m * mpmath.log(2) +
                    m / mpf(2) * mpmath.log((1 - xm) * (1 + xm)))
        return (-1) ** m * mpmath.exp(ln_front) * total


def near_end(n, m, x):
    """(P_n^m(x), its magnitude) for n > 2^30 near x = +-1 (see above)."""
    prec = 128
    while True:
        lo = end_series(n, m, x, prec)
        hi = end_series(n, m, x, 2 * prec)
        with mp.workprec(2 * prec):
            if hi != 0 and abs(lo - hi) <= abs(hi) * mpf(2) ** -80:
                break
        prec *= 2
        assert prec <= 2 ** 18, (n, m, x)
    with mp.workprec(256):
        if x < 0 and (n + m) % 2 != 0:
            hi = -hi
        if abs(hi) >= mpf(2) ** 1024:
            return +hi, abs(hi)  # an infinity of its sign: no scale needed
        xm = abs(mpf(x))
        t = mpmath.acos(xm)
        k = mpmath.sqrt((n + mpf(1) / 2) ** 2 - (m * m - mpf(1) / 4) / 3)
        z = k * t
        if z < m:
            return +hi, abs(hi)  # below J_m's turning point, no zero nearby
        amplitude = (mpmath.exp(mpmath.loggamma(n + m + 1) - mpmath.loggamma(n - m + 1) - m * mpmath.log(k)) *
                     mpmath.sqrt(t / mpmath.sin(t)) * mpmath.hypot(mpmath.besselj(m, z), mpmath.bessely(m, z)))
        return +hi, max(abs(hi), amplitude)


def check_large_degree():
    """The expansion against the recurrence at moderate degrees."""
    with mp.workprec(256):
        for n, m, x in [(2000, 3, 0.5), (3000, 10, -0.7), (5001, 34, 0.1), (4000, 1, 0.999)]:
            v, pre = large_degree(n, m, x)
            assert abs(v - assoc(n, m, x)[1]) < pre * mpf(2) ** -180, (n, m, x)


def to_double(v):
    """v rounded to double: +-inf beyond the range, signed zero below it."""
    if v == 0:
        return 0.0
    if abs(v) >= mpf(2) ** 1024 - mpf(2) ** 970:
        return math.copysign(math.inf, v)
    if abs(v) < mpf(2) ** -1075:
        return math.copysign(0.0, v)
    # Round to 53 bits (fewer in the subnormal range) once.
    e = int(mpmath.floor(mpmath.log(abs(v), 2)))
    bits = 53 if e >= -1022 else 53 - (-1022 - e)
    scale = mpf(2) ** (e - bits + 1)
    return float(mpmath.nint(v / scale) * scale)


def clip(v):
    v = abs(v)
    if v >= mpf(2) ** 1024:
        return math.inf
    return float(v)


def evaluate(kind, n, m, x):
    if kind == "gsl_Pnm" and n - m > 10 ** 5 and abs(x) not in (0.0, 1.0) and (m > 0 or n <= 2 ** 30):
        # The expansion in the degree where it converges to 2^-230 at 256
        # bits (its ratio of terms starts at about m^2 / (2 n sin t)), and
        # the end series closer to +-1.
        sin_t = math.sqrt((1 - x) * (1 + x))
        if 2 * n * sin_t < max(2 * m * m, 1600):
            return near_end(n, m, x)
        out = []
        for prec in (256, 384):
            with mp.workprec(prec):
                out.append(large_degree(n, m, x))
        with mp.workprec(384):
            assert abs(out[0][0] - out[1][0]) <= out[1][1] * mpf(2) ** -200, (n, m, x)
        return out[1]
    if (kind == "gsl_Pnm" and abs(x) not in (0.0, 1.0) and (1 - x) * (1 + x) <= 1e-4 and
            n >= 2000 and m * m <= n / 4):
        # Near +-1 the envelope is the amplitude of the Bessel function that
        # P_n^m follows (near_end), which the neighbours in the degree may
        # all fall below next to a zero.
        v, mag = evaluate_recurrence(kind, n, m, x)
        return v, max(mag, near_end(n, m, x)[1])
    return evaluate_recurrence(kind, n, m, x)


def evaluate_recurrence(kind, n, m, x):
    if kind == "gsl_Pnm" and m == 0 and abs(x) == 1.0:
        return mpf(x) ** n, mpf(1)  # P_n(+-1) = (+-1)^n
    out = []
    for prec in (256, 384):
        with mp.workprec(prec):
            vals = (plain(n, x) if kind == "gsl_Pn" or n > 10 ** 5 and m == 0 and x != 0.0
                    else assoc(n, m, x))
            out.append([+v if v is not None else None for v in vals])
    lo, hi = out
    with mp.workprec(384):
        if n == m:
            mag = abs(hi[1])
        else:
            mag = max(abs(hi[1]), abs(hi[2]) * mpmath.sqrt(mpf(n + 1 - m) / (n + 1 + m)),
                      abs(hi[0]) * mpmath.sqrt(mpf(n + m) / (n - m)))
        if mag != 0:
            assert abs(lo[1] - hi[1]) <= mag * mpf(2) ** -200, (kind, n, m, x)
    return hi[1], mag


def ln_abs(n, m, x):
    with mp.workprec(256):
        return mpmath.log(abs(assoc(n, m, x)[1]))


def subnormal_point(n, m):
    """A double x near 1 where |P_n^m(x)| lies in [2^-1073, 2^-1070]:
    Newton steps on t = 1 - x, where d ln |P| / d ln t is about m/2."""
    target = -1071.5 * math.log(2)
    t = 1e-9
    for _ in range(20):
        x = 1.0 - t
        f = float(ln_abs(n, m, x)) - target
        if abs(f) < 0.5:
            return x
        t *= math.exp(-f / (m / 2))
    raise RuntimeError("no subnormal point")


def unit_sectoral_point(m):
    """x with (2m - 1)!! (1 - x^2)^(m/2) = 1, rounded to double."""
    with mp.workprec(256):
        r = mpmath.exp(-mpmath.log(mpmath.fac2(2 * m - 1)) / m)
        return float(mpmath.sqrt(1 - r * r))


def pin_points():
    """Edges of the mended regions of GSL's recurrence: P_n^m(0) at n - m
    within 2^17 steps, where GSL's recurrence meets 0 * inf and returns NaN
    with a success status; P_m^m between e^-720 and e^-708, where GSL's
    product passes through the subnormals on the way."""
    return [("gsl_Pnm", 125174, 60, 0.0), ("gsl_Pnm", 2835, 85, 0.9999999999941946)]


def points():
    pts = []
    # The overflow estimate blind to x: 150 <= n <= 10^4, m from where GSL
    # answers +inf up to n, at points from the middle to the ends.
    for n, ms in [(150, [149]), (1000, [102, 103, 500, 998, 999]),
                  (2546, [145, 146, 1000, 2545]), (4087, [4081]), (7861, [7853]),
                  (10000, [77, 78, 200, 5000, 9999])]:
        for m in sorted(set(ms)):
            for x in [-1.0, -0.9999999787612489, -0.2266234985714124, 0.0, 0.5,
                      0.9999, 0.99999999, 1.0 - 2.0 ** -40, 1.0]:
                pts.append(("gsl_Pnm", n, m, x))
    pts.append(("gsl_Pnm", 400, 300, 0.5))
    pts.append(("gsl_Pnm", 400, 300, -0.9999999999))
    # GSL's product for P_m^m underflowing near |x| = 1.
    for n, m in [(3529, 80), (200, 60), (1000, 40), (50, 49), (10000, 150), (60, 60), (3, 2)]:
        for x in [0.9999999999997461, -0.9999999999997461, 1.0 - 2.0 ** -52,
                  -1.0 + 2.0 ** -53, 1.0 - 2.0 ** -53, 0.999999999999]:
            pts.append(("gsl_Pnm", n, m, x))
    # P_n^m(0): zero for n + m odd, and values near the double limit.
    for n, m in [(995418, 51), (995419, 51), (995418, 50), (100001, 2), (9999, 50)]:
        pts.append(("gsl_Pnm", n, m, 0.0))
    pts.extend(pin_points())
    # Near the switch of the double conversion: a value just below 2^1024
    # (at x = 0, where P_n^102 grows by (n + m - 1)/(n - m) every two
    # degrees), and one in the subnormal range.
    n = 1000
    with mp.workprec(256):
        while abs(assoc(n, 102, 0.0)[1]) < mpf(2) ** 1023:
            n += 2
    pts.append(("gsl_Pnm", n, 102, 0.0))
    pts.append(("gsl_Pnm", n + 2, 102, 0.0))
    pts.append(("gsl_Pnm", 10000, 3000, subnormal_point(10000, 3000)))
    # Values of P_10000^3000 near x = 1 that pass 2^8192 many times over on
    # the way from P_m^m to P_n^m and end inside the double range.
    for t in [2e-10, 2.6e-10, 3e-10]:
        pts.append(("gsl_Pnm", 10000, 3000, 1.0 - t))
    # GSL's product for P_m^m inside its loop (n = m <= 2^16) at the point
    # where P_m^m is 1: the partial products reach e^(-m/e) on the way.
    for m in [15000, 65536]:
        pts.append(("gsl_Pnm", m, m, unit_sectoral_point(m)))
    # The closed form of P_m^m beyond GSL's loop.
    for m, x in [(65537, 0.999999999784959), (65537, -0.999999999784959),
                 (65538, 0.999999999784959), (100000, 0.99999999985)]:
        pts.append(("gsl_Pnm", m, m, x))
    # Degree 2^30, the last that GSL's recurrence takes, and 2^30 + 1, where
    # order 0 is P_n.
    pts.append(("gsl_Pnm", 2 ** 30, 35, 0.5))
    for x in [-1.0 + 2.0 ** -53, 1.0 - 2.0 ** -53, -0.999999999999]:
        pts.append(("gsl_Pnm", 2 ** 30 + 1, 0, x))
    # Beyond 2^30, inside (-1, 1): the expansion in the degree, up to its
    # limit near +-1 (2 n sin t >= 8 (m^2 + 1600)).
    for n in [2 ** 30 + 1, 2 ** 30 + 2, 1500000001, 2 ** 31 - 1]:
        for m in [1, 2, 3, 10, 34, 35, 100, 250]:
            for x in [0.5, -0.3, 0.9, -0.999, 1e-10, -0.99999999, 0.9999999999]:
                s = math.sqrt((1 - x) * (1 + x))
                if 2 * n * s >= 8 * (m * m + 1600) * 1.001:
                    pts.append(("gsl_Pnm", n, m, x))
    pts.append(("gsl_Pnm", 2 ** 31 - 1, 3, -0.25))
    # Beyond 2^30, nearer to +-1 than the expansion reaches: finite values
    # for small orders (the Bessel form, with GSL's Jn below J's argument
    # 2^11 and Debye's expansion above it), the signed infinities beyond.
    for n, m, x in [(2 ** 30 + 1, 1, 1.0 - 2.0 ** -53), (2 ** 30 + 1, 1, -1.0 + 2.0 ** -53),
                    (2 ** 30 + 1, 3, 0.99999999999), (2 ** 31 - 1, 2, 0.999999999999),
                    (2 ** 31 - 1, 2, -0.999999999999), (2 ** 31 - 1, 1, 0.999999999996),
                    (1500000001, 10, 1.0 - 1e-13), (2 ** 30 + 1, 20, -1.0 + 1e-12),
                    (2 ** 31 - 1, 34, -0.9999999999999), (2 ** 30 + 1, 35, 1.0 - 2.0 ** -53),
                    (2 ** 31 - 1, 35, 1.0 - 2.0 ** -53), (1105000001, 35, 1.0 - 2.0 ** -53),
                    (2 ** 31 - 1, 2, 0.9999999999973), (2 ** 31 - 1, 3, 0.9999999999985),
                    (2 ** 31 - 1, 10, 0.9999999999961), (2 ** 31 - 1, 20, 0.9999999999947),
                    (2 ** 31 - 1, 30, 0.9999999999913)]:
        pts.append(("gsl_Pnm", n, m, x))
    # Orders whose values are beyond the double range at every such x, on
    # both sides of the turning point sin t0 = sqrt(m^2 - 1/4) / (n + 1/2)
    # (t = f t0) and, for m > 4096, inside the oscillation where the
    # expansion converges: the sign of the infinity.
    for n, m, fs in [(2 ** 31 - 1, 100, [0.5, 1.2, 3.0]), (2 ** 30 + 1, 1000, [0.9, 1.1]),
                     (1500000001, 4096, [1.02]), (2 ** 31 - 1, 4100, [0.5, 1.01, 1.03]),
                     (2 ** 30 + 1, 20000, [0.3]), (2 ** 31 - 1, 10 ** 6, [0.01]),
                     (2 ** 31 - 1, 2 ** 30, [0.001])]:
        t0 = math.asin(math.sqrt(m * m - 0.25) / (n + 0.5))
        for f in fs:
            pts.append(("gsl_Pnm", n, m, math.cos(f * t0)))
            pts.append(("gsl_Pnm", n, m, -math.cos(f * t0)))
    for n, m, x in [(2 ** 31 - 1, 20000, 0.5), (2 ** 31 - 1, 20000, -0.8), (2 ** 30 + 1, 30000, 0.1),
                    (2 ** 30 + 1, 30000, 0.2), (2 ** 30 + 1, 30000, 0.3), (2 ** 30 + 1, 30000, 0.45),
                    (2 ** 30 + 1, 30000, -0.35), (2 ** 30 + 1, 30000, 0.5),
                    (2 ** 31 - 1, 40000, 0.1), (2 ** 31 - 1, 40000, 0.6),
                    (2 ** 31 - 1, 40000, -0.25)]:
        pts.append(("gsl_Pnm", n, m, x))
    # On both sides of the first zero of Langer's form (F = 2.38312, 2.38304
    # and 2.38491, the zero of Ai at 2.38345), where the asymptotic form of
    # the zeros would put it at 2.38265.
    for m, x in [(4394, 0.9999999999915103), (5461, 0.999999999986911), (4500, 0.9999999999910977)]:
        pts.append(("gsl_Pnm", 2 ** 30 + 1, m, x))
    # Orders within 10^5 of the degree, from the recurrence: n - m <= 2^16,
    # where the plug-in runs the scaled recurrence too, and beyond it.
    for n, m, x in [(2 ** 31 - 1, 2 ** 31 - 1001, 0.3), (2 ** 31 - 1, 2 ** 31 - 1001, -0.7),
                    (2 ** 31 - 1, 2 ** 31 - 1001, 0.999), (2 ** 30 + 7, 2 ** 30 - 65529, 0.2),
                    (2 ** 31 - 1, 2 ** 31 - 70002, 0.1), (2 ** 31 - 1, 2 ** 31 - 70002, -0.05),
                    (2 ** 31 - 1, 2 ** 31 - 70002, 0.01)]:
        pts.append(("gsl_Pnm", n, m, x))
    # Beyond 2^30 the exact points: zero at x = +-1, the closed form at 0.
    for n, m, x in [(2 ** 30 + 1, 1, 0.0), (2 ** 30 + 1, 2, 0.0), (2 ** 30 + 1, 33, 0.0),
                    (2 ** 31 - 1, 1, 0.0), (2 ** 31 - 1, 3, 0.0), (2 ** 31 - 1, 35, 0.0),
                    (2 ** 31 - 1, 2 ** 31 - 3, 0.0), (2 ** 30 + 1, 35, 1.0),
                    (2 ** 31 - 1, 3, -1.0), (2 ** 31 - 1, 2 ** 30, 1.0)]:
        pts.append(("gsl_Pnm", n, m, x))
    # Near +-1 beyond 2^17 steps of GSL's recurrence (which loses digits with
    # the square of the degree there): the Bessel form, from the first degree
    # past 2^17 steps (GSL's side of that edge is in gsl_test).
    for n, m, x in [(2 ** 17 + 4, 3, 0.9999999999999999), (2 ** 17 + 4, 3, -0.99999),
                    (2 ** 17 + 2, 0, 1.0 - 2.0 ** -53),
                    (2 ** 17 + 2, 1, -1.0 + 2.0 ** -53), (300000, 30, 0.9999999999),
                    (300000, 158, 0.99999999999)]:
        pts.append(("gsl_Pnm", n, m, x))
    # The calls that GSL's recurrence gets plainly wrong.
    for n, m in [(1000000, 1), (1000000, 5), (10000000, 1), (10000000, 5), (16777216, 1)]:
        pts.append(("gsl_Pnm", n, m, 0.9999999999999999))
    # Beyond 2^17 steps of the recurrence up to degree 2^30 (the last GSL's
    # int arithmetic takes, included): the expansion in the degree, the
    # Bessel form nearer to +-1 (across the expansion's limit 2 n sin t =
    # 8 (m^2 + 1600)), the closed forms at x = 0 and +-1.
    for n in [2 ** 17 + 1, 2 ** 17 + 36, 300007, 2 ** 20, 2 ** 24, 123456789, 2 ** 30]:
        for m in [0, 1, 2, 7, 35]:
            if n - m <= 2 ** 17:
                continue
            for x in [0.5, -0.3, 0.9, -0.999, 1e-10, -0.99999999, 0.9999999999, 1.0 - 2.0 ** -53]:
                pts.append(("gsl_Pnm", n, m, x))
            t_edge = 4.0 * (m * m + 1600) / n  # sin t at the expansion's limit
            if t_edge < 0.25:
                for f in [0.999, 1.001]:
                    pts.append(("gsl_Pnm", n, m, math.cos(math.asin(f * t_edge))))
    for n, m, x in [(2 ** 17 + 1, 0, 0.0), (2 ** 17 + 2, 0, 0.0), (2 ** 20, 3, 0.0),
                    (2 ** 20 + 1, 3, 0.0), (2 ** 24, 0, -1.0), (2 ** 24 + 1, 0, -1.0),
                    (2 ** 24 + 1, 0, 1.0), (2 ** 24, 5, -1.0), (2 ** 30, 1, 0.3),
                    (2 ** 30, 0, 0.7), (67108864, 3, -0.999999), (2 ** 30, 20, 1.0 - 2.0 ** -50),
                    (2 ** 30, 100, 0.5), (2 ** 30, 100, -0.99)]:
        pts.append(("gsl_Pnm", n, m, x))
    # The Bessel form's correction m (4 m^2 - 1) / (24 nu^2) and the terms
    # after it, where they are largest against the value: orders 10 to 35
    # near +-1, finite values.
    for n, m, x in [(2 ** 17 + 11, 10, 0.99999999), (2 ** 17 + 23, 22, -0.9999999999),
                    (2 ** 17 + 36, 35, 0.999999999999), (150000, 35, -0.99999999),
                    (200000, 35, 0.99999999999)]:
        pts.append(("gsl_Pnm", n, m, x))
    # The Bessel form where J_m(k t) itself underflows a double but the value
    # does not (its small-argument series, in logarithms): orders 100 to 300
    # next to +-1, finite values from 1e-60 to 1e170.
    for n, m, x in [(2 ** 18, 200, 1.0 - 2.0 ** -53), (2 ** 18, 300, -1.0 + 2.0 ** -53),
                    (2 ** 20, 100, 1.0 - 2.0 ** -50)]:
        pts.append(("gsl_Pnm", n, m, x))
    # Beyond 2^30, odd orders within 2^-50 of +-1: the infinity of the sign
    # (-1)^m near x = 1 and (-1)^n near x = -1.
    for n, m, x in [(2 ** 31 - 1, 37, 1.0 - 2.0 ** -50), (2 ** 31 - 1, 37, -1.0 + 2.0 ** -50),
                    (2 ** 31 - 2, 37, -1.0 + 2.0 ** -50), (2 ** 30 + 1, 101, 1.0 - 2.0 ** -52),
                    (2 ** 30 + 1, 101, -1.0 + 2.0 ** -52), (2 ** 30 + 2, 4097, -1.0 + 2.0 ** -50)]:
        pts.append(("gsl_Pnm", n, m, x))
    # P_n for n >= 10^5 near x = -1, and just below that degree.
    for n in [99999, 100000, 100001, 1000001, 10000000]:
        for x in [-1.0 + 2.0 ** -53, -1.0 + 2.0 ** -52, -0.99999999999999, -0.999999999999,
                  -0.9999999999]:
            pts.append(("gsl_Pn", n, 0, x))
    # Near the turning point beyond 2^17 steps (the rules of
    # legendre/ends.cpp from the envelope and from the Bessel form's edge).
    pts.extend(turning_zone_points())
    return pts


def assoc_fixed(n, m, x, F):
    """P_{n-1}^m, P_n^m, P_{n+1}^m at 0 < |x| < 1 for n - m >= 2, by the
    recurrence of assoc for Q = P_l^m / P_m^m in fixed-point integers at
    2^-F with a shared binary exponent (both carried values shifted down by
    64 bits when the newer passes 2^(F + 64)): Q starts at 1 and grows while
    the degree is below the turning point, so F bits of it stay correct up to
    the rounding of each step; x is held exactly (F covers its lowest bit).
    Some twenty times faster than assoc in mpf, which makes degrees up to
    a few million affordable."""
    assert n - m >= 2 and 0.0 < abs(x) < 1.0
    X = int(mpf(x) * mpf(2) ** F)
    assert mpf(X) == mpf(x) * mpf(2) ** F, "x not held exactly"
    q0 = 1 << F
    q1 = ((2 * m + 1) * X * q0) >> F
    shift = 0
    kept = {}
    for ell in range(m + 2, n + 2):
        q0, q1 = q1, ((2 * ell - 1) * ((X * q1) >> F) - (ell + m - 1) * q0) // (ell - m)
        if ell >= n - 1:
            kept[ell] = (q1, shift)
        if q1.bit_length() > F + 64:
            q0 >>= 64
            q1 >>= 64
            shift += 64
    with mp.workprec(F + 64):
        xm = mpf(x)
        w = (1 - xm) * (1 + xm)
        # P_m^m = (-1)^m (2m - 1)!! w^(m/2), through its logarithm
        ln_mm = (mpmath.loggamma(2 * m + 1) - mpmath.loggamma(m + 1) - m * mpmath.log(2) +
                 m * mpmath.log(w) / 2)
        sign = -1 if m % 2 else 1

        def value(ell):
            q, e = kept[ell]
            return sign * mpf(q) * mpmath.exp(ln_mm + (e - F) * mpmath.log(2))
        return value(n - 1), value(n), value(n + 1)


def evaluate_fixed(n, m, x):
    """(P_n^m(x), its magnitude) by assoc_fixed at 2^-256, 2^-512, ... until
    two runs in a row agree to 2^-200 of the magnitude; the magnitude as in
    evaluate_recurrence (the neighbours in the degree brought to degree n)."""
    F = 256
    lo = assoc_fixed(n, m, x, F)
    while True:
        hi = assoc_fixed(n, m, x, 2 * F)
        with mp.workprec(2 * F):
            mag = max(abs(hi[1]), abs(hi[2]) * mpmath.sqrt(mpf(n + 1 - m) / (n + 1 + m)),
                      abs(hi[0]) * mpmath.sqrt(mpf(n + m) / (n - m)))
            if abs(lo[1] - hi[1]) <= mag * mpf(2) ** -200:
                return +hi[1], mag
        F *= 2
        assert F <= 4096, (n, m, x)
        lo = hi


def langer_zero_distance(n, m, x):
    """The distance in Langer's phase F (legendre/ends.cpp) from x to the
    nearest zero of Langer's form of P_n^m, (2/3) |a_k|^(3/2) for the zeros
    a_k of Ai; infinite before the turning point, where the form has none."""
    with mp.workprec(128):
        z = abs(mpf(x))
        s = mpmath.sqrt((1 - z) * (1 + z))
        nu = n + mpf(1) / 2
        mu = mpmath.sqrt(mpf(m) ** 2 - mpf(1) / 4)
        A2 = (nu * s - mu) * (nu * s + mu)
        if A2 <= 0:
            return math.inf
        A = mpmath.sqrt(A2)
        F = nu * mpmath.atan2(A, nu * z) - mu * mpmath.atan2(A, mu * z)
        k = max(1, int(mpmath.nint((F + mp.pi / 4) / mp.pi)))
        return float(min(abs(F - 2 * abs(mpmath.airyaizero(j)) ** 1.5 / 3)
                         for j in range(max(1, k - 1), k + 2)))


def turning_zone_points():
    """Points beyond 2^17 steps of GSL's recurrence near the turning point
    sin t0 = mu / nu (nu = n + 1/2, mu^2 = m^2 - 1/4): inside the oscillation
    short of nu sin t = 2 m, where the envelope rule of legendre/ends.cpp
    answers, and before the turning point past the edge t_B of the Bessel
    form's reach ((m t_B)^2 = 4e-5 nu), where its rule from the value at t_B
    answers; with the edge t_B itself within 10% short of t0; and inside
    the oscillation past an edge t_B beyond t0, where only the envelope rule
    answers.  Degrees from 2^17 + m up to 2^20 (and the slow call that
    showed the gap, at 5304609), orders from 5 to 30000 (and six from 5 to
    50, whose values are finite: the Bessel form's), either sign of x.  Langer's sign is
    measured within 0.2/m of its zeros in F: points within 1/m of one are
    left out."""
    rng = random.Random(20260517)
    pts = [("gsl_Pnm", 5304609, 7110, -0.99999737804697175)]
    c = math.sqrt(4e-5)
    kinds = (["envelope"] * 14 + ["finite"] * 6 + ["bessel edge"] * 10 + ["edge near t0"] * 8 +
             ["past the edge"] * 10)
    for kind in kinds:
        while True:
            if kind in ("envelope", "finite"):
                top = 30000 if kind == "envelope" else 50
                m = int(math.exp(rng.uniform(math.log(5), math.log(top))))
                n = rng.randint(2 ** 17 + m + 1, 2 ** 20)
            elif kind == "bessel edge":
                n = rng.randint(2 ** 17 + 2000, 2 ** 20)
                lo = 1.3 * c ** 0.5 * (n + 0.5) ** 0.75  # t_B at most t0 / 1.7
                m = int(math.exp(rng.uniform(math.log(lo), math.log(30000))))
            elif kind == "edge near t0":
                n = rng.randint(2 ** 17 + 2000, 2 ** 20)
                r = rng.uniform(0.9, 1.0)  # nu sin t_B / m
                m = int(math.sqrt(c * (n + 0.5) ** 1.5 / r))
            else:
                n = rng.randint(2 ** 17 + 2000, 2 ** 20)
                r = rng.uniform(1.0, 2.0)  # t_B / t0
                m = int(math.sqrt(c * (n + 0.5) ** 1.5 / r))
            if n - m <= 2 ** 17 or n > 2 ** 20:
                continue
            nu = n + 0.5
            mu = math.sqrt(m * m - 0.25)
            t0 = math.asin(mu / nu)
            t_B = c * math.sqrt(nu) / m
            if kind in ("envelope", "finite"):
                st = (mu + (2 * m - mu) * rng.uniform(0.001, 1.0)) / nu
            elif kind == "bessel edge":
                st = math.sin(t_B + (t0 - t_B) * rng.uniform(0.001, 0.999))
            elif kind == "edge near t0":
                st = math.sin(t_B + (2 * t0 - t_B) * rng.uniform(0.001, 0.999))
            else:
                st = math.sin(t_B) + (2 * m / nu - math.sin(t_B)) * rng.uniform(0.001, 0.999)
            x = math.sqrt((1 - st) * (1 + st)) * rng.choice((-1, 1))
            s = math.sqrt((1 - abs(x)) * (1 + abs(x)))
            past_edge = t_B < math.atan2(s, abs(x))
            if kind in ("envelope", "finite", "past the edge") and not mu < nu * s < 2 * m:
                continue
            if kind == "past the edge" and not (past_edge and nu * math.sin(t_B) >= mu):
                continue
            if kind in ("bessel edge", "edge near t0") and not (past_edge and nu * math.sin(t_B) < mu):
                continue
            if kind == "edge near t0" and nu * math.sin(t_B) < 0.9 * m:
                continue
            if langer_zero_distance(n, m, x) < 1.0 / m:
                continue
            pts.append(("gsl_Pnm", n, m, x))
            break
    return pts


def row(point):
    kind, n, m, x = point
    if point in TURNING_ZONE:
        v, mag = evaluate_fixed(n, m, x)
    else:
        v, mag = evaluate(kind, n, m, x)
    return "%s\t%d\t%d\t%r\t%r\t%r" % (kind, n, m, x, to_double(v), clip(mag))


TURNING_ZONE = set(turning_zone_points())


def append_rows(out, pts):
    """Computes only pts and writes their rows in place of any rows of the
    same points, at the end of the table (where a full run puts them)."""
    with multiprocessing.Pool() as pool:
        rows = pool.map(row, pts, chunksize=1)
    keys = {"%s\t%d\t%d\t%r" % p for p in pts}
    with open(out) as f:
        kept = [line for line in f if "\t".join(line.split("\t")[:4]) not in keys]
    with open(out, "w") as f:
        f.writelines(kept)
        for r in rows:
            f.write(r + "\n")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    out = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "legendre.tsv")
    if "--turning-zone" in sys.argv:
        append_rows(out, turning_zone_points())
        return
    if "--pins" in sys.argv:
        append_rows(out, pin_points())
        return
    check_large_degree()
    with multiprocessing.Pool() as pool:
        rows = pool.map(row, points(), chunksize=1)
    with open(out, "w") as f:
        f.write("# P_n(x) and P_n^m(x), true values rounded to double, and the local\n"
                "# magnitude (see the script).  Written by\n"
                "# tools/legendre_reference.py; do not edit by hand.\n"
                "# function\tn\tm\tx\tvalue\tmagnitude\n")
        for r in rows:
            f.write(r + "\n")


if __name__ == "__main__":
    main()
