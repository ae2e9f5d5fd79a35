#!/usr/bin/python3
"""References for Hn, gsl_Pn, gsl_Pnm and gsl_Lna at degrees from 10^4 to
INT_MAX, and the generator of tests/data/large_degree.tsv.

At these degrees the three-term recurrences of tools/accuracy_refs.py cost
time linear in the degree (about an hour per point at 2^31), so every value
here comes from a form whose cost does not grow with the degree, evaluated
in mpmath at high precision.  No value comes from the plug-in.

Legendre, P_n^m(x) with the Condon-Shortley phase (m = 0 is P_n):
  near x = +-1, the terminating hypergeometric series in z = (1 - |x|)/2,
      P_n^m(x) = (-1)^m (n+m)! / ((n-m)! m! 2^m) (1 - x^2)^(m/2)
                 2F1(m - n, n + m + 1; m + 1; z),
  and P_n^m(-x) = (-1)^(n+m) P_n^m(x).  The ratio of consecutive terms falls
  in magnitude with k, so once it is below 1/2 the tail is at most the next
  term: the truncation is rigorous.  Cheap where n^2 z is small (the ends,
  and beyond the turning point sin t = m / (n + 1/2)), and wherever n - m
  is small.
  In the interior, the series in powers of 1 / (2 sin t), x = cos t,
      P_n^m(cos t) = 2 / sqrt(pi) Gamma(n+m+1) / Gamma(n+3/2)
          sum_k (m+1/2)_k (1/2-m)_k / (k! (n+3/2)_k)
                cos((n+k+1/2) t - (k+1/2) pi/2 + m pi/2) / (2 sin t)^(k+1/2),
  convergent for pi/6 < t < 5pi/6 and elsewhere asymptotic in n: summed to
  its smallest term, which must lie below 2^-110 of the sum's scale (for
  m = 0 the remainder is below twice the first omitted term).
  Where neither reaches and n - m <= 2*10^5: the recurrence in the degree.
Laguerre, L_n^a(x), -1 < a:
  x <= 0 and small x > 0: the terminating sum
      L_n^a(x) = binom(n+a, n) sum_k (-n)_k x^k / ((a+1)_k k!),
  rigorous as above (for x < 0 every term is positive, so where the sum is
  too long one term of it is already beyond DBL_MAX: a lower bound);
  0 < x <= 2000: the convergent expansion in Bessel functions of Kummer's
  function (Abramowitz and Stegun 13.3.7), with nu = 4n + 2a + 2,
  y = sqrt(nu x),
      L_n^a(x) = Gamma(n+a+1)/n! e^(x/2) (y/2)^(-a)
                 sum_k A_k (x/nu)^(k/2) J_(a+k)(y),
      A_0 = 1, A_1 = 0, A_2 = (a+1)/2, (k+1) A_(k+1) = (k+a) A_(k-1) - nu/2 A_(k-2),
  summed until the bounds |A_k| (x/nu)^(k/2) min(1, (y/2)^(a+k)/Gamma(a+k+1))
  of eight terms in a row lie below 2^-200 of the largest term, J by the
  recurrence in the order from mpmath's J_a and J_(a+1);
  x > 2000: the value is beyond DBL_MAX (e^(x/2) leads), and the reference is
  its sign: (-1)^n beyond the largest zero (x > nu + 1), otherwise from
  Szego's forms (8.22.9 and 8.22.11): (-1)^n sin(nu/4 (sin 2p - 2p) + 3pi/4)
  with x = nu cos^2 p in the oscillation, (-1)^n Ai((x - nu)/(2^(2/3) nu^(1/3)))
  at the turning point, each taken only where the value lies clear of its
  error term (otherwise: no reference, a point near a zero).
Hermite, H_n(x): at n >= 10^4 every H_n(x) with x != 0 lies beyond DBL_MAX
  (|H_n| >= 2n |H_(n-1)(0)| |x| > 10^19000 even at the smallest subnormal),
  so the reference is the sign: sign(x)^n beyond sqrt(2n+1), the
  Plancherel-Rotach form sin((n/2+1/4)(sin 2p - 2p) + 3pi/4) with
  x = sqrt(2n+1) cos p in the oscillation, Ai((x - sqrt(2n+1)) sqrt(2) n^(1/6))
  at the turning point, and the Taylor sign near 0, under the same rule.

Every value is computed at precisions doubled until two runs in a row agree
to 2^-100 of the value (at most 80000 bits); the sign
forms are checked against exact recurrences at degrees 10^4 to 4*10^4 by
`--check`, and the other forms against each other and the recurrence.

    tools/large_degree_reference.py [--jobs 12] [--out tests/data/large_degree.tsv]
    tools/large_degree_reference.py --check
"""

import argparse
import math
import multiprocessing
import os
import random
import signal
import sys
import time

import mpmath
from mpmath import mp, mpf

INT_MAX = 2 ** 31 - 1
DBL_MAX = sys.float_info.max
HUGE = mpf(2) ** (2 ** 40)  # stands for a value of known sign beyond DBL_MAX
LN2 = math.log(2)


class NoReference(ValueError):
    pass


# ------------------------------------------------------- terminating sums

def _scan(ratio, kmax, bits):
    """Float pass over a sum with term ratios ratio(k) = t_(k+1)/t_k whose
    magnitude falls with k: (terms to sum, log2 of the largest term / t_0).
    The sum stops where the series terminates or where the ratio is below 1/2
    and the term below 2^-bits of t_0 and of the largest; None beyond kmax
    terms."""
    lt, lmax, k = 0.0, 0.0, 0
    while k <= kmax:
        r = ratio(k)
        if r == 0:
            return k + 1, lmax / LN2
        lt += math.log(abs(r))
        k += 1
        lmax = max(lmax, lt)
        if abs(r) < 0.5 and lt < min(lmax, 0) - bits * LN2:
            return k + 1, lmax / LN2
    return None


def _sum(ratio_mp, K, prec):
    """sum_k t_k at prec bits with t_0 = 1: at least K terms, and on while
    the next term is not below 2^-120 of the sum (where the sum is far below
    t_0 by cancellation); the sum, or NoReference if the tail is not bounded
    (the ratio of the magnitudes falls with k, so once it is below 1/2 the
    tail is at most the next term)."""
    with mp.workprec(prec):
        t, s = mpf(1), mpf(0)
        k = 0
        while True:
            s += t
            r = ratio_mp(k)
            if r == 0:
                return s
            t *= r
            k += 1
            if k >= K and abs(r) < 0.5 and 2 * abs(t) <= mpf(2) ** -120 * abs(s):
                return s
            if k > K + 4 * prec:
                raise NoReference("tail")


def _agree(f, prec, cap=80000):
    """f(p) at p = prec, 2 prec, 4 prec, ... (p below cap) until two runs in
    a row agree to 2^-100 of the second; the second, or NoReference."""
    a = f(prec)
    while True:
        b = f(2 * prec)
        with mp.workprec(2 * prec):
            if abs(a - b) <= mpf(2) ** -100 * abs(b):
                return b
        prec *= 2
        if 2 * prec > cap:
            raise NoReference("two precisions disagree")
        a = b


# ----------------------------------------------------------------- Legendre

def _legendre_2f1(n, m, x, kmax=30000):
    ax = abs(x)
    z = (1 - mpf(ax)) / 2  # exact
    zf = float(z)
    sc = _scan(lambda k: (k + m - n) * (k + n + m + 1.0) * zf / ((k + m + 1.0) * (k + 1)), kmax, 330)
    if sc is None:
        return None
    K, lmax = sc
    prec = int(220 + max(lmax, 0) + math.log2(K + 1))

    def at(p):
        with mp.workprec(p + 64):
            zz = (1 - mpf(ax)) / 2
            s = _sum(lambda k: (k + m - n) * mpf(k + n + m + 1) * zz / ((k + m + 1) * (k + 1)), K, p)
            if m:
                w = (1 - mpf(ax)) * (1 + mpf(ax))
                c = mpmath.exp(mpmath.loggamma(n + m + 1) - mpmath.loggamma(n - m + 1)
                               - mpmath.loggamma(m + 1)) / mpf(2) ** m * mpmath.sqrt(w) ** m
                s = s * c
                if m % 2:
                    s = -s
            if x < 0 and (n + m) % 2:
                s = -s
            return +s
    return _agree(at, prec)


def _legendre_stieltjes(n, m, x, kmax=20000):
    ax = abs(x)
    if ax >= 1:
        return None
    s2 = float((1 - mpf(ax)) * (1 + mpf(ax)))
    s = math.sqrt(s2)
    lt, lmax, k, kmin, lmin, fell = 0.0, 0.0, 0, 0, 0.0, False
    while k < kmax:
        r = (m + 0.5 + k) * (0.5 - m + k) / ((k + 1.0) * (n + 1.5 + k) * 2 * s)
        if r == 0:
            break
        lt += math.log(abs(r))
        k += 1
        lmax = max(lmax, lt)
        if lt < lmin:
            lmin, kmin = lt, k
        fell = fell or abs(r) < 1
        if fell and abs(r) >= 1 and lt > lmin + 5:
            break  # past the smallest term
        if lt < lmax - 240 * LN2 and abs(r) < 0.5:
            break
    if lmin > -130 * LN2:
        return None  # the smallest term is not small enough
    K = kmin
    prec = int(200 + lmax / LN2 + math.log2(K + 2))

    def at(p):
        with mp.workprec(p + 80):
            xm = mpf(ax)
            sn = mpmath.sqrt((1 - xm) * (1 + xm))
            th = mpmath.acos(xm)
            ph = (n + mpf(1) / 2) * th - mp.pi / 4 + m * mp.pi / 2
            c, sp = mpmath.cos(ph), mpmath.sin(ph)
            q = 1 / (2 * sn)
            c0, tot = mpf(1), mpf(0)
            for j in range(K):
                tot += c0 * c
                # rotate the phase by t - pi/2 and scale by 1/(2 sin t)
                c, sp = c * sn - sp * (-xm), sp * sn + c * (-xm)
                c0 *= (m + mpf(1) / 2 + j) * (mpf(1) / 2 - m + j) / ((j + 1) * (n + mpf(3) / 2 + j)) * q
            if abs(c0) > mpf(2) ** -110 * abs(tot):
                raise NoReference("the smallest term is not small against the sum")
            pre = 2 / mpmath.sqrt(mp.pi) * mpmath.exp(mpmath.loggamma(n + m + 1)
                                                       - mpmath.loggamma(n + mpf(3) / 2))
            v = pre * tot * mpmath.sqrt(q)
            if x < 0 and (n + m) % 2:
                v = -v
            return +v
    return _agree(at, prec)


def legendre(n, m, x):
    """P_n^m(x), 0 <= m <= n, |x| <= 1 (an mpf, possibly beyond DBL_MAX)."""
    if abs(x) == 1:
        if m:
            return mpf(0)
        return mpf(1) if (x > 0 or n % 2 == 0) else mpf(-1)
    if n == 0:
        return mpf(1)
    if x == 0 and (n + m) % 2:
        return mpf(0)
    v = None
    s = math.sqrt((1 - abs(x)) * (1 + abs(x)))
    theta = math.acos(abs(x))
    mu = math.sqrt(max(m * m - 0.25, 0)) / (n + 0.5)
    # the ends and beyond the turning point: the terminating series first
    if n * theta <= 200 or s < 1.2 * mu:
        v = _legendre_2f1(n, m, x)
    if v is None and s > 0:
        v = _legendre_stieltjes(n, m, x)
    if v is None and n - m <= 2 * 10 ** 5:
        v = _legendre_recurrence(n, m, x)
    if v is None:
        v = _legendre_2f1(n, m, x, kmax=60000)
    if v is None:
        raise NoReference("no method reaches P_%d^%d(%r)" % (n, m, x))
    return v


def _legendre_recurrence(n, m, x):
    """The recurrence in the degree from P_m^m, in mpf (for n - m small)."""
    def at(p):
        with mp.workprec(p):
            xm = mpf(x)
            w = (1 - xm) * (1 + xm)
            # P_m^m = (-1)^m (2m-1)!! w^(m/2), formed through its logarithm
            lq = mpmath.loggamma(2 * m + 1) - mpmath.loggamma(m + 1) - m * mpmath.log(2)
            q0 = mpf(1)
            q1 = (2 * m + 1) * xm
            if n == m:
                q = q0
            else:
                for ell in range(m + 2, n + 1):
                    q0, q1 = q1, ((2 * ell - 1) * xm * q1 - (ell + m - 1) * q0) / (ell - m)
                q = q1
            v = q * mpmath.exp(lq) * mpmath.sqrt(w) ** m
            return -v if m % 2 else +v
    return _agree(at, 192)


# ----------------------------------------------------------------- Laguerre

def _laguerre_sum(n, a, x, kmax=30000):
    xf = float(x)
    sc = _scan(lambda k: (k - n) * xf / ((k + a + 1.0) * (k + 1)), kmax, 330)
    if sc is None:
        return None
    K, lmax = sc
    prec = int(220 + max(lmax, 0) + math.log2(K + 1))

    def at(p):
        with mp.workprec(p + 64):
            am, xm = mpf(a), mpf(x)
            s = _sum(lambda k: (k - n) * xm / ((k + am + 1) * (k + 1)), K, p)
            return s * mpmath.binomial(n + am, n)
    return _agree(at, prec)


def _laguerre_negative_bound(n, a, x):
    """For x < 0 every term of the sum is positive: its largest term is a
    lower bound of L_n^a(x); returned when beyond DBL_MAX, else None."""
    xf = -float(x)
    # the largest term is near k with (n - k) |x| = (k + a + 1)(k + 1)
    if xf > 1e12:
        k = n
    else:
        b = a + 2 + xf
        k = int(max(0, min(n, (-b + math.sqrt(b * b + 4 * (n * xf - a - 1))) / 2)))
    with mp.workprec(80):
        am, xm = mpf(a), -mpf(x)
        lt = (mpmath.loggamma(n + am + 1) - mpmath.loggamma(n - k + 1) - mpmath.loggamma(am + k + 1)
              + k * mpmath.log(xm) - mpmath.loggamma(k + 1))
        if lt > 720:
            return mpmath.exp(lt)
    return None


def _laguerre_bessel(n, a, x, kmax=6000):
    with mp.workprec(64):
        am, xm = mpf(a), mpf(x)
        nu = 4 * n + 2 * am + 2
        y = mpmath.sqrt(nu * xm)
        q = mpmath.sqrt(xm / nu)
        A = [mpf(1), mpf(0), (am + 1) / 2]
        bmax, small, K = mpf(1), 0, None
        lq, ly2 = mpmath.log(q), mpmath.log(y / 2)
        for k in range(0, kmax):
            if k >= 3:
                A.append(((k - 1 + am) * A[k - 2] - nu / 2 * A[k - 3]) / k)
            if A[k] == 0:
                continue
            lb = mpmath.log(abs(A[k])) + k * lq
            if am + k >= 0:
                lb += min(0, (am + k) * ly2 - mpmath.loggamma(am + k + 1))
            b = mpmath.exp(lb)
            bmax = max(bmax, b)
            if k > 4 and b < mpf(2) ** -220 * bmax:
                small += 1
                if small >= 8:
                    K = k + 1
                    break
            else:
                small = 0
        if K is None:
            return None
        lbmax = float(mpmath.log(bmax, 2))
    prec = int(220 + lbmax + math.log2(K + 1))

    def at(p):
        with mp.workprec(p + 64):
            am, xm = mpf(a), mpf(x)
            nu = 4 * n + 2 * am + 2
            y = mpmath.sqrt(nu * xm)
            q = mpmath.sqrt(xm / nu)
            A = [mpf(1), mpf(0), (am + 1) / 2]
            for k in range(3, K):
                A.append(((k - 1 + am) * A[k - 2] - nu / 2 * A[k - 3]) / k)
            J = _bessel_orders(am, y, K, p + 64)
            s, qk = mpf(0), mpf(1)
            for k in range(K):
                s += A[k] * qk * J[k]
                qk *= q
            if mpf(2) ** (lbmax - 220) > mpf(2) ** -110 * abs(s):
                raise NoReference("the last terms are not small against the sum")
            v = s * mpmath.exp(mpmath.loggamma(n + am + 1) - mpmath.loggamma(n + 1) + xm / 2) \
                * (y / 2) ** (-am)
            return +v
    return _agree(at, prec)


def _bessel_orders(a, y, K, prec):
    """J_(a+k)(y) for k < K: upward from mpmath's J_a and J_(a+1) while the
    order stays below y (where that direction is stable), Miller's backward
    recurrence normalised by the larger of the two beyond."""
    with mp.workprec(prec):
        j0, j1 = mpmath.besselj(a, y), mpmath.besselj(a + 1, y)
        if a + K + 2 < y:
            out = [j0, j1]
            for k in range(1, K - 1):
                out.append(2 * (a + k) / y * out[k] - out[k - 1])
            return out[:K]
        N = int(max(a + K, float(y)) + 60 + 20 * float(y) ** (1.0 / 3) + prec / 4)
        jp, j = mpf(0), mpf(2) ** -prec
        vals = [None] * (N + 1)
        vals[N] = j
        for k in range(N, 0, -1):  # from order a + k to a + k - 1
            jm = 2 * (a + k) / y * j - jp
            jp, j = j, jm
            vals[k - 1] = j
        ref, got = (j0, vals[0]) if abs(j0) >= abs(j1) else (j1, vals[1])
        sc = ref / got
        return [v * sc for v in vals[:K]]


def _laguerre_sign(n, a, x):
    """The sign of L_n^a(x) for x > 2000 (where the value is beyond DBL_MAX),
    or None where the point lies too near a zero for the asymptotic form."""
    sgn_n = -1 if n % 2 else 1
    with mp.workprec(160):
        am, xm = mpf(a), mpf(x)
        nu = 4 * n + 2 * am + 2
        if xm > nu + 1:
            return sgn_n
        tp = (xm - nu) / (2 ** (mpf(2) / 3) * nu ** (mpf(1) / 3))
        if tp > -6:  # the turning point: the Airy form, error O(n^(-2/3))
            ai = mpmath.airyai(tp)
            return sgn_n * (1 if ai > 0 else -1) if abs(ai) > 0.05 else None
        p = mpmath.acos(mpmath.sqrt(xm / nu))
        v = mpmath.sin(nu / 4 * (mpmath.sin(2 * p) - 2 * p) + 3 * mp.pi / 4)
        # the error of the form grows towards the turning point like |tp|^(-3/2)
        margin = 0.02 + 20 / math.sqrt(n * float(x)) + 1 / float(-tp) ** 1.5
        if abs(v) < margin:
            return None
        return sgn_n * (1 if v > 0 else -1)


def laguerre(n, a, x):
    """L_n^a(x) for large n, -1 < a <= 10, every x (an mpf; HUGE with the
    sign where only the sign is known and the value lies beyond DBL_MAX)."""
    if math.isinf(x):
        return HUGE if (x < 0 or n % 2 == 0) else -HUGE
    if x == 0:
        with mp.workprec(192):
            return mpmath.binomial(n + mpf(a), n)
    if x < 0:
        v = _laguerre_negative_bound(n, a, x)
        if v is not None:
            return v
        v = _laguerre_sum(n, a, x)
    elif x <= 2000:
        v = _laguerre_sum(n, a, x) if n * x <= 10 ** 5 else _laguerre_bessel(n, a, x)
        if v is None:
            v = _laguerre_sum(n, a, x, kmax=4000)
    else:
        sg = _laguerre_sign(n, a, x)
        if sg is None:
            raise NoReference("near a zero of L_%d^%r at %r" % (n, a, x))
        return sg * HUGE
    if v is None:
        raise NoReference("no method reaches L_%d^%r(%r)" % (n, a, x))
    return v


# ------------------------------------------------------------------ Hermite

def hermite_sign(n, x):
    """The sign of H_n(x) for n >= 10^4 (0 at x = 0 for odd n), or None near
    a zero, where the asymptotic form cannot tell."""
    if x == 0:
        return 0 if n % 2 else (-1 if (n // 2) % 2 else 1)
    sx = 1 if x > 0 else -1
    if math.isinf(x):
        return sx if n % 2 else 1
    w = math.sqrt(2 * n + 1)
    if abs(x) >= w:
        return sx if n % 2 else 1
    if abs(x) * w < 0.1:
        # e^(-x^2/2) H_n(x) ~ c cos(sqrt(2n+1) x - n pi/2): near 0 the Taylor sign
        if n % 2 == 0:
            return -1 if (n // 2) % 2 else 1
        return sx * (-1 if ((n - 1) // 2) % 2 else 1)
    with mp.workprec(200):
        xm = mpf(x)
        wm = mpmath.sqrt(2 * n + 1)
        t = (xm - wm) * mpmath.sqrt(2) * mpf(n) ** (mpf(1) / 6)
        if t > -6:
            ai = mpmath.airyai(t)
            return (1 if ai > 0 else -1) if abs(ai) > 0.05 else None
        p = mpmath.acos(xm / wm)
        v = mpmath.sin((mpf(n) / 2 + mpf(1) / 4) * (mpmath.sin(2 * p) - 2 * p) + 3 * mp.pi / 4)
        if abs(v) < 0.02 + 20 / n + 1 / float(-t) ** 1.5:
            return None
        return 1 if v > 0 else -1


def hermite(n, x):
    s = hermite_sign(n, x)
    if s is None:
        raise NoReference("near a zero of H_%d at %r" % (n, x))
    return s * HUGE if s else mpf(0)


# ---------------------------------------------------------------- the table

BANDS = [("10^4 < n ≤ 10^6", 10 ** 4 + 1, 10 ** 6), ("10^6 < n ≤ 2^24", 10 ** 6 + 1, 2 ** 24),
         ("2^24 < n ≤ 2^30", 2 ** 24 + 1, 2 ** 30), ("2^30 < n ≤ 2^31 − 1", 2 ** 30 + 1, INT_MAX)]
NEAR = 100.0  # n arccos|x| at most this: near +-1


def band_of(n):
    for lab, lo, hi in BANDS:
        if lo <= n <= hi:
            return lab
    return None


def log_int(rng, lo, hi):
    v = int(round(math.exp(rng.uniform(math.log(lo), math.log(hi + 0.5)))))
    return min(hi, max(lo, v))


def binade(rng, e):
    return math.ldexp(1 + rng.getrandbits(52) * 2.0 ** -52, e)


def near_one(rng, n, top=NEAR):
    """1 - |x| so that n arccos|x| <= top, from 2^-53 up, random sign."""
    lo = math.log(2.0 ** -53)
    hi = math.log(max(2.0 ** -53, top * top / (2.0 * n * n)))
    d = math.exp(rng.uniform(lo, hi))
    x = 1.0 - d
    x = 1.0 - 2.0 ** -53 if x >= 1 else x
    return x if rng.random() < 0.5 else -x


def x_class_legendre(n, m, x):
    """The row of (n, m, x): near +-1, at or beyond the turning point
    sin t = sqrt(m^2 - 1/4)/(n + 1/2), or in the oscillation."""
    ax = abs(x)
    if ax == 1:
        return "|x| = 1"
    s = math.sqrt((1 - ax) * (1 + ax))
    mu = math.sqrt(max(m * m - 0.25, 0)) / (n + 0.5)
    if m >= 1 and s < 0.9 * mu:
        return "beyond the turning point (sin t < 0.9 m/(n+½))"
    if m >= 1 and s <= 1.1 * mu:
        return "at the turning point (sin t = m/(n+½) ± 10%)"
    if n * math.acos(ax) <= NEAR:
        return "near ±1 (n·arccos|x| ≤ 100)"
    return "oscillation (n·arccos|x| > 100)"


# Beyond 2^24 the orders up to this one have finite values in the
# oscillation (ln P_n^m ~ (m - 1/2) ln n stays below ln DBL_MAX at 2^31).
FINITE_ORDER = 32


def order_class(n, m):
    if m <= 10:
        return "m ≤ 10"
    if n > 2 ** 24 and m <= FINITE_ORDER:
        return "10 < m ≤ %d" % FINITE_ORDER
    if m <= 10 * math.sqrt(n):
        return "m ≈ √n"
    return "m ≥ n/20"


def points(seed=2026, s=1.0):
    """The arguments of the table: (function, band and class label, args)."""
    rng = random.Random(seed)
    out = []

    def cnt(c):
        return max(1, int(round(c * s)))

    for blab, lo, hi in BANDS:
        ends = [lo, hi]
        # gsl_Pn
        for i in range(cnt(90)):
            n = ends[i] if i < 2 else log_int(rng, lo, hi)
            r = rng.random()
            if r < 0.35:
                x = near_one(rng, n)
            elif r < 0.6:
                x = (1 - binade(rng, rng.randint(-53, -2))) * rng.choice((-1, 1))
            elif r < 0.65:
                x = rng.choice((1.0, -1.0, 0.0, 2.0 ** -60))
            else:
                x = rng.uniform(-1, 1)
            out.append(("gsl_Pn", (n, x)))
        # gsl_Pnm: three kinds of order, points near the ends, at and beyond
        # the turning point and in the oscillation
        for kind in ("small", "sqrt", "frac"):
            for i in range(cnt(70)):
                n = ends[i] if i < 2 else log_int(rng, lo, hi)
                if kind == "small":
                    m = rng.randint(0, 10)
                elif kind == "sqrt":
                    m = max(11, int(math.sqrt(n) * math.exp(rng.uniform(math.log(0.3), math.log(3)))))
                else:
                    m = int(n * rng.uniform(0.05, 0.95)) if rng.random() < 0.8 else n - rng.randint(0, 2000)
                mu = math.sqrt(max(m * m - 0.25, 0)) / (n + 0.5)
                r = rng.random()
                if r < 0.3:
                    x = near_one(rng, n)
                elif r < 0.5 and m >= 1:  # at the turning point
                    st = min(1.0, mu * rng.uniform(0.9, 1.1))
                    x = math.sqrt((1 - st) * (1 + st)) * rng.choice((-1, 1))
                elif r < 0.65 and m >= 1:  # beyond it
                    st = mu * rng.uniform(0, 0.9)
                    x = math.sqrt((1 - st) * (1 + st)) * rng.choice((-1, 1))
                elif r < 0.8:
                    x = (1 - binade(rng, rng.randint(-53, -2))) * rng.choice((-1, 1))
                else:
                    x = rng.uniform(-1, 1)
                out.append(("gsl_Pnm", (n, m, x)))
        # gsl_Lna, -1 < a <= 10
        for i in range(cnt(110)):
            n = ends[i] if i < 2 else log_int(rng, lo, hi)
            a = rng.choice((-1 + binade(rng, rng.randint(-52, -1)), -binade(rng, rng.randint(-60, -1)),
                            rng.uniform(0, 10), 0.5, -0.5))
            nu = 4 * n + 2 * a + 2
            r = rng.random()
            if r < 0.1:
                x = -math.exp(rng.uniform(math.log(1e-12 / n), math.log(1e3)))
            elif r < 0.2:
                x = math.exp(rng.uniform(math.log(1e-6 / n), math.log(1e3 / n)))
            elif r < 0.45:
                x = math.exp(rng.uniform(math.log(1e-3), math.log(2000)))
            elif r < 0.65:
                x = rng.uniform(2000, nu)
            elif r < 0.85:
                x = nu + nu ** (1 / 3) * rng.uniform(-6, 3)
            elif r < 0.95:
                x = nu * math.exp(rng.uniform(0, math.log(10)))
            else:
                x = rng.choice((0.0, 1e300, math.inf, 1.0))
            out.append(("gsl_Lna", (n, a, x)))
        # Hn
        for i in range(cnt(70)):
            n = ends[i] if i < 2 else log_int(rng, lo, hi)
            w = math.sqrt(2 * n + 1)
            r = rng.random()
            if r < 0.5:
                x = rng.uniform(-w, w)
            elif r < 0.75:
                x = (w + w ** (-1 / 3) * rng.uniform(-6, 3)) * rng.choice((-1, 1))
            elif r < 0.85:
                x = binade(rng, rng.randint(-1074, -30)) * rng.choice((-1, 1))
            else:
                x = rng.choice((0.0, -0.0, w * 2, -w * 1.5, 1e300, math.inf, -math.inf))
            out.append(("Hn", (n, x)))
    return out


def extra_points(seed=2027):
    """Further gsl_Pnm points beyond 2^24 for the expansion in the degree:
    orders 1 to FINITE_ORDER, where the values are finite, in the
    oscillation, half of them near the edge of the expansion's reach,
    2 n sin t = 8 (m^2 + 1600) times 1 to 4 (legendre/large_degree.cpp), and four
    at |x| < 2^-11."""
    rng = random.Random(seed)
    out = []
    for _, lo, hi in BANDS[2:]:
        for i in range(40):
            n = hi if i == 0 else log_int(rng, lo, hi)
            m = rng.randint(1, 10) if i % 4 == 0 else rng.randint(11, FINITE_ORDER)
            if i % 2:
                st = min(1.0, 8 * (m * m + 1600) / (2.0 * n) * rng.uniform(1, 4))
                x = math.sqrt((1 - st) * (1 + st))
            else:
                x = rng.uniform(0, 1)
            out.append(("gsl_Pnm", (n, m, x * rng.choice((-1, 1)))))
    # |x| below 2^-11, where 1 - |x| is not exact in long double
    for n, m, x in ((INT_MAX, 1, 3.0517578125e-05 * 0.7), (2 ** 31 - 2, 3, -2.0 ** -40 * 1.3),
                    (1500000000, 2, 1e-300), (300000007, 5, -4.2e-4)):
        out.append(("gsl_Pnm", (n, m, x)))
    return out


END_ORDER_LABEL = "m > 4096 or m ≥ n/50, near ±1 before the turning point"


def end_order_points(seed=2028):
    """gsl_Pnm beyond 2^17 steps of GSL's recurrence (2^17 < n - m, n <= 2^30)
    near +-1 before the turning point, at orders up to n: the calls of the
    terminating series (legendre/end_series.cpp) and of the Bessel form at
    orders that are a sizeable fraction of the degree, each x drawn so that
    the value lies inside the double range (1 - |x| a whole number of 2^-53
    where it is that small), both signs; and five calls where the Bessel
    form's ln C once missed m (m/nu)^8/36."""
    rng = random.Random(seed)
    out = [(216844, 56766, -0.999999999999586), (246449, 50806, 0.9999999999998064),
           (258408, 40853, -0.9999999999998936), (257266, 37561, 0.9999999999999107),
           (141479, 4095, -0.9999999999999861)]

    def ln_prefactor(n, m):
        return (math.lgamma(n + m + 1) - math.lgamma(n - m + 1) - math.lgamma(m + 1)
                - m * math.log(2))

    for i in range(9 * 13):
        octave = 17 + i // 13  # 13 points in each octave 2^17 to 2^26 of the degree
        while True:
            n = int(2 ** rng.uniform(octave, octave + 1)) + (2 ** 17 + 2 if octave == 17 else 0)
            p = _end_order_point(rng, n, ln_prefactor)
            if p is not None:
                break
        out.append(p)
    return [("gsl_Pnm", p) for p in out]


def _end_order_point(rng, n, ln_prefactor):
    """One point of end_order_points() at degree n, or None."""
    r = rng.random()
    if r < 0.3:
        m = max(n // 50, rng.randint(1, 4096))
    else:
        m = int((n - 2 ** 17 - 1) * rng.random() ** rng.uniform(0.3, 3))
    if n - m <= 2 ** 17 or m < 1 or (m <= 4096 and 50 * m < n):
        return None
    target = rng.uniform(-700, 700)
    z = math.exp(2 * (target - ln_prefactor(n, m)) / m) / 2
    if not 2 ** -53 <= z < 1e-3:
        return None
    x = 1 - round(z / 2 ** -53) * 2 ** -53 if z < 2 ** -40 else 1 - z
    s = math.sqrt((1 - x) * (1 + x))
    if not -700 < ln_prefactor(n, m) + m * math.log(s) < 700:
        return None
    if (n + 0.5) * s >= 0.9 * m:
        return None  # at or beyond the turning point
    return (n, m, x if rng.random() < 0.5 else -x)


def pin_points():
    """gsl_Pnm at edges of the forms beyond 2^17 steps: a Bessel-form call
    where Liouville's factor zeta/zeta' moves the value by 3e-12; and beyond
    2^30 at orders above 4096, two calls next to the sixth and the seventh
    zero, where the value's sign is that of Langer's form with the zeros'
    phases (2/3) |a_k|^(3/2) to within 0.004 (F of legendre/ends.cpp lies
    halfway between the true phase and the leading term (2/3) 3 pi (4k - 1)/8
    of its asymptotic form), each on both sides of x = 0; and calls where the
    Bessel form's power series of J_m sums terms down from about 1/9."""
    out = [("gsl_Pnm", args) for args in (
        (144451, 51, -0.9991853712993161),
        (1073742827, 5000, 0.9999999999886164), (1073742827, 5000, -0.9999999999886164),
        (2000000011, 9000, 0.9999999999894965), (2000000011, 9000, -0.9999999999894965))]
    # The Bessel form's power series of J_m near the edge of its reach,
    # (nu t)^2 = 0.45 (m + 1), where its terms fall from about 1/9 by 4 (k + 1).
    for n, m in ((140000, 50), (500000, 30), (3000000, 10), (1 << 20, 60)):
        x = math.cos(math.sqrt(0.45 * (m + 1)) / (n + 0.5))
        out += [("gsl_Pnm", (n, m, x)), ("gsl_Pnm", (n, m, -x))]
    return out


def pin_row(item):
    """end_order_row before the turning point (0.9 of it), reference_row
    elsewhere."""
    n, m, x = item[1]
    s = math.sqrt((1 - abs(x)) * (1 + abs(x)))
    return end_order_row(item) if (n + 0.5) * s < 0.9 * m else reference_row(item)


def end_order_row(item):
    """(function, args, reference, envelope, seconds, note): before the
    turning point P_n^m has no zero, and its local magnitude is |P_n^m|."""
    fn, args = item
    t0 = time.time()
    try:
        f = legendre(*args)
    except NoReference as e:
        return fn, args, None, None, time.time() - t0, str(e)
    return fn, args, f, abs(f), time.time() - t0, ""


def row_label(fn, args):
    n = args[0]
    b = band_of(n)
    if fn == "gsl_Pn":
        return b + ", " + x_class_legendre(n, 0, args[1])
    if fn == "gsl_Pnm":
        return b + ", " + order_class(n, args[1]) + ", " + x_class_legendre(n, args[1], args[2])
    if fn == "gsl_Lna":
        a, x = args[1], args[2]
        nu = 4 * n + 2 * a + 2
        if x <= 0:
            return b + ", x ≤ 0"
        if x <= 2000:
            return b + ", 0 < x ≤ 2000"
        if x < nu - 4 * nu ** (1 / 3):
            return b + ", 2000 < x < ν − 4ν^⅓ (oscillation)"
        if x <= nu + 4 * nu ** (1 / 3):
            return b + ", |x − ν| ≤ 4ν^⅓ (turning point)"
        return b + ", x > ν + 4ν^⅓"
    x = args[1]
    w = math.sqrt(2 * n + 1)
    if x == 0:
        return b + ", x = ±0"
    if abs(x) < w - 4 * w ** (-1 / 3):
        return b + ", 0 < |x| < √(2n+1) − 4(2n+1)^(−1/6) (oscillation)"
    if abs(x) <= w + 4 * w ** (-1 / 3):
        return b + ", ||x| − √(2n+1)| ≤ 4(2n+1)^(−1/6) (turning point)"
    return b + ", |x| > √(2n+1) + 4(2n+1)^(−1/6)"


def nb_legendre(n, x):
    """Half a root spacing to either side in t = arccos x."""
    t = math.acos(max(-1.0, min(1.0, x)))
    h = math.pi / (2 * n + 1)
    return [math.cos(max(0.0, t - h)), math.cos(min(math.pi, t + h))]


def env_legendre0(n, x):
    s = math.sqrt((1 - abs(x)) * (1 + abs(x)))
    if s == 0:
        return mpf(1)
    return mpf(min(1.0, math.sqrt(2 / (math.pi * (n + 0.5) * s))))


TIME_CAP = 90  # seconds of one point's references; beyond: no reference


def _too_slow(signum, frame):
    raise NoReference("over %d s" % TIME_CAP)


def reference_row(item):
    """(function, args, reference, envelope, seconds) or with None values."""
    fn, args = item
    t0 = time.time()
    signal.signal(signal.SIGALRM, _too_slow)
    signal.alarm(TIME_CAP)
    try:
        if fn == "gsl_Pn":
            n, x = args
            f = legendre(n, 0, x)
            M = max(abs(f), env_legendre0(n, x))
        elif fn == "gsl_Pnm":
            n, m, x = args
            f = legendre(n, m, x)
            M = abs(f)
            for xn in nb_legendre(n, x):
                try:
                    M = max(M, abs(legendre(n, m, xn)))
                except NoReference:
                    pass
        elif fn == "gsl_Lna":
            n, a, x = args
            f = laguerre(n, a, x)
            M = abs(f)
            if 0 < x <= 2000 and abs(f) < 2 * DBL_MAX:
                h = 0.5 * math.pi * math.sqrt(max(x, 0.01) / (n + (a + 1) / 2 + 0.5))
                for xn in (max(0.0, x - h), x + h):
                    try:
                        M = max(M, abs(laguerre(n, a, xn)))
                    except NoReference:
                        pass
        else:
            n, x = args
            f = hermite(n, x)
            M = abs(f)
    except NoReference as e:
        return fn, args, None, None, time.time() - t0, str(e)
    finally:
        signal.alarm(0)
    return fn, args, f, M, time.time() - t0, ""


def fmt_double(v):
    if isinstance(v, int):
        return str(v)
    if math.isinf(v):
        return "inf" if v > 0 else "-inf"
    if v == 0:
        return "-0" if math.copysign(1, v) < 0 else "0"
    return repr(v)


def fmt_mp(v):
    if v is None:
        return "none"
    if abs(v) == HUGE:
        return "+huge" if v > 0 else "-huge"
    if v == 0:
        return "0"
    with mp.workprec(120):
        return mpmath.nstr(+v, 34, min_fixed=1, max_fixed=0)


def parse_mp(s):
    if s == "none":
        return None
    if s == "+huge":
        return HUGE
    if s == "-huge":
        return -HUGE
    with mp.workprec(120):
        return mpf(s)


def parse_arg(s):
    if s.lstrip("-").isdigit():
        return int(s)
    return float(s)


DEFAULT_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests",
                             "data", "large_degree.tsv")


def load(path=DEFAULT_TABLE):
    """[(function, row label, args, reference or None, envelope or None)]."""
    rows = []
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            if line.startswith("#") or line.startswith("function\t"):
                continue
            fn, label, args, ref, env = line.rstrip("\n").split("\t")
            rows.append((fn, label, tuple(parse_arg(a) for a in args.split(",")),
                         parse_mp(ref), parse_mp(env)))
    return rows


# ---------------------------------------------------------------- checking

def check():
    """The large-degree forms against the exact recurrences of
    tools/accuracy_refs.py at degrees where both reach."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import accuracy_refs as R
    rng = random.Random(7)
    worst = {}

    def note(kind, err):
        worst[kind] = max(worst.get(kind, 0), err)

    bad = 0
    for _ in range(60):
        n = rng.randint(10000, 40000)
        m = rng.choice((0, rng.randint(1, 10), int(math.sqrt(n) * rng.uniform(0.3, 3)),
                        int(n * rng.uniform(0.05, 0.95))))
        mu = math.sqrt(max(m * m - 0.25, 0)) / (n + 0.5)
        st = mu * rng.uniform(0.3, 1.1)  # beyond and at the turning point
        x = rng.choice((rng.uniform(-1, 1), near_one(rng, n), 1 - binade(rng, rng.randint(-40, -3)),
                        math.sqrt((1 - st) * (1 + st))))
        with mp.workprec(400):
            e = R.legendre_assoc(n, m, x) if m else R.legendre(n, x)
        try:
            v = legendre(n, m, x)
        except NoReference as ex:
            print("P no reference", n, m, x, ex)
            continue
        note("P_n^m", float(abs(v - e) / max(abs(e), mpf(2) ** -60)))
    for _ in range(40):
        n = rng.randint(10000, 30000)
        a = rng.choice((-0.5, 0.5, rng.uniform(-1, 10)))
        nu = 4 * n + 2 * a + 2
        x = rng.choice((-rng.uniform(0, 1) ** 4, rng.uniform(0, 2000) ** rng.uniform(0.3, 1),
                        rng.uniform(2000, nu), nu + nu ** (1 / 3) * rng.uniform(-5, 2)))
        e = R.laguerre(n, a, x)
        try:
            v = laguerre(n, a, x)
        except NoReference:
            continue
        if abs(v) == HUGE:
            if (v > 0) != (e > 0) or abs(e) < DBL_MAX:
                bad += 1
                print("L sign wrong", n, a, x)
            note("L sign", 0)
        else:
            note("L", float(abs(v - e) / max(abs(e), mpf(2) ** -60)))
    for _ in range(60):
        n = rng.randint(10000, 40000)
        w = math.sqrt(2 * n + 1)
        x = rng.choice((rng.uniform(-w, w), w + w ** (-1 / 3) * rng.uniform(-6, 3), 1e-7))
        s = hermite_sign(n, x)
        if s is None:
            continue
        e = R.hermite(n, x)
        if (e > 0) - (e < 0) != s:
            bad += 1
            print("H sign wrong", n, x)
        note("H sign", 0)
    # at large degrees, the two forms of each function where both reach
    for _ in range(12):
        n = log_int(rng, 10 ** 6, INT_MAX)
        m = rng.randint(0, 10)
        x = math.cos(rng.uniform(120, 190) / n)
        a = _legendre_2f1(n, m, x)
        b = _legendre_stieltjes(n, m, x)
        if a is not None and b is not None:
            note("P 2F1/1/(2 sin t)", float(abs(a - b) / abs(b)))
    for _ in range(12):
        n = log_int(rng, 10 ** 6, INT_MAX)
        al = rng.choice((-0.5, 0.5, rng.uniform(-1, 10)))
        x = rng.uniform(2e4, 9e4) / n
        a = _laguerre_sum(n, al, x)
        b = _laguerre_bessel(n, al, x)
        if a is not None and b is not None:
            note("L sum/Bessel", float(abs(a - b) / abs(b)))
    for k, v in worst.items():
        print("%-18s worst relative difference %.2e" % (k, v))
    print("%d wrong signs" % bad)
    return bad == 0 and all(v < 1e-25 for k, v in worst.items())


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=DEFAULT_TABLE)
    ap.add_argument("--jobs", type=int, default=min(12, os.cpu_count() or 1))
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--end-orders", action="store_true",
                    help="compute the points of end_order_points() and pin_points() alone and put "
                         "them into the "
                         "table after the gsl_Pnm rows of 2^24 < n <= 2^30, in place of their "
                         "earlier rows, the other rows kept")
    ap.add_argument("--extra-only", action="store_true",
                    help="compute the points of extra_points() alone and put them into the table "
                         "in place of their earlier rows, the other rows kept")
    opts = ap.parse_args()
    if opts.check:
        sys.exit(0 if check() else 1)
    if opts.end_orders:
        write_end_orders(opts)
        return
    items = extra_points() if opts.extra_only else points(s=opts.scale) + extra_points()
    header = ("# References for Hn, gsl_Pn, gsl_Pnm and gsl_Lna at degrees 10^4 to 2^31 - 1,\n"
              "# made by tools/large_degree_reference.py (mpmath %s); reference and envelope\n"
              "# to 34 digits, '+huge'/'-huge' a value of that sign beyond DBL_MAX whose\n"
              "# magnitude is not needed, 'none' where no method reaches (a point near a\n"
              "# zero of a sign-only form).\n" % mpmath.__version__)
    kept = []
    if opts.extra_only:
        new_args = {(fn, args) for fn, args in items}
        header = ""
        with open(opts.out, encoding="utf-8") as fh:
            for line in fh:
                if line.startswith("# The rows of extra_points()"):
                    continue
                if line.startswith("#"):
                    header += line
                    continue
                if line.startswith("function\t"):
                    continue
                fields = line.rstrip("\n").split("\t")
                args = tuple(parse_arg(a) for a in fields[2].split(","))
                if (fields[0], args) not in new_args:
                    kept.append(line)
    start = time.time()
    res = []
    with multiprocessing.Pool(opts.jobs) as pool:
        for r in pool.imap(reference_row, items, chunksize=1):
            res.append(r)
            if len(res) % 100 == 0:
                print("%d of %d, %.0f s" % (len(res), len(items), time.time() - start), flush=True)
    slow = sorted(res, key=lambda r: -r[4])[:8]
    with open(opts.out, "w", encoding="utf-8") as fh:
        fh.write(header)
        if opts.extra_only:
            fh.write("# The rows of extra_points() (the last %d) by --extra-only, mpmath %s.\n"
                     % (len(items), mpmath.__version__))
        fh.write("function\trow\targuments\treference\tenvelope\n")
        fh.writelines(kept)
        for fn, args, f, M, _, _ in res:
            fh.write("%s\t%s\t%s\t%s\t%s\n" % (fn, row_label(fn, args),
                                               ",".join(fmt_double(a) for a in args), fmt_mp(f), fmt_mp(M)))
    none = sum(1 for r in res if r[2] is None)
    print("%d points, %d without a reference, %.0f s; slowest: %s" % (
        len(res), none, time.time() - start,
        "; ".join("%s%r %.1f s" % (r[0], r[1], r[4]) for r in slow)))


def write_end_orders(opts):
    """The rows of end_order_points() into the table (see --end-orders)."""
    items = end_order_points()
    pins = pin_points()
    start = time.time()
    with multiprocessing.Pool(opts.jobs) as pool:
        res = list(pool.imap(end_order_row, items, chunksize=1))
        res_pins = list(pool.imap(pin_row, pins, chunksize=1))
    new_args = {(fn, args) for fn, args in items + pins}
    rows = ["%s\t%s, %s\t%s\t%s\t%s\n" % (fn, band_of(args[0]), END_ORDER_LABEL,
                                           ",".join(fmt_double(a) for a in args), fmt_mp(f), fmt_mp(M))
            for fn, args, f, M, _, _ in res]
    rows += ["%s\t%s\t%s\t%s\t%s\n" % (fn, row_label(fn, args), ",".join(fmt_double(a) for a in args),
                                         fmt_mp(f), fmt_mp(M))
             for fn, args, f, M, _, _ in res_pins]
    res += res_pins
    with open(opts.out, encoding="utf-8") as fh:
        lines = fh.readlines()
    kept = []
    for line in lines:
        fields = line.rstrip("\n").split("\t")
        if (not line.startswith("#") and fields[0] != "function"
                and (fields[0], tuple(parse_arg(a) for a in fields[2].split(","))) in new_args):
            continue
        kept.append(line)
    # after the last row of the first run of gsl_Pnm rows of 2^24 < n <= 2^30
    band = BANDS[2][0]
    at = None
    for i, line in enumerate(kept):
        fields = line.split("\t")
        if fields[0] == "gsl_Pnm" and fields[1].startswith(band + ", "):
            at = i + 1
        elif at is not None:
            break
    with open(opts.out, "w", encoding="utf-8") as fh:
        fh.writelines(kept[:at] + rows + kept[at:])
    none = sum(1 for r in res if r[2] is None)
    print("%d points, %d without a reference, %.0f s" % (len(res), none, time.time() - start))


if __name__ == "__main__":
    main()
