#!/usr/bin/python3
"""Compare two builds of the plug-in bit for bit over random calls.

    tools/compare_bits.py OLD.so NEW.so [--calls N] [--seed S] [--only NAME ...] [--edges]

Both libraries are loaded through dlopen, as a host does, and every one of
the twelve functions is called with the same arguments in each: degrees and
orders drawn log-uniformly over every int (both signs, and the edges 0, 1,
2^16, 2^17, 2^24, 2^30, INT_MAX), points drawn from the regions where the
methods change (uniform, next to +-1 and 0, near the turning points of the
large-degree forms, huge, and the special values +-0, +-inf, NaN).  A call
whose result record differs (type, or the bits of the real part) is printed;
the exit status is 1 when any differs.  Used to show that a change of layout
or of dispatch order leaves every value as it was.

--edges draws Hn and gsl_Lna instead at the edges of their dispatch: for Hn
the degrees about the first overflow of the recurrence (2000 to 4200), the
scaled pass (to 8192) and beyond, points inside the oscillation, near the
origin and the turning point sqrt(2n + 1), and far beyond it; for gsl_Lna
the degrees about 2^16, 2^24 and 10^7, the parameters 0, -1, 2^20 and their
neighbours, and the points about 0, 1, n x = (a + 1)/4, x = 4n + 2a - 3 and
4N, each a few ulps either side.
"""
import argparse
import ctypes
import math
import random
import struct
import sys


class Cmplx(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class Payload(ctypes.Union):
    _fields_ = [("int_val", ctypes.c_int), ("cmplx_val", Cmplx),
                ("string_val", ctypes.c_char_p), ("data_array", ctypes.c_void_p)]


class Value(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("v", Payload)]


INTGR, CMPLX = 1, 2
INT_MAX = 2**31 - 1

# name, arity, the role of each argument: "i" an order or degree, "x" a point.
FUNCTIONS = [
    ("Hn", "ix"), ("Tn", "ix"), ("C", "x"), ("S", "x"),
    ("gsl_Jn", "ix"), ("gsl_Pn", "ix"), ("gsl_Pnm", "iix"), ("gsl_Lna", "iaa"),
    ("gsl_Si", "x"), ("gsl_Ci", "x"), ("gsl_Ati", "x"), ("gsl_Am", "xx"),
]

EDGES = [0, 1, 2, 3, 5, 50, 4095, 4096, 8192, 46340, 46341, 65536, 65537,
         131072, 131073, 10**7, 2**24, 2**24 + 1, 2**30, 2**30 + 1, INT_MAX]


def degree(rng):
    r = rng.random()
    if r < 0.1:
        return rng.choice(EDGES)
    if r < 0.4:
        return rng.randint(0, 60)
    d = int(math.exp(rng.uniform(0.0, math.log(INT_MAX))))
    return min(d, INT_MAX)


def signed_degree(rng):
    d = degree(rng)
    return -d if rng.random() < 0.15 else d


def point(rng, scale=1.0):
    r = rng.random()
    if r < 0.03:
        return rng.choice([0.0, -0.0, math.inf, -math.inf, math.nan, 1.0, -1.0])
    if r < 0.3:
        return rng.uniform(-1.0, 1.0)
    if r < 0.5:
        s = 1.0 - 10.0 ** -rng.uniform(0.0, 16.0)
        return s if rng.random() < 0.5 else -s
    if r < 0.6:
        return rng.choice([-1.0, 1.0]) * 10.0 ** -rng.uniform(0.0, 20.0)
    if r < 0.85:
        return rng.uniform(-1.0, 1.0) * scale * 10.0 ** rng.uniform(0.0, 3.0)
    return rng.choice([-1.0, 1.0]) * 10.0 ** rng.uniform(-3.0, 40.0)


def arguments(name, rng):
    if name in ("Hn", "Tn", "gsl_Jn", "gsl_Pn"):
        n = signed_degree(rng)
        scale = {"Hn": math.sqrt(2.0 * abs(n) + 1.0), "gsl_Jn": abs(n) + 1.0}.get(name, 1.0)
        return [n, point(rng, scale)]
    if name == "gsl_Pnm":
        n = signed_degree(rng)
        r = rng.random()
        if r < 0.4:
            m = rng.randint(0, 60)
        elif r < 0.8:
            m = int(abs(n) * rng.random() ** rng.uniform(1.0, 4.0))
        else:
            m = signed_degree(rng)
        return [n, m, point(rng)]
    if name == "gsl_Lna":
        n = signed_degree(rng)
        r = rng.random()
        if r < 0.4:
            a = rng.uniform(-1.0, 20.0)
        elif r < 0.5:
            a = rng.choice([-1.0, -0.5, 0.0, 0.5, 1.0, math.inf, -math.inf, math.nan])
        elif r < 0.9:
            a = 10.0 ** rng.uniform(-3.0, 12.0)
        else:
            a = -10.0 ** rng.uniform(0.0, 10.0)
        N = abs(n) + (abs(a) + 1.0) / 2.0 if math.isfinite(a) else 1.0
        r = rng.random()
        if r < 0.3:
            x = rng.uniform(0.0, 4.0 * N)
        elif r < 0.5:
            x = 10.0 ** rng.uniform(-12.0, 1.0) / max(1.0, abs(n))
        else:
            x = point(rng, 4.0 * N)
        return [n, a, x]
    if name == "gsl_Am":
        return [point(rng, 100.0), point(rng)]
    return [point(rng, 100.0)]


HERMITE_RANGES = [(0, 60), (61, 1999), (2000, 4200), (4201, 8192), (8193, 10**5), (10**5, INT_MAX)]


def hermite_edges(rng):
    r = rng.random()
    if r < 0.05:
        n = rng.choice([0, 1, 2, 63, 64, 65, 2047, 2048, 2049, 2958, 2959, 4096, 8192, 8193,
                        2**30, INT_MAX - 1, INT_MAX, -1, -2, -(2**31)])
    elif r < 0.12:
        n = -rng.randint(1, INT_MAX)
    else:
        lo, hi = rng.choice(HERMITE_RANGES)
        if hi > 10 * lo > 0:
            n = min(hi, int(math.exp(rng.uniform(math.log(lo), math.log(hi)))))
        else:
            n = rng.randint(lo, hi)
    w = math.sqrt(2.0 * abs(n) + 1.0)
    sign = rng.choice([-1.0, 1.0])
    r = rng.random()
    if r < 0.04:
        x = rng.choice([0.0, -0.0, math.inf, -math.inf, math.nan, -math.nan])
    elif r < 0.45:
        x = sign * rng.uniform(0.0, w)
    elif r < 0.6:
        x = sign * rng.uniform(0.0, 6.0) / w
    elif r < 0.75:
        x = sign * (w + rng.uniform(-8.0, 8.0) * (2.0 * w) ** (-1.0 / 3.0))
    elif r < 0.85:
        x = sign * 10.0 ** rng.uniform(-320.0, -3.0)
    else:
        x = sign * w * 10.0 ** rng.uniform(0.0, 308.0 - math.log10(w))
    # A degree as CMPLX now and then, with a fraction that IVAL truncates.
    if rng.random() < 0.2:
        n = n + rng.choice([0.0, 0.25, 0.75]) * (1 if n >= 0 else -1)
    return [n, x]


def near(v, rng):
    """v itself or a double a few ulps away."""
    k = rng.choice([0, 0, 1, -1, 2, -2, 7])
    for _ in range(abs(k)):
        v = math.nextafter(v, math.inf if k > 0 else -math.inf)
    return v


def laguerre_edges(rng):
    r = rng.random()
    if r < 0.5:
        n = rng.randint(-2, 60)
    elif r < 0.8:
        n = rng.choice([65535, 65536, 65537, 10**7, 10**7 + 1, 2**24, 2**24 + 1, INT_MAX])
    else:
        n = int(math.exp(rng.uniform(0, math.log(INT_MAX))))
    a = rng.choice([0.0, -0.0, -1.0, 2.0**20, -0.5, 1.5, rng.uniform(-1, 0), rng.uniform(0, 10),
                    rng.uniform(0, 300), math.exp(rng.uniform(0, 50)), -math.exp(rng.uniform(0, 10)),
                    math.inf, -math.inf, math.nan])
    a = near(a, rng) if math.isfinite(a) else a
    N = n + (a + 1) / 2 if math.isfinite(a) else 1.0
    x = rng.choice([0.0, -0.0, 1.0, 4 * n + 2 * a - 3 if math.isfinite(a) else 1.0,
                    4 * N if math.isfinite(N) else 1.0,
                    (a + 1) / (4 * n) if math.isfinite(a) and n > 0 else 0.5,
                    rng.uniform(0, 4 * max(n, 1) + 10), -rng.uniform(0, 100),
                    math.exp(rng.uniform(-700, 700)), -math.exp(rng.uniform(-700, 700)),
                    math.inf, -math.inf, math.nan])
    x = near(x, rng) if math.isfinite(x) else x
    return [n, float(a), float(x)]


EDGES_OF = {"Hn": hermite_edges, "gsl_Lna": laguerre_edges}


def record(arg, role, rng):
    v = Value()
    if isinstance(arg, int) and (role != "i" or rng.random() < 0.7):
        v.type = INTGR
        v.v.int_val = arg
    else:
        v.type = CMPLX
        v.v.cmplx_val.real = float(arg)
        v.v.cmplx_val.imag = 0.0
    return v


def bits(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--calls", type=int, default=20000, help="calls per function")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--only", nargs="*", default=None, help="function names")
    parser.add_argument("--edges", action="store_true",
                        help="Hn and gsl_Lna at the edges of their dispatch")
    opts = parser.parse_args()
    libs = [ctypes.CDLL(opts.old), ctypes.CDLL(opts.new)]
    differ = 0
    for name, roles in FUNCTIONS:
        if opts.only and name not in opts.only or opts.edges and name not in EDGES_OF:
            continue
        draw = EDGES_OF[name] if opts.edges else lambda rng, name=name: arguments(name, rng)
        fs = []
        for lib in libs:
            f = getattr(lib, name)
            f.restype = Value
            f.argtypes = [ctypes.c_int, ctypes.POINTER(Value), ctypes.c_void_p]
            fs.append(f)
        rng = random.Random(f"{opts.seed}:{name}")
        seen = 0
        for _ in range(opts.calls):
            args = draw(rng)
            recs = (Value * len(args))(*[record(a, r, rng) for a, r in zip(args, roles)])
            out = [f(len(args), recs, None) for f in fs]
            a, b = out
            if a.type != b.type or bits(a.v.cmplx_val.real) != bits(b.v.cmplx_val.real):
                differ += 1
                seen += 1
                if seen <= 10:
                    print(f"{name}{tuple(args)}: {a.v.cmplx_val.real!r} -> {b.v.cmplx_val.real!r}")
        print(f"{name}: {opts.calls} calls, {seen} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
