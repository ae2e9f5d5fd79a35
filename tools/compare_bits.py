#!/usr/bin/python3
"""Compare two builds of the plug-in bit for bit over random calls.

    tools/compare_bits.py OLD.so NEW.so [--calls N] [--seed S] [--only NAME ...]

Both libraries are loaded through dlopen, as a host does, and every one of
the twelve functions is called with the same arguments in each: degrees and
orders drawn log-uniformly over every int (both signs, and the edges 0, 1,
2^16, 2^17, 2^24, 2^30, INT_MAX), points drawn from the regions where the
methods change (uniform, next to +-1 and 0, near the turning points of the
large-degree forms, huge, and the special values +-0, +-inf, NaN).  A call
whose result record differs (type, or the bits of the real part) is printed;
the exit status is 1 when any differs.  Used to show that a change of layout
or of dispatch order leaves every value as it was.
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


def record(arg, role, rng):
    v = Value()
    if role == "i" and rng.random() < 0.7 or role != "i" and isinstance(arg, int):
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
    opts = parser.parse_args()
    libs = [ctypes.CDLL(opts.old), ctypes.CDLL(opts.new)]
    differ = 0
    for name, roles in FUNCTIONS:
        if opts.only and name not in opts.only:
            continue
        fs = []
        for lib in libs:
            f = getattr(lib, name)
            f.restype = Value
            f.argtypes = [ctypes.c_int, ctypes.POINTER(Value), ctypes.c_void_p]
            fs.append(f)
        rng = random.Random(f"{opts.seed}:{name}")
        seen = 0
        for _ in range(opts.calls):
            args = arguments(name, rng)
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
