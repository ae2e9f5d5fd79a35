"""The regions of tools/accuracy.py: for each function, the samples of its
whole domain, split into the rows of the table.

A region is one row: a function, a description, its points (fixed seeds, so
every run measures the same arguments), the reference, and how the local
magnitude of the function is found.  Points of one sweep are shared out among
rows by a classifier, so that the sweep over every binade of x lands in the
row of the regime it belongs to.

The local magnitude M (the envelope) is what an error is measured against:
|f| where the function has no zeros nearby, and the size of the surrounding
lobe near a zero, where the relative error carries no meaning.  It is either
given in closed form (`env`) or found from the values half a root spacing to
either side (`neighbours`), which are evaluated only where the error against
|f| alone is not already fine.
"""

import math
import os
import random
import sys

import mpmath
from mpmath import mpf

import accuracy_refs as R

DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min
TINY = 5e-324
INF = math.inf
INT_MAX = 2 ** 31 - 1
INT_MIN = -(2 ** 31)
EPS26 = 2.0 ** -26


class Region:
    def __init__(self, fn, label, ref, env=None, neighbours=None, cost=None, timed=False):
        self.fn = fn
        self.label = label
        self.ref = ref
        self.env = env  # (args, f) -> envelope (mpf) or None
        self.neighbours = neighbours  # args -> list of args
        self.cost = cost or (lambda *a: 1)
        self.timed = timed  # each call in a child under a time limit
        self.points = []


class Unreferenced(ValueError):
    """A point whose reference is not known (a sign-only form near a zero)."""


# ------------------------------------------------------------------- sampling

def binade(rng, e):
    """A random double x with 2^e <= x < 2^(e+1), e from -1074 to 1023."""
    if e < -1022:
        return rng.randrange(2 ** (e + 1074), 2 ** (e + 1075)) * TINY
    return math.ldexp(1 + rng.getrandbits(52) * 2.0 ** -52, e)


def any_double(rng, lo_e=-1074, hi_e=1023):
    """A double of random sign in a binade drawn uniformly from lo_e..hi_e."""
    x = binade(rng, rng.randint(lo_e, hi_e))
    return x if rng.random() < 0.5 else -x


def every_binade(rng, per):
    """per positive doubles in every binade, and their negatives."""
    out = []
    for e in range(-1074, 1024):
        for _ in range(per):
            x = binade(rng, e)
            out += [x, -x]
    return out


def x_shared(v):
    """The classes that the sweeps over every x share, for v = |x|: the
    zeros, the infinities and the binades below 2^-26; None for the rest."""
    if v == 0:
        return "x = ±0"
    if math.isinf(v):
        return "x = ±∞"
    if v < EPS26:
        return "0 < |x| < 2^−26"
    return None


SPECIAL_X = [0.0, -0.0, TINY, -TINY, DBL_MIN, -DBL_MIN, 1.0, -1.0, 0.5, -0.5,
             DBL_MAX, -DBL_MAX, INF, -INF]


def log_int(rng, lo, hi):
    """An int in [lo, hi], uniform in its logarithm."""
    if lo == hi:
        return lo
    v = int(round(math.exp(rng.uniform(math.log(max(lo, 1)), math.log(hi + 0.5)))))
    return min(hi, max(lo, v))


def unit_interval(rng):
    """A point of [-1, 1] from every scale: |x| by binade down to the
    subnormals, or 1 - |x| by binade down to 2^-53, or uniform."""
    r = rng.random()
    if r < 0.3:
        x = binade(rng, rng.randint(-1074, -2))
    elif r < 0.6:
        x = 1 - binade(rng, rng.randint(-53, -2))
    else:
        x = rng.random()
    return x if rng.random() < 0.5 else -x


def scale(count, s):
    return max(1, int(round(count * s)))


# ------------------------------------------------------------------ envelopes

def env_unit(args, f):
    return mpf(1)


def env_legendre(args, f):
    """|P_n(cos t)| <= min(1, sqrt(2 / (pi (n + 1/2) sin t)))."""
    n, x = args[0], args[-1]
    if n == 0 or abs(x) >= 1:
        return mpf(1)
    s = math.sqrt((1 - x) * (1 + x))
    return mpf(min(1.0, math.sqrt(2 / (math.pi * (n + 0.5) * s))))


def env_bessel(args, f):
    """For |x| > |n|: the amplitude sqrt(2 / (pi sqrt(x^2 - n^2))) of the
    oscillation, bounded by the value 0.68 n^(-1/3) near the turning point;
    below the turning point J_n has no zeros and M = |f|."""
    n, x = abs(args[0]), abs(args[1])
    if math.isinf(x) or x <= n:
        return mpf(0)
    with mpmath.workprec(80):
        xm = mpf(x)
        amp = mpmath.sqrt(2 / (mpmath.pi * mpmath.sqrt((xm - n) * (xm + n))))
        if n:
            amp = min(amp, mpf(0.68) * mpf(n) ** (-mpf(1) / 3))
        return amp


def env_ci(args, f):
    """Ci oscillates with amplitude about 1/x beyond its first zero."""
    x = abs(args[0])
    if math.isinf(x) or x == 0:
        return mpf(0)
    return mpf(min(0.5, 1 / x))


def nb_hermite(n, x):
    if math.isinf(x):
        return []
    h = math.pi / (2 * math.sqrt(2 * n + 1))
    return [(n, x - h), (n, x + h)]


def nb_cos(degree):
    def nb(*args):
        x = args[-1]
        t = math.acos(max(-1.0, min(1.0, x)))
        h = math.pi / (2 * degree(*args) + 1)
        return [args[:-1] + (math.cos(t - h),), args[:-1] + (math.cos(t + h),)]
    return nb


def nb_laguerre(n, a, x):
    if not (0 < x < INF):
        return []
    h = 0.5 * math.pi * math.sqrt(max(x, 0.01) / (n + (a + 1) / 2 + 0.5))
    return [(n, a, max(0.0, x - h)), (n, a, x + h)]


# -------------------------------------------------------------------- regions

def regions(s=1.0):
    """Every region, its points filled in; s multiplies the sample counts."""
    out = []

    def sweep(fn, rows, classify, pts):
        """Share pts out among rows (a dict label -> Region) by classify."""
        for p in pts:
            label = classify(*p)
            if label is not None:
                rows[label].points.append(p)
        out.extend(r for r in rows.values())

    def make(fn, labels, ref, **kw):
        d = {}
        for lab in labels:
            d[lab] = Region(fn, lab, ref, **kw)
        return d

    # --- C, S, gsl_Si, gsl_Ci, gsl_Ati: every binade, both signs, +-0, +-inf
    def one_arg(fn, ref, bands, env=None, seed=0, per=6):
        rng = random.Random(seed)
        xs = every_binade(rng, scale(per, s)) + SPECIAL_X
        rows = make(fn, [b[0] for b in bands], lambda x: ref(x), env=env)

        def cl(x):
            a = abs(x)
            for lab, lo, hi in bands:
                if lo <= a <= hi:
                    return lab
            return None
        sweep(fn, rows, cl, [(x,) for x in xs])

    nx = math.nextafter
    fres = [("x = ±0, ±∞", 0.0, 0.0), ("0 < |x| < 2^−26", TINY, nx(EPS26, 0)),
            ("2^−26 ≤ |x| ≤ 2.5 (series)", EPS26, 2.5),
            ("2.5 < |x| < 5 (recurrence)", nx(2.5, 3), nx(5.0, 0)),
            ("5 ≤ |x| ≤ 20 (asymptotic)", 5.0, 20.0),
            ("20 < |x| ≤ 10^3", nx(20.0, 21), 1e3), ("10^3 < |x| ≤ 10^5", nx(1e3, 2e3), 1e5),
            ("10^5 < |x| ≤ 10^8", nx(1e5, 2e5), 1e8), ("10^8 < |x| ≤ DBL_MAX", nx(1e8, 2e8), DBL_MAX)]
    fres_inf = [("x = ±0, ±∞", INF, INF)]
    one_arg("C", R.fresnel_c, fres + fres_inf, seed=1)
    one_arg("S", R.fresnel_s, fres + fres_inf, seed=2)
    trig = [("x = ±0, ±∞", 0.0, 0.0), ("0 < |x| < 2^−26", TINY, nx(EPS26, 0)),
            ("2^−26 ≤ |x| ≤ 4", EPS26, 4.0), ("4 < |x| < 2^31", nx(4.0, 5), nx(2.0 ** 31, 0)),
            ("2^31 ≤ |x| ≤ 10^10", 2.0 ** 31, 1e10), ("10^10 < |x| ≤ DBL_MAX", nx(1e10, 2e10), DBL_MAX),
            ("x = ±0, ±∞", INF, INF)]
    one_arg("gsl_Si", R.sine_integral, trig, seed=3)
    one_arg("gsl_Ci", R.cosine_integral, trig, env=env_ci, seed=4)
    one_arg("gsl_Ati", R.arctangent_integral,
            [("x = ±0, ±∞", 0.0, 0.0), ("0 < |x| < 2^−26", TINY, nx(EPS26, 0)),
             ("2^−26 ≤ |x| ≤ 1", EPS26, 1.0), ("1 < |x| ≤ 2^26", nx(1.0, 2), 2.0 ** 26),
             ("2^26 < |x| ≤ DBL_MAX", nx(2.0 ** 26, 1e10), DBL_MAX), ("x = ±0, ±∞", INF, INF)],
            seed=5)

    # --- Hn
    def x_hermite(n, x):
        a = abs(x)
        if (shared := x_shared(a)) is not None:
            return shared
        if a * a < 2 * n + 1:
            return "2^−26 ≤ |x| < √(2n+1) (oscillation)"
        return "√(2n+1) ≤ |x| ≤ DBL_MAX (beyond the largest zero)"
    xlabs = ["x = ±0", "0 < |x| < 2^−26", "2^−26 ≤ |x| < √(2n+1) (oscillation)",
             "√(2n+1) ≤ |x| ≤ DBL_MAX (beyond the largest zero)", "x = ±∞"]

    def band_sweep(fn, bands, xlabs, xclass, gen, ref, seed, **kw):
        """bands: (label, lo, hi, count); gen(rng, n) -> one point."""
        rng = random.Random(seed)
        for blab, lo, hi, count in bands:
            rows = {}
            for xl in xlabs:
                rows[xl] = Region(fn, blab + ", " + xl, ref, **kw)
            pts = []
            for i in range(scale(count, s)):
                n = lo + i if hi - lo < 60 and i <= hi - lo else log_int(rng, lo, hi)
                pts.append(gen(rng, n))
            for n in (lo, hi):
                for x in SPECIAL_X:
                    pts.append(gen(rng, n, x))
            for p in pts:
                lab = xclass(*p)
                if lab is not None:
                    rows[lab].points.append(p)
            out.extend(r for r in rows.values() if r.points)

    def gen_hermite(rng, n, x=None):
        if x is None:
            r = rng.random()
            if r < 0.5:
                w = math.sqrt(2 * n + 1)
                x = rng.uniform(-1.1 * w, 1.1 * w)
            else:
                x = any_double(rng)
        return (n, x)

    hcost = lambda n, x: n
    band_sweep("Hn", [("0 ≤ n ≤ 50", 0, 50, 3200), ("50 < n ≤ 1000", 51, 1000, 2400),
                      ("1000 < n ≤ 10^4", 1001, 10000, 1200)],
               xlabs, x_hermite, gen_hermite, R.hermite, 10, neighbours=nb_hermite, cost=hcost)

    # huge degrees: x = 0 and beyond the largest zero, where the value is known
    rng = random.Random(11)
    rows = {"x = ±0": Region("Hn", "10^5 ≤ n ≤ 10^7, x = ±0", R.hermite),
            "far": Region("Hn", "10^5 ≤ n ≤ 10^7, √(2n+1) < |x| ≤ ∞", R.hermite_far)}
    for i in range(scale(240, s)):
        n = log_int(rng, 10 ** 5, 10 ** 7)
        rows["x = ±0"].points.append((n, rng.choice((0.0, -0.0))))
        w = math.sqrt(2 * n + 1)
        x = rng.choice((rng.uniform(w, 3 * w), binade(rng, rng.randint(13, 1023)), INF))
        rows["far"].points.append((n, x if rng.random() < 0.5 else -x))
    out.extend(rows.values())

    # --- Tn
    def x_cheb(n, x):
        a = abs(x)
        if (shared := x_shared(a)) is not None:
            return shared
        if a < 1:
            return "2^−26 ≤ |x| < 1"
        if a == 1:
            return "|x| = 1"
        return "1 < |x| ≤ DBL_MAX"

    def gen_cheb(rng, n, x=None):
        if x is None:
            r = rng.random()
            x = unit_interval(rng) if r < 0.5 else (
                (1 + binade(rng, rng.randint(-52, 3))) * rng.choice((-1, 1)) if r < 0.8
                else any_double(rng))
        return (n if rng.random() < 0.7 else -n, x)
    band_sweep("Tn", [("|n| ≤ 100", 0, 100, 3200), ("100 < |n| ≤ 10^4", 101, 10000, 2400),
                      ("10^4 < |n| ≤ 2^31 − 1", 10001, INT_MAX, 2400)],
               ["x = ±0", "0 < |x| < 2^−26", "2^−26 ≤ |x| < 1", "|x| = 1", "1 < |x| ≤ DBL_MAX",
                "x = ±∞"], x_cheb, gen_cheb, R.chebyshev, 12, env=lambda a, f: (
                    mpf(1) if abs(a[1]) <= 1 else None))

    # --- gsl_Jn
    def x_bessel(n, x):
        a = abs(x)
        if math.isinf(a):
            return "x = ±∞"
        if a < EPS26:
            return "|x| < 2^−26"
        if a <= 1e3:
            return "2^−26 ≤ |x| ≤ 10^3"
        if a < 2.0 ** 31:
            return "10^3 < |x| < 2^31"
        return "2^31 ≤ |x| ≤ DBL_MAX"

    def gen_bessel(rng, n, x=None):
        if x is None:
            r = rng.random()
            if r < 0.4:
                x = rng.uniform(-1.5 * n - 30, 1.5 * n + 30)
            else:
                x = any_double(rng)
                if n > 1000 and 10 * n < abs(x) < 3e5 and rng.random() < 0.7:
                    x = rng.uniform(-2.0 * n, 2.0 * n)  # fewer slow references
        return (n if rng.random() < 0.6 else -n, x)

    def bessel_cost(n, x):
        n, x = abs(n), abs(x)
        if n > 100 and n / 50 < x < n * n / 4:
            return max(n, min(x, 4e5))
        return 1
    jlabs = ["|x| < 2^−26", "2^−26 ≤ |x| ≤ 10^3", "10^3 < |x| < 2^31", "2^31 ≤ |x| ≤ DBL_MAX",
             "x = ±∞"]
    band_sweep("gsl_Jn", [("|n| ≤ 50", 0, 50, 6000), ("50 < |n| ≤ 10^4", 51, 10000, 3200)],
               jlabs, x_bessel, gen_bessel, R.bessel, 20, env=env_bessel, cost=bessel_cost)

    # orders beyond 46340 (where n*n leaves int) up to 10^7, at the points
    # where a reference is within reach: x = n and near it (Miller, n <= 4e5),
    # x far below n (the series) and x far beyond n^2 (the asymptotic form)
    rng = random.Random(21)
    reg = Region("gsl_Jn", "46340 < |n| ≤ 10^7 and ±(2^31 − 1), x ∈ [−n, n] or |x| ≥ n²",
                 R.bessel, env=env_bessel, cost=bessel_cost)
    for i in range(scale(480, s)):
        n = log_int(rng, 46341, 10 ** 7)
        r = rng.random()
        if r < 0.25 and n <= 3 * 10 ** 5:
            x = float(n) * rng.choice((1.0, rng.uniform(0.98, 1.02)))
        elif r < 0.6:
            x = rng.uniform(0, n / 60.0)
        else:
            x = min(DBL_MAX, float(n) ** 2 * 10 ** rng.uniform(1, 300))
        reg.points.append((n if rng.random() < 0.6 else -n, x if rng.random() < 0.5 else -x))
    for n in (INT_MAX, -INT_MAX, INT_MIN):
        for x in (0.0, 1.0, -1e3, 1e4, INF):
            reg.points.append((n, x))
    out.append(reg)

    # --- gsl_Pn on [-1, 1]
    def x_unit(*args):
        a = abs(args[-1])
        if a == 0:
            return "x = ±0"
        if a < EPS26:
            return "0 < |x| < 2^−26"
        if a < 1 - EPS26:
            return "2^−26 ≤ |x| < 1 − 2^−26"
        if a < 1:
            return "1 − 2^−26 ≤ |x| < 1"
        if a == 1:
            return "|x| = 1"
        return None
    ulabs = ["x = ±0", "0 < |x| < 2^−26", "2^−26 ≤ |x| < 1 − 2^−26", "1 − 2^−26 ≤ |x| < 1",
             "|x| = 1"]

    def gen_pn(rng, n, x=None):
        return (n, unit_interval(rng) if x is None else x)
    band_sweep("gsl_Pn", [("0 ≤ n ≤ 100", 0, 100, 4000), ("100 < n ≤ 10^4", 101, 10000, 3200),
                          ("10^4 < n ≤ 10^7", 10001, 10 ** 7, 320)],
               ulabs, x_unit, gen_pn, R.legendre, 30, env=env_legendre, cost=lambda n, x: n)

    # --- gsl_Pnm, 0 <= m <= n, |x| <= 1
    def gen_pnm(rng, n, x=None):
        r = rng.random()
        m = (n if r < 0.15 else max(0, n - rng.randint(1, 3)) if r < 0.3
             else rng.randint(0, min(n, 10)) if r < 0.5 else log_int(rng, 0, n))
        return (n, m, unit_interval(rng) if x is None else x)
    band_sweep("gsl_Pnm", [("0 ≤ m ≤ n ≤ 50", 0, 50, 6000), ("0 ≤ m ≤ n, 50 < n ≤ 1000", 51, 1000, 3200),
                           ("0 ≤ m ≤ n, 1000 < n ≤ 10^4", 1001, 10000, 1600)],
               ulabs, x_unit, gen_pnm, R.legendre_assoc, 40,
               neighbours=nb_cos(lambda n, m, x: n), cost=lambda n, m, x: n)

    # large degrees, small orders, where GSL's recurrence in the degree is fast
    def gen_pnm_big(rng, n, x=None):
        return (n, rng.randint(0, 10), unit_interval(rng) if x is None else x)
    band_sweep("gsl_Pnm", [("0 ≤ m ≤ 10, 10^4 < n ≤ 2·10^6", 10001, 2 * 10 ** 6, 80)],
               ulabs, x_unit, gen_pnm_big, R.legendre_assoc_fixed, 41,
               neighbours=nb_cos(lambda n, m, x: n), cost=lambda n, m, x: n)

    # --- gsl_Lna, n >= 0, a > -1, every x
    def x_lag(n, a, x):
        if (shared := x_shared(abs(x))) is not None:
            return shared
        if x < 0:
            return "x ≤ −2^−26"
        if x <= 4 * n + 2 * max(a, 0) + 10:
            return "2^−26 ≤ x ≤ 4n + 2a + 10 (oscillation)"
        return "x > 4n + 2a + 10"
    llabs = ["x = ±0", "0 < |x| < 2^−26", "x ≤ −2^−26", "2^−26 ≤ x ≤ 4n + 2a + 10 (oscillation)",
             "x > 4n + 2a + 10", "x = ±∞"]
    abands = [("−1 < a < 0", lambda rng: -binade(rng, rng.randint(-60, -1)) if rng.random() < 0.5
               else -1 + binade(rng, rng.randint(-52, -1))),
              ("0 ≤ a ≤ 10", lambda rng: rng.choice((0.0, rng.uniform(0, 10), binade(rng, rng.randint(-1074, 3))))),
              ("10 < a ≤ 10^4", lambda rng: rng.uniform(10, 1e4) if rng.random() < 0.5
               else binade(rng, rng.randint(4, 12))),
              ("10^4 < a ≤ DBL_MAX", lambda rng: binade(rng, rng.randint(14, 1023)))]
    for ai, (alab, agen) in enumerate(abands):
        def gen_lag(rng, n, x=None, agen=agen):
            a = agen(rng)
            if x is None:
                r = rng.random()
                x = (rng.uniform(0, 4 * n + 2 * min(a, 1e6) + 10) if r < 0.5 else any_double(rng))
            return (n, a, x)
        k = 2 if ai >= 2 else 1  # the two bands of large a share the samples
        band_sweep("gsl_Lna", [(alab + ", 0 ≤ n ≤ 50", 0, 50, 2400 // k),
                               (alab + ", 50 < n ≤ 1000", 51, 1000, 1400 // k),
                               (alab + ", 1000 < n ≤ 10^4", 1001, 10000, 600 // k)],
                   llabs, x_lag, gen_lag, R.laguerre, 50 + ai, neighbours=nb_laguerre,
                   cost=lambda n, a, x: n)

    # large degrees at moderate x, where GSL's call is fast and the fixed
    # point recurrence can follow (its integers grow like e^(x/2) n^a)
    def gen_lag_big(rng, n, x=None):
        a = rng.choice((-1 + binade(rng, rng.randint(-52, -1)), -binade(rng, rng.randint(-60, -1)),
                        rng.uniform(0, 10)))
        if x is None:
            x = rng.uniform(0, 100) if rng.random() < 0.7 else binade(rng, rng.randint(-1074, 6))
            x = -x if (abs(x) < 2.0 ** -20 and rng.random() < 0.5) else x
        elif not (math.isinf(x) or abs(x) <= 1):
            x = 1.0
        return (n, a, x)
    band_sweep("gsl_Lna", [("−1 < a ≤ 10, 10^4 < n ≤ 2·10^6, −2^−20 < x ≤ 100", 10001, 2 * 10 ** 6, 80)],
               llabs, x_lag, gen_lag_big, R.laguerre_fixed, 55, neighbours=nb_laguerre,
               cost=lambda n, a, x: n)

    # --- gsl_Am, |k| <= 1, every u
    def k_band(k):
        a = abs(k)
        if a < EPS26:
            return "|k| < 2^−26"
        if a <= 0.9:
            return "2^−26 ≤ |k| ≤ 0.9"
        if a < 1 - 2.0 ** -40:
            return "0.9 < |k| < 1 − 2^−40"
        if a < 1:
            return "1 − 2^−40 ≤ |k| < 1"
        return "|k| = 1"

    def u_band(u):
        a = abs(u)
        if math.isinf(a):
            return "u = ±∞"
        if a < EPS26:
            return "|u| < 2^−26"
        if a <= 1e4:
            return "2^−26 ≤ |u| ≤ 10^4"
        return "10^4 < |u| ≤ DBL_MAX"
    rng = random.Random(60)
    kgen = [lambda: rng.choice((0.0, binade(rng, rng.randint(-1074, -27)))),
            lambda: rng.uniform(EPS26, 0.9),
            lambda: 1 - binade(rng, rng.randint(-40, -4)),
            lambda: 1 - binade(rng, rng.randint(-53, -41)),
            lambda: 1.0]
    rows = {}
    pts = []
    for kg in kgen:
        for i in range(scale(2000, s)):
            k = kg()
            r = rng.random()
            u = (rng.uniform(-40, 40) if r < 0.4 else any_double(rng))
            pts.append((u if rng.random() < 0.5 else -u, k if rng.random() < 0.5 else -k))
        for u in SPECIAL_X:
            pts.append((u, kg()))
    for k in (1 - 2.0 ** -53, 1 - 2.0 ** -52):
        for u in (1.0, 9.5, 24.8, 80.0, 1000.0, -1000.0, 1e4):
            pts.append((u, k))
    for u, k in pts:
        lab = k_band(k) + ", " + u_band(u)
        if lab not in rows:
            rows[lab] = Region("gsl_Am", lab, R.amplitude)
        rows[lab].points.append((u, k))
    order = [a + ", " + b for a in ("|k| < 2^−26", "2^−26 ≤ |k| ≤ 0.9", "0.9 < |k| < 1 − 2^−40",
                                    "1 − 2^−40 ≤ |k| < 1", "|k| = 1")
             for b in ("|u| < 2^−26", "2^−26 ≤ |u| ≤ 10^4", "10^4 < |u| ≤ DBL_MAX", "u = ±∞")]
    out.extend(rows[lab] for lab in order if lab in rows)

    out.extend(large_degree(s))
    return [r for r in out if r.points]


def large_degree(s=1.0, path=None):
    """The rows of Hn, gsl_Pn, gsl_Pnm and gsl_Lna at degrees from 10^4 to
    INT_MAX: points, references and envelopes from the committed table
    tests/data/large_degree.tsv (tools/large_degree_reference.py), so that no
    reference is computed here.  Every call of these rows runs in a child
    process under a time limit (a call of a recurrence at degree 2^31 may
    take seconds).  With s < 1 a fixed share of each row's points."""
    import large_degree_reference as L
    path = path or L.DEFAULT_TABLE
    rows, refs = {}, {}
    for fn, label, args, f, M in L.load(path):
        key = (fn, label)
        if key not in rows:
            rows[key] = Region(fn, label, None, timed=True, cost=lambda *a: a[0])
            rows[key].ref = _table_ref(refs, fn)
            rows[key].env = _table_env(refs, fn)
        rows[key].points.append(args)
        refs[(fn, args)] = (f, M)
    laguerre_parameter_rows(L, rows, refs)
    out = []
    fns = ["Hn", "gsl_Pn", "gsl_Pnm", "gsl_Lna"]
    bands = [b[0] for b in L.BANDS]
    for reg in sorted(rows.values(), key=lambda r: (fns.index(r.fn), bands.index(r.label.split(", ")[0]),
                                                     r.label)):
        if s < 1:
            reg.points = reg.points[::max(1, int(round(1 / s)))]
        out.append(reg)
    return out


def laguerre_parameter_rows(L, rows, refs, path=None):
    """Rows of gsl_Lna beyond degree 2^16 with a parameter a > 10, which the
    large-degree table leaves out: the rows of Tricomi's series, of the sign
    forms and of the two turning points in tests/data/laguerre.tsv
    (tools/laguerre_reference.py: the recurrence in mpmath or exact fixed
    point, Tricomi's series in mpmath), a value beyond the double range
    standing for its sign."""
    path = path or os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests",
                                "data", "laguerre.tsv")
    kinds = {"tricomi": "Tricomi's series", "sign": "sign forms beyond the series",
             "turning": "sign forms beyond the series"}

    def mp_of(v):
        if math.isinf(v):
            return L.HUGE if v > 0 else -L.HUGE
        return L.mpf(v)

    with open(path, encoding="utf-8") as fh:
        for line in fh:
            if line.startswith("#"):
                continue
            region, n, a, x, v, env = line.rstrip("\n").split("\t")
            n, a, x, v, env = int(n), float(a), float(x), float(v), float(env)
            if region not in kinds or n <= 1 << 16 or a <= 10:
                continue
            band = next(b[0] for b in L.BANDS if b[1] <= n <= b[2])
            bound = "a > 64, 16a² > n" if a > 64 and 16 * a * a > n else "10 < a, a ≤ 64 or 16a² ≤ n"
            label = band + ", " + bound + ", " + kinds[region] + " (laguerre.tsv)"
            key = ("gsl_Lna", label)
            if key not in rows:
                rows[key] = Region("gsl_Lna", label, None, timed=True, cost=lambda *args: args[0])
                rows[key].ref = _table_ref(refs, "gsl_Lna")
                rows[key].env = _table_env(refs, "gsl_Lna")
            args = (n, a, x)
            rows[key].points.append(args)
            refs[("gsl_Lna", args)] = (mp_of(v), abs(mp_of(v)) if math.isnan(env) else mp_of(env))


def _table_ref(refs, fn):
    def ref(*args):
        f = refs[(fn, args)][0]
        if f is None:
            raise Unreferenced("no reference in the table (near a zero of a sign-only form)")
        return f
    return ref


def _table_env(refs, fn):
    return lambda args, f: refs[(fn, tuple(args))][1]
