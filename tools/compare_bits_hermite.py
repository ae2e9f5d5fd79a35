#!/usr/bin/python3
"""Hn of two builds of the plug-in, bit for bit, over every degree range.

    tools/compare_bits_hermite.py OLD.so NEW.so [--calls N] [--seed S]

Both libraries are loaded through dlopen, as a host loads them, and Hn is
called in each with the same arguments, drawn region by region: small
degrees, the degrees about the first overflow of the recurrence (2000 to
4200), the scaled pass (up to 8192) and beyond it, up to INT_MAX, and
negative degrees; points inside the oscillation, near the origin, near the
turning point sqrt(2n + 1), far beyond it (where the terms overflow after a
few passes), and +-0, +-inf, NaN.  Degrees come as INTGR or CMPLX records.
A call whose result differs in type or in the bits of the real part is
printed; the exit status is 1 when any differs.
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
RANGES = [(0, 60), (61, 1999), (2000, 4200), (4201, 8192), (8193, 10**5), (10**5, INT_MAX)]


def degree(rng):
    r = rng.random()
    if r < 0.05:
        return rng.choice([0, 1, 2, 2047, 2048, 2049, 2958, 2959, 4096, 8192, 8193,
                           2**30, INT_MAX - 1, INT_MAX, -1, -2, -(2**31)])
    if r < 0.12:
        return -rng.randint(1, INT_MAX)
    lo, hi = rng.choice(RANGES)
    if hi > 10 * lo > 0:
        return min(hi, int(math.exp(rng.uniform(math.log(lo), math.log(hi)))))
    return rng.randint(lo, hi)


def point(rng, n):
    w = math.sqrt(2.0 * abs(n) + 1.0)
    sign = rng.choice([-1.0, 1.0])
    r = rng.random()
    if r < 0.04:
        return rng.choice([0.0, -0.0, math.inf, -math.inf, math.nan, -math.nan])
    if r < 0.45:
        return sign * rng.uniform(0.0, w)
    if r < 0.6:
        return sign * rng.uniform(0.0, 6.0) / w
    if r < 0.75:
        return sign * (w + rng.uniform(-8.0, 8.0) * (2.0 * w) ** (-1.0 / 3.0))
    if r < 0.85:
        return sign * 10.0 ** rng.uniform(-320.0, -3.0)
    return sign * w * 10.0 ** rng.uniform(0.0, 308.0 - math.log10(w))


def bits(d):
    return struct.unpack("<Q", struct.pack("<d", d))[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--seed", type=int, default=1)
    opts = parser.parse_args()
    fs = []
    for path in (opts.old, opts.new):
        f = ctypes.CDLL(path).Hn
        f.restype = Value
        f.argtypes = [ctypes.c_int, ctypes.POINTER(Value), ctypes.c_void_p]
        fs.append(f)
    rng = random.Random(opts.seed)
    differ = 0
    for _ in range(opts.calls):
        n = degree(rng)
        x = point(rng, n)
        recs = (Value * 2)()
        if rng.random() < 0.8:
            recs[0].type = INTGR
            recs[0].v.int_val = n
        else:
            recs[0].type = CMPLX
            recs[0].v.cmplx_val.real = n + rng.choice([0.0, 0.25, 0.75]) * (1 if n >= 0 else -1)
        recs[1].type = CMPLX
        recs[1].v.cmplx_val.real = x
        a, b = (f(2, recs, None) for f in fs)
        if a.type != b.type or bits(a.v.cmplx_val.real) != bits(b.v.cmplx_val.real):
            differ += 1
            if differ <= 20:
                print(f"Hn({n}, {x!r}): {a.v.cmplx_val.real!r} -> {b.v.cmplx_val.real!r}")
    print(f"Hn: {opts.calls} calls, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
