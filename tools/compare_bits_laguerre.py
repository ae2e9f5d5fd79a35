#!/usr/bin/python3
"""Compare two builds of the plug-in bit for bit on gsl_Lna at the edges of
its dispatch: the degrees about 2^16, 2^24 and 10^7, the parameters 0, -1,
2^20 and their neighbours, the points about 0, 1, n x = (a + 1)/4, the
turning-point rule x = 4n + 2a - 3 and 4N, and the special values.

    tools/compare_bits_laguerre.py OLD.so NEW.so [--calls N] [--seed S]

Both libraries are loaded through dlopen, as a host does; a call whose result differs is printed, and the
exit status is 1 when any differs.
"""
import argparse
import ctypes
import math
import random
import struct
import sys

INF = math.inf
INTGR, CMPLX = 1, 2


class Cmplx(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class Payload(ctypes.Union):
    _fields_ = [("int_val", ctypes.c_int), ("cmplx_val", Cmplx),
                ("string_val", ctypes.c_char_p), ("data_array", ctypes.c_void_p)]


class Value(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("v", Payload)]


def loader(path):
    f = ctypes.CDLL(path).gsl_Lna
    f.restype = Value
    f.argtypes = [ctypes.c_int, ctypes.POINTER(Value), ctypes.c_void_p]

    def call(n, a, x):
        arg = (Value * 3)()
        arg[0].type = INTGR
        arg[0].v.int_val = n
        for i, v in ((1, a), (2, x)):
            arg[i].type = CMPLX
            arg[i].v.cmplx_val = Cmplx(v, 0.0)
        r = f(3, arg, None)
        return r.type, struct.pack("<d", r.v.cmplx_val.real) if r.type == CMPLX else b""
    return call


def near(v, rng):
    """v itself or a double a few ulps away."""
    k = rng.choice([0, 0, 1, -1, 2, -2, 7])
    for _ in range(abs(k)):
        v = math.nextafter(v, INF if k > 0 else -INF)
    return v


def draw(rng):
    r = rng.random()
    if r < 0.5:
        n = rng.randint(-2, 60)
    elif r < 0.8:
        n = rng.choice([65535, 65536, 65537, 10**7, 10**7 + 1, 2**24, 2**24 + 1, 2**31 - 1])
    else:
        n = int(math.exp(rng.uniform(0, math.log(2**31 - 1))))
    a = rng.choice([0.0, -0.0, -1.0, 2.0**20, -0.5, 1.5, rng.uniform(-1, 0), rng.uniform(0, 10),
                    rng.uniform(0, 300), math.exp(rng.uniform(0, 50)), -math.exp(rng.uniform(0, 10)),
                    INF, -INF, math.nan])
    a = near(a, rng) if math.isfinite(a) else a
    N = n + (a + 1) / 2 if math.isfinite(a) else 1.0
    x = rng.choice([0.0, -0.0, 1.0, 4 * n + 2 * a - 3 if math.isfinite(a) else 1.0,
                    4 * N if math.isfinite(N) else 1.0,
                    (a + 1) / (4 * n) if math.isfinite(a) and n > 0 else 0.5,
                    rng.uniform(0, 4 * max(n, 1) + 10), -rng.uniform(0, 100),
                    math.exp(rng.uniform(-700, 700)), -math.exp(rng.uniform(-700, 700)),
                    INF, -INF, math.nan])
    x = near(x, rng) if math.isfinite(x) else x
    return n, a, x


def main():
    p = argparse.ArgumentParser()
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--calls", type=int, default=100000)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args()
    old, new = loader(args.old), loader(args.new)
    rng = random.Random(args.seed)
    differ = 0
    for _ in range(args.calls):
        n, a, x = draw(rng)
        if old(n, a, x) != new(n, a, x):
            differ += 1
            if differ <= 20:
                print(f"gsl_Lna({n}, {a!r}, {x!r}) differs")
    print(f"gsl_Lna: {args.calls} calls, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
