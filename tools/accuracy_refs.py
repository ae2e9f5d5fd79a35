"""High-precision references for tools/accuracy.py.

Every function returns an mpf (or an mpf infinity) that may lie far outside
the double range: the classification needs the true sign and magnitude
beyond DBL_MAX and below the subnormals, and mpf exponents are unbounded.

The polynomials run their three-term recurrences in mpf at 192 bits (the
rounding error grows about linearly with the degree, so at degree 10^4 the
result still carries well over 150 correct bits), or for P_n on [-1, 1] in
fixed-point integers, which is twenty times faster and lets degrees up to
10^7 be checked.  The transcendental functions come from mpmath, which
raises its working precision where it meets cancellation; for J_n in the band
where mpmath's series do not converge, Miller's backward recurrence or
Hankel's expansion in mpf take over.
"""

import math

import mpmath
from mpmath import mp, mpf

PREC = 192
INF = mpf("inf")


def _workprec(bits):
    return mp.workprec(bits)


# ---------------------------------------------------------------- polynomials

def hermite(n, x):
    """H_n(x), physicists' normalisation, n >= 0."""
    if math.isinf(x):
        if n == 0:
            return mpf(1)
        return INF if (x > 0 or n % 2 == 0) else -INF
    if x == 0:
        if n % 2:
            return mpf(0)
        with _workprec(PREC):
            # H_n(0) = (-1)^(n/2) n! / (n/2)!
            v = mpmath.factorial(n) / mpmath.factorial(n // 2)
            return v if (n // 2) % 2 == 0 else -v
    with _workprec(PREC):
        xm = mpf(x)
        if n == 0:
            return mpf(1)
        x2 = 2 * xm
        h0, h1 = mpf(1), x2
        for k in range(1, n):
            h0, h1 = h1, x2 * h1 - (2 * k) * h0
        return +h1


def hermite_far(n, x):
    """H_n(x) beyond the largest zero (|x| > sqrt(2n + 1)) for degrees from
    10^5, where the recurrence is too slow: every term of the sum has the sign
    sign(x)^n and |H_n(x)| is beyond 10^(10^5), so a value of that sign far
    beyond the double range is all the classification needs."""
    if math.isinf(x) or x == 0:
        return hermite(n, x)
    s = 1 if (x > 0 or n % 2 == 0) else -1
    return s * mpf(2) ** (2 ** 40)


def chebyshev(n, x):
    """T_n(x) for every int n (T_{-n} = T_n) and real x, from the closed forms
    cos(n arccos x) and +-cosh(n arccosh |x|) at ample precision."""
    n = abs(n)
    if n == 0:
        return mpf(1)
    if math.isinf(x):
        return INF if (x > 0 or n % 2 == 0) else -INF
    bits = 160 + n.bit_length() + max(0, -math.frexp(x)[1] if x else 0)
    with _workprec(bits):
        xm = mpf(x)
        if abs(xm) <= 1:
            return +mpmath.cos(n * mpmath.acos(xm))
        v = mpmath.cosh(n * mpmath.acosh(abs(xm)))
        return -v if (xm < 0 and n % 2) else +v


def legendre(n, x):
    """P_n(x) on [-1, 1] by the recurrence in fixed point: |P_n| <= 1, and x
    is held exactly (x * 2^F with F covering its lowest bit)."""
    if n == 0:
        return mpf(1)
    m, e = math.frexp(x)  # x = m 2^e, 53 bits
    F = 128 + 53 + max(0, -e)
    X = int(mpf(x) * mpf(2) ** F)  # exact
    one = 1 << F
    p0, p1 = one, X
    for k in range(1, n):
        p0, p1 = p1, ((2 * k + 1) * ((X * p1) >> F) - k * p0) // (k + 1)
    with _workprec(F + 64):
        return mpf(p1) / mpf(2) ** F


def _fixed(v, F):
    """The double v times 2^F, exactly when F covers its lowest bit."""
    return int(mpf(v) * mpf(2) ** F)


def legendre_assoc_fixed(n, m, x):
    """P_n^m(x) for large degrees and small orders: the same recurrence as
    legendre_assoc for Q, in fixed point (Q grows at most like n^m, which
    Python's integers hold; the absolute error stays near n 2^-320)."""
    # x rounded to 2^-320 moves P_n^m by far less than 2^-250 of its envelope
    F = 320
    X = _fixed(x, F)
    q0 = 1
    for j in range(1, 2 * m, 2):
        q0 *= j
    q0 <<= F
    if n == m:
        q = q0
    else:
        q1 = ((2 * m + 1) * X * q0) >> F
        for ell in range(m + 2, n + 1):
            q0, q1 = q1, ((2 * ell - 1) * ((X * q1) >> F) - (ell + m - 1) * q0) // (ell - m)
        q = q1
    with _workprec(F + 128):
        qm = mpf(q) / mpf(2) ** F
        xm = mpf(x)
        if m == 0:
            return +qm
        r = mpmath.sqrt(1 - xm * xm) ** m * qm
        return -r if m % 2 else +r


def laguerre_fixed(n, a, x):
    """L_n^a(x) for large degrees and moderate x, by the recurrence in the
    degree in fixed point at 2^-320; the values (of size about e^(x/2) n^a
    for x > 0) stay well inside Python's integers."""
    if n == 0 or math.isinf(x):
        return laguerre(n, a, x)
    # a and x rounded to 2^-320 move L_n^a(x) by far less than 2^-250 of its
    # envelope (even with a + 1 = 2^-52)
    F = 320
    A, X = _fixed(a, F), _fixed(x, F)
    one = 1 << F
    l0, l1 = one, one + A - X
    for k in range(1, n):
        l0, l1 = l1, ((2 * k + 1) * l1 + (((A - X) * l1) >> F)
                      - k * l0 - ((A * l0) >> F)) // (k + 1)
    with _workprec(F + 128):
        return mpf(l1) / mpf(2) ** F


def legendre_assoc(n, m, x):
    """P_n^m(x) with the Condon-Shortley phase, 0 <= m <= n, |x| <= 1:
    (-1)^m (1 - x^2)^(m/2) Q(x), Q by the recurrence in the degree from
    Q_m = (2m - 1)!!, Q_{m+1} = (2m + 1) x Q_m."""
    with _workprec(PREC):
        xm = mpf(x)
        q0 = mpf(1)
        for j in range(1, 2 * m, 2):
            q0 *= j
        if n == m:
            q = q0
        else:
            q1 = (2 * m + 1) * xm * q0
            for ell in range(m + 2, n + 1):
                q0, q1 = q1, ((2 * ell - 1) * xm * q1 - (ell + m - 1) * q0) / (ell - m)
            q = q1
        w = 1 - xm * xm  # exact at 192 bits
        if m == 0:
            return +q
        r = mpmath.sqrt(w) ** m * q
        return -r if m % 2 else +r


def laguerre(n, a, x):
    """L_n^a(x), n >= 0, a > -1, by the recurrence in the degree in mpf; at
    infinite x the leading term (-x)^n / n! decides."""
    if n == 0:
        return mpf(1)
    if math.isinf(x):
        return INF if (x < 0 or n % 2 == 0) else -INF
    with _workprec(PREC):
        am, xm = mpf(a), mpf(x)
        l0, l1 = mpf(1), 1 + am - xm
        for k in range(1, n):
            l0, l1 = l1, ((2 * k + 1 + am - xm) * l1 - (k + am) * l0) / (k + 1)
        return +l1


def laguerre_mp(n, a, x):
    """L_n^a(x) for degrees too large for the recurrence: mpmath's
    hypergeometric form, None where it does not converge."""
    if x == 0:
        with _workprec(PREC):
            return mpmath.binomial(n + mpf(a), n)
    with _workprec(120):
        try:
            return +mpmath.laguerre(n, mpf(a), mpf(x))
        except (mpmath.libmp.NoConvergence, ValueError):
            return None


# ---------------------------------------------------------------- Bessel J_n

def _bessel_miller(n, x):
    """J_n(x), n >= 0, x > 0, by Miller's backward recurrence normalised with
    J_0 + 2 (J_2 + J_4 + ...) = 1, started far enough above max(n, x) that
    J_N / J_n is negligible."""
    top = max(n, x)
    N = int(top + 60 + 30 * top ** (1.0 / 3.0))
    N += N % 2
    with _workprec(PREC):
        xm = mpf(x)
        jp, j = mpf(0), mpf(2) ** -600
        total = mpf(0)
        want = None
        for k in range(N, 0, -1):
            jm = (2 * k) / xm * j - jp  # J_{k-1}
            jp, j = j, jm
            if k - 1 == n:
                want = j
            if (k - 1) % 2 == 0 and k - 1 > 0:
                total += 2 * j
            # keep the numbers in range
            if abs(j) > mpf(2) ** 600:
                s = mpf(2) ** -600
                j, jp, total = j * s, jp * s, total * s
                if want is not None:
                    want *= s
        total += j  # J_0
        return want / total


def _bessel_hankel(n, x):
    """J_n(x), x > n, by Hankel's expansion; the terms first grow by about
    e^(n^2 / 2x), which the precision covers, and the series is cut at its
    smallest term (before k = 2x)."""
    grow = int(n * n / (2 * x) * 1.45) + 10
    with _workprec(PREC + grow):
        xm = mpf(x)
        mu = mpf(4) * n * n
        P, Q = mpf(0), mpf(0)
        term = mpf(1)
        k = 0
        while True:
            if k % 4 == 0:
                P += term
            elif k % 4 == 1:
                Q += term
            elif k % 4 == 2:
                P -= term
            else:
                Q -= term
            k += 1
            nxt = term * (mu - (2 * k - 1) ** 2) / (k * 8 * xm)
            scale = max(abs(P), abs(Q), mpf(1))
            if abs(nxt) < mpf(2) ** -(PREC + 20) * scale:
                break
            if k > n and abs(nxt) >= abs(term):  # past the smallest term
                if abs(term) > mpf(2) ** -(PREC - 60) * scale:
                    raise ValueError("Hankel's expansion diverges too early")
                break
            term = nxt
        phi = (mpf(n) / 2 + mpf(1) / 4) * mp.pi
        c = mpmath.cos(xm) * mpmath.cos(phi) + mpmath.sin(xm) * mpmath.sin(phi)
        s = mpmath.sin(xm) * mpmath.cos(phi) - mpmath.cos(xm) * mpmath.sin(phi)
        return mpmath.sqrt(2 / (mp.pi * xm)) * (P * c - Q * s)


def bessel(n, x):
    """J_n(x) for every int n and real x (J_n(+-inf) = 0)."""
    if math.isinf(x):
        return mpf(0)
    if x == 0:
        return mpf(1) if n == 0 else mpf(0)
    sign = 1
    if n < 0:
        n = -n
        sign = -1 if n % 2 else 1
    if x < 0:
        x = -x
        sign *= -1 if n % 2 else 1
    # mpmath's series and asymptotic forms converge outside the band where x
    # is comparable with n (roughly n/50 < x < n^2/4 for n > 100); inside it
    # Miller's recurrence or Hankel's expansion is used directly.
    hard = n > 100 and n / 50 < x < n * n / 4
    with _workprec(120):
        try:
            if hard:
                raise ValueError("the band where x is comparable with n")
            v = +mpmath.besselj(n, mpf(x), maxterms=20000)
            return sign * v
        except (mpmath.libmp.NoConvergence, ValueError):
            pass
    if max(n, x) <= 4e5:
        return sign * _bessel_miller(n, x)
    if x > n:
        return sign * _bessel_hankel(n, x)
    return None


# -------------------------------------------------------- the other functions

def fresnel_c(x):
    if math.isinf(x):
        return mpf(0.5) if x > 0 else mpf(-0.5)
    with _workprec(120):
        return +mpmath.fresnelc(mpf(x))


def fresnel_s(x):
    if math.isinf(x):
        return mpf(0.5) if x > 0 else mpf(-0.5)
    with _workprec(120):
        return +mpmath.fresnels(mpf(x))


def sine_integral(x):
    if math.isinf(x):
        with _workprec(120):
            return +mp.pi / 2 if x > 0 else -mp.pi / 2
    with _workprec(120):
        return +mpmath.si(mpf(x))


def cosine_integral(x):
    """Ci(|x|): the real cosine integral, even in x."""
    if math.isinf(x):
        return mpf(0)
    if x == 0:
        return -INF
    with _workprec(120):
        return +mpmath.ci(abs(mpf(x)))


def arctangent_integral(x):
    if math.isinf(x):
        return INF if x > 0 else -INF
    if x == 0:
        return mpf(0)
    with _workprec(120):
        return +mpmath.polylog(2, 1j * mpf(x)).imag


def amplitude(u, k):
    """am(u | k^2): the angle phi with F(phi | k^2) = u, continuous and
    increasing on the whole line (am(u + 2K) = am(u) + pi)."""
    if math.isinf(u):
        if abs(k) == 1:  # the Gudermannian tends to +-pi/2
            with _workprec(120):
                return mp.pi / 2 if u > 0 else -mp.pi / 2
        return INF if u > 0 else -INF
    if abs(u) < 2.0 ** -30:
        # mpmath's sn is accurate only to about 2^-140 absolute near 0; the
        # series am(u) = u - m u^3 / 6 + O(u^5) is exact to 2^-120 relative
        with _workprec(160):
            um = mpf(u)
            return um - mpf(k) ** 2 * um ** 3 / 6
    bits = 120 + max(0, math.frexp(u)[1])
    with _workprec(bits):
        um, m = mpf(u), mpf(k) ** 2
        if m == 1:
            return 2 * mpmath.atan(mpmath.tanh(um / 2))  # the Gudermannian
        K = mpmath.ellipk(m)
        j = mpmath.nint(um / (2 * K))
        r = um - 2 * j * K  # |r| <= K, where am = asin(sn)
        return j * mp.pi + mpmath.asin(mpmath.ellipfun("sn", r, m=m))
