#!/usr/bin/python3
"""Measure the accuracy of the twelve exported functions against mpmath.

The plug-in is loaded with ctypes and called as a host calls it: argument
records in, one record out.  Every result is compared with a high-precision
reference, and for each function and domain the tool reports the largest and
the mean error in units in the last place (ulps) of the exact value, where it
occurred, the largest absolute error, and the largest error in ulps of the
local magnitude of the function.

Error measures, for a result y and the exact value f:
  ulps          |y - f| / ulp(f), ulp(f) the spacing of doubles at |f|
                (2^(e-52) for 2^e <= |f| < 2^(e+1), at least 2^-1074).
  abs           |y - f|.
  local ulps    |y - f| / ulp(F), F = max(|f(x)|, |f(x-h)|, |f(x+h)|) with h
                half the local spacing of the roots.  Near a root, where f is
                tiny and a relative error carries no meaning, F is the size of
                the surrounding lobe; away from roots F is |f| within a small
                factor, and the two measures nearly agree.
A result that is not finite where the exact value is (or the other way
round), or a call that does not return a complex record, counts as a failure
and is reported apart; such points are left out of the statistics.

References: the polynomials (Hn, Tn, gsl_Pn, gsl_Lna, and the polynomial
factor of gsl_Pnm) are evaluated exactly, in rational arithmetic, by their
three-term recurrences (every double is a dyadic rational); everything else comes from mpmath at 40 significant digits,
whose functions raise their working precision where they meet cancellation.

Sampling uses fixed seeds, so the table is reproducible.

    tools/accuracy.py --library build/lib/libmathphys.so [--write docs/accuracy.md]
    tools/accuracy.py --library ... --smoke     (a handful of points per domain)
"""

import argparse
import ctypes
import math
import os
import random
import sys
import time
from fractions import Fraction

import mpmath
from mpmath import mp, mpf

mp.dps = 40

INTGR, CMPLX = 1, 2

BEGIN = "<!-- accuracy-table:begin (written by tools/accuracy.py; do not edit by hand) -->"
END = "<!-- accuracy-table:end -->"


# ---------------------------------------------------------------- the plug-in

class Cmplx(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class Payload(ctypes.Union):
    _fields_ = [("int_val", ctypes.c_int), ("cmplx_val", Cmplx),
                ("string_val", ctypes.c_char_p),
                ("data_array", ctypes.POINTER(ctypes.c_char_p))]


class Value(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("v", Payload)]


class Plugin:
    def __init__(self, path):
        self.lib = ctypes.CDLL(os.path.abspath(path), mode=os.RTLD_LOCAL | os.RTLD_NOW)
        self.fns = {}

    def function(self, name):
        if name not in self.fns:
            try:
                f = getattr(self.lib, name)
            except AttributeError:
                f = None
            if f is not None:
                f.restype = Value
                f.argtypes = [ctypes.c_int, ctypes.POINTER(Value), ctypes.c_void_p]
            self.fns[name] = f
        return self.fns[name]

    def call(self, name, args):
        """The real part of a successful call, or None."""
        f = self.function(name)
        recs = (Value * len(args))()
        for rec, a in zip(recs, args):
            if isinstance(a, int):
                rec.type = INTGR
                rec.v.int_val = a
            else:
                rec.type = CMPLX
                rec.v.cmplx_val.real = a
                rec.v.cmplx_val.imag = 0.0
        r = f(len(args), recs, None)
        return r.v.cmplx_val.real if r.type == CMPLX else None


# ----------------------------------------------------------------- references

def hermite_exact(n, x):
    x = Fraction(x)
    if n == 0:
        return Fraction(1)
    h0, h1 = Fraction(1), 2 * x
    for k in range(1, n):
        h0, h1 = h1, 2 * x * h1 - 2 * k * h0
    return h1


def chebyshev_exact(n, x):
    x = Fraction(x)
    n = abs(n)
    if n == 0:
        return Fraction(1)
    t0, t1 = Fraction(1), x
    for _ in range(1, n):
        t0, t1 = t1, 2 * x * t1 - t0
    return t1


def legendre_exact(n, x):
    x = Fraction(x)
    if n == 0:
        return Fraction(1)
    p0, p1 = Fraction(1), x
    for k in range(1, n):
        p0, p1 = p1, ((2 * k + 1) * x * p1 - k * p0) / (k + 1)
    return p1


def laguerre_exact(n, a, x):
    a, x = Fraction(a), Fraction(x)
    if n == 0:
        return Fraction(1)
    l0, l1 = Fraction(1), 1 + a - x
    for k in range(1, n):
        l0, l1 = l1, ((2 * k + 1 + a - x) * l1 - (k + a) * l0) / (k + 1)
    return l1


def legendre_assoc_exact(n, m, x):
    """P_n^m(x) with the Condon-Shortley phase, as GSL defines it:
    (-1)^m (1 - x^2)^(m/2) Q(x), with Q exact by the recurrence in the degree
    from Q_m = (2m - 1)!!, Q_{m+1} = (2m + 1) x Q_m."""
    xq = Fraction(x)
    q0 = Fraction(1)
    for j in range(1, 2 * m, 2):
        q0 *= j
    if n == m:
        q = q0
    else:
        q1 = (2 * m + 1) * xq * q0
        for l in range(m + 2, n + 1):
            q0, q1 = q1, ((2 * l - 1) * xq * q1 - (l + m - 1) * q0) / (l - m)
        q = q1
    with mp.workprec(300):
        w = 1 - xq * xq
        w = mpf(w.numerator) / w.denominator
        r = (-1) ** m * mpmath.sqrt(w) ** m * (mpf(q.numerator) / q.denominator)
    return +r


def to_mpf(q):
    if isinstance(q, Fraction):
        with mp.workprec(200):
            return mpf(q.numerator) / q.denominator
    return q


def am_exact(u, k):
    """The Jacobi amplitude am(u | k^2): the angle phi with F(phi | k^2) = u,
    continuous and increasing on the whole real line."""
    u, m = mpf(u), mpf(k) ** 2
    if m == 1:
        return 2 * mpmath.atan(mpmath.tanh(u / 2))  # the Gudermannian
    K = mpmath.ellipk(m)
    j = mpmath.nint(u / (2 * K))
    r = u - 2 * j * K  # |r| <= K, where am = asin(sn)
    return j * mp.pi + mpmath.asin(mpmath.ellipfun("sn", r, m=m))


def atanint_exact(x):
    return mpmath.polylog(2, 1j * mpf(x)).imag


# -------------------------------------------------------------------- domains

def uniform(rng, lo, hi, count):
    return [rng.uniform(lo, hi) for _ in range(count)]


def loguniform(rng, lo, hi, count):
    return [math.exp(rng.uniform(math.log(lo), math.log(hi))) for _ in range(count)]


def theta_step(n):
    """Half the spacing of the roots of a degree-n polynomial in the angle."""
    return math.pi / (2 * max(abs(n), 1))


def domains(scale):
    """(function, domain text, argument tuples, reference, neighbours, note)."""
    c = lambda k: max(1, int(round(k * scale)))
    out = []

    rng = random.Random(1)
    pts = [(n, x) for n in range(0, 51) for x in uniform(rng, -10, 10, c(60))]
    out.append(("Hn", "0 ≤ n ≤ 50, x ∈ [−10, 10]", pts, lambda n, x: hermite_exact(n, x),
                lambda n, x: [(n, x - math.pi / (2 * math.sqrt(2 * n + 1))),
                              (n, x + math.pi / (2 * math.sqrt(2 * n + 1)))], ""))

    def cos_neighbours(n, x):
        t = math.acos(max(-1.0, min(1.0, x)))
        return [(n, math.cos(t - theta_step(n))), (n, math.cos(t + theta_step(n)))]

    rng = random.Random(2)
    pts = [(n, x) for n in range(0, 101) for x in uniform(rng, -1, 1, c(20))]
    out.append(("Tn", "0 ≤ n ≤ 100, x ∈ [−1, 1]", pts, lambda n, x: chebyshev_exact(n, x),
                cos_neighbours, ""))
    rng = random.Random(3)
    pts = [(n, rng.choice((-1, 1)) * x) for n in range(0, 101)
           for x in uniform(rng, math.nextafter(1.0, 2.0), 4.0, c(20))]
    out.append(("Tn", "0 ≤ n ≤ 100, 1 < |x| ≤ 4", pts, lambda n, x: chebyshev_exact(n, x),
                None, ""))

    fres = [("(0, 2.5] (series)", 1e-300, 2.5, False),
            ("[2.4, 2.5] (series, last steps)", 2.4, 2.5, False),
            ("(2.5, 5) (recurrence)", math.nextafter(2.5, 3), math.nextafter(5, 0), False),
            ("[5, 20] (asymptotic)", 5.0, 20.0, False),
            ("[20, 10^3]", 20.0, 1e3, True),
            ("[10^3, 10^5]", 1e3, 1e5, True),
            ("[10^5, 10^8]", 1e5, 1e8, True)]
    for name, ref in (("C", mpmath.fresnelc), ("S", mpmath.fresnels)):
        for i, (dom, lo, hi, log) in enumerate(fres):
            rng = random.Random(10 + i)
            if lo < 1e-100:
                xs = loguniform(rng, 1e-6, hi, c(300)) + uniform(rng, 0, hi, c(500))
            elif log:
                xs = loguniform(rng, lo, hi, c(800))
            else:
                xs = uniform(rng, lo, hi, c(800))
            out.append((name, "x ∈ " + dom, [(x,) for x in xs],
                        lambda x, ref=ref: ref(mpf(x)), None, ""))

    rng = random.Random(20)
    pts = [(n, x) for n in range(-50, 51) for x in uniform(rng, -100, 100, c(30))]
    out.append(("gsl_Jn", "|n| ≤ 50, x ∈ [−100, 100]", pts,
                lambda n, x: mpmath.besselj(n, mpf(x)),
                lambda n, x: [(n, x - 1.6), (n, x + 1.6)], ""))

    rng = random.Random(21)
    pts = [(n, x) for n in range(0, 101) for x in uniform(rng, -1, 1, c(20))]
    out.append(("gsl_Pn", "0 ≤ n ≤ 100, x ∈ [−1, 1]", pts, lambda n, x: legendre_exact(n, x),
                cos_neighbours, ""))

    rng = random.Random(22)
    pts = [(n, m, x) for n in range(0, 51) for m in range(0, n + 1)
           for x in uniform(rng, -1, 1, c(2))]
    out.append(("gsl_Pnm", "0 ≤ m ≤ n ≤ 50, x ∈ [−1, 1]", pts,
                lambda n, m, x: legendre_assoc_exact(n, m, x),
                lambda n, m, x: [(n, m, y) for (_, y) in cos_neighbours(n - m, x)], ""))

    rng = random.Random(23)
    pts = [(n, a, x) for n in range(0, 51) for a in uniform(rng, 0, 10, c(4))
           for x in uniform(rng, 0, 100, c(10))]
    rng = random.Random(24)
    pts_neg = [(n, a, x) for n in range(0, 51) for a in uniform(rng, -0.99, 0, c(2))
               for x in uniform(rng, 0, 100, c(10))]

    def lag_neighbours(n, a, x):
        h = 0.5 * math.pi * math.sqrt(max(x, 0.01) / (n + (a + 1) / 2 + 0.5))
        return [(n, a, max(0.0, x - h)), (n, a, x + h)]
    out.append(("gsl_Lna", "0 ≤ n ≤ 50, a ∈ [0, 10], x ∈ [0, 100]", pts,
                lambda n, a, x: laguerre_exact(n, a, x), lag_neighbours, ""))
    out.append(("gsl_Lna", "0 ≤ n ≤ 50, a ∈ (−1, 0), x ∈ [0, 100]", pts_neg,
                lambda n, a, x: laguerre_exact(n, a, x), lag_neighbours, ""))

    rng = random.Random(30)
    xs = loguniform(rng, 1e-6, 1e6, c(2500))
    out.append(("gsl_Si", "x ∈ [10^−6, 10^6]", [(x,) for x in xs],
                lambda x: mpmath.si(mpf(x)), None, ""))
    out.append(("gsl_Ci", "x ∈ [10^−6, 10^6]", [(x,) for x in xs],
                lambda x: mpmath.ci(mpf(x)),
                lambda x: [(x * 0.5,), (x - 1.6,)] if x > 3.2 else [(x * 0.5,), (x * 2,)], ""))
    zeros = [mpmath.findroot(mpmath.ci, 0.6165)] + \
        [mpmath.findroot(mpmath.ci, k * math.pi + 1 / (k * math.pi)) for k in range(1, 20)]
    rng = random.Random(31)
    pts = []
    for z in zeros:
        for _ in range(c(15)):
            pts.append((float(z) * (1 + rng.choice((-1, 1)) * 10 ** rng.uniform(-15, -2)),))
    out.append(("gsl_Ci", "within 1% of the first 20 zeros", pts,
                lambda x: mpmath.ci(mpf(x)),
                lambda x: [(max(x - 1.6, x * 0.5),), (x + 1.6,)],
                "relative error meaningless at the zeros: see abs and local ulps"))
    out.append(("gsl_Ati", "x ∈ [10^−6, 10^6]", [(x,) for x in xs],
                atanint_exact, None, ""))

    rng = random.Random(40)
    pts = []
    for _ in range(c(1000)):
        k = rng.uniform(-1, 1)
        K = float(mpmath.ellipk(k * k))
        pts.append((rng.uniform(-K, K), k))
    out.append(("gsl_Am", "|u| ≤ K(k²), k ∈ [−1, 1]", pts, am_exact, None, ""))
    rng = random.Random(41)
    pts = [(rng.uniform(-20, 20), rng.uniform(-1, 1)) for _ in range(c(1000))]
    pts += [(rng.uniform(-20, 20), rng.choice((-1.0, 1.0))) for _ in range(c(20))]
    out.append(("gsl_Am", "u ∈ [−20, 20], k ∈ [−1, 1]", pts, am_exact, None,
                "the amplitude on the whole line: am(u + 2K) = am(u) + π"))
    return out


# ---------------------------------------------------------------- measurement

def ulp(f):
    """Spacing of doubles at |f| (f an mpf)."""
    if f == 0:
        return mpf(2) ** -1074
    e = mpmath.frexp(f)[1] - 1  # 2^e <= |f| < 2^(e+1)
    return mpf(2) ** (max(e, -1022) - 52)


def finite_double(f):
    return mpmath.isfinite(f) and abs(f) <= mpf(sys.float_info.max)


def fmt_args(args):
    return ", ".join(str(a) if isinstance(a, int) else "%.17g" % a for a in args)


def measure(plugin, name, pts, ref, neighbours):
    if plugin.function(name) is None:
        return None
    n_ok = 0
    total = mpf(0)
    worst = (mpf(-1), None)
    worst_abs = mpf(0)
    worst_local = mpf(0)
    fails = []
    for args in pts:
        got = plugin.call(name, list(args))
        exact = to_mpf(ref(*args))
        if got is None or not math.isfinite(got) or not finite_double(exact):
            same_inf = (got is not None and math.isinf(got) and mpmath.isinf(exact)
                        and (got > 0) == (exact > 0))
            overflow_ok = (got is not None and math.isinf(got) and mpmath.isfinite(exact)
                           and abs(exact) > mpf(sys.float_info.max) and (got > 0) == (exact > 0))
            if not (same_inf or overflow_ok):
                fails.append((args, got, exact))
            continue
        err = abs(mpf(got) - exact)
        u = err / ulp(exact)
        n_ok += 1
        total += u
        if u > worst[0]:
            worst = (u, args)
        worst_abs = max(worst_abs, err)
        local = u
        if neighbours is not None and u > 1:
            scale = abs(exact)
            for nb in neighbours(*args):
                scale = max(scale, abs(to_mpf(ref(*nb))))
            local = err / ulp(scale)
        worst_local = max(worst_local, local)
    return {"points": len(pts), "ok": n_ok, "max": worst[0], "at": worst[1],
            "mean": total / n_ok if n_ok else mpf(0), "abs": worst_abs,
            "local": worst_local, "fails": fails}


def num(u):
    u = float(u)
    if u == 0:
        return "0"
    if u < 10:
        return "%.2f" % u
    if u < 1e4:
        return "%.0f" % u
    return "%.1e" % u


def cell(text):
    return text.replace("|", "\\|")


def table(rows):
    lines = ["| function | domain | points | max ulps | mean ulps | max at | max abs error "
             "| max local ulps | notes |",
             "|---|---|--:|--:|--:|---|--:|--:|---|"]
    for name, dom, res, note in rows:
        if res is None:
            lines.append("| `%s` | %s | – | – | – | not exported | – | – | %s |" %
                         (name, cell(dom), note))
            continue
        notes = [note] if note else []
        if res["fails"]:
            a, g, e = res["fails"][0]
            notes.append("%d of %d points fail, e.g. (%s) gives %s, exact %s" %
                         (len(res["fails"]), res["points"], fmt_args(a),
                          "no value" if g is None else repr(g), mpmath.nstr(e, 8)))
        lines.append("| `%s` | %s | %d | %s | %s | %s | %.2g | %s | %s |" % (
            name, cell(dom), res["points"], num(res["max"]), num(res["mean"]),
            fmt_args(res["at"]) if res["at"] else "–", float(res["abs"]),
            num(res["local"]), "; ".join(notes)))
    return "\n".join(lines) + "\n"


def write_section(path, body):
    text = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
    if BEGIN in text and END in text:
        head, rest = text.split(BEGIN, 1)
        tail = rest.split(END, 1)[1]
        text = head + BEGIN + "\n" + body + END + tail
    else:
        if text and not text.endswith("\n"):
            text += "\n"
        text += ("\n## Measured accuracy of all twelve functions\n\n" + BEGIN + "\n" + body +
                 END + "\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--library", required=True, help="path of libmathphys.so")
    ap.add_argument("--write", metavar="FILE", help="replace the table section of FILE")
    ap.add_argument("--smoke", action="store_true", help="a handful of points per domain")
    ap.add_argument("--scale", type=float, default=1.0, help="multiply the sample counts")
    opts = ap.parse_args()
    plugin = Plugin(opts.library)
    scale = 0.01 if opts.smoke else opts.scale
    start = time.time()
    rows = []
    for name, dom, pts, ref, nb, note in domains(scale):
        if opts.smoke:
            pts = pts[:3]
        t = time.time()
        res = measure(plugin, name, pts, ref, nb)
        rows.append((name, dom, res, note))
        print("%-8s %-40s %6d points %6.1f s" % (name, dom, len(pts), time.time() - t),
              file=sys.stderr)
    body = table(rows)
    print(body)
    if opts.write and not opts.smoke:
        cmd = "make accuracy"
        if opts.scale != 1.0:
            cmd += " (tools/accuracy.py --scale %g)" % opts.scale
        meta = ("Made by `%s` (`/usr/bin/python3 tools/accuracy.py --library "
                "build/lib/libmathphys.so --write docs/accuracy.md`), mpmath %s, %d points, "
                "%.0f s.\n\n" % (cmd, mpmath.__version__,
                                 sum(r[2]["points"] for r in rows if r[2]),
                                 time.time() - start))
        write_section(opts.write, meta + body)


if __name__ == "__main__":
    main()
