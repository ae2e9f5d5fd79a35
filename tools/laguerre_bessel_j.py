#!/usr/bin/python3
"""Error of the J_nu that gsl_Lna's Bessel form and Tricomi's series use,
against mpmath at 200 bits, at orders near integers and away from them.

    /usr/bin/python3 tools/laguerre_bessel_j.py [--gsl] [--seed S] [--calls N]
        [--max-order A] [--max-w W] [--top K]

Without --gsl it compiles src/laguerre/bessel_j.cpp into a small driver (g++,
the project's floating-point flags) and measures laguerre_bessel_orders at
J_(a+k)(w), k = 0..K; with --gsl, GSL's gsl_sf_bessel_Jnu (libgsl through
ctypes) at the same orders a.  The orders are integers -1..A plus or minus
10^-12 to 10^-0.3 (a fifth of them anywhere between), w log-uniform from
sqrt(a + 1) (the least w of the Bessel form) to W.  The error is relative to
the modulus sqrt(J^2 + Y^2) where w > nu and to |J| below; the worst five
are printed.
"""
import argparse
import ctypes
import math
import os
import random
import subprocess
import sys
import tempfile
from multiprocessing import Pool

import mpmath

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DRIVER = r"""
#include "laguerre/bessel_j.cpp"
#include <cstdio>
int main()
{
    double a, wd;
    int top;
    static long double J[4096];
    while (std::scanf("%lf %lf %d", &a, &wd, &top) == 3) {
        const bool ok = mathphys::laguerre_bessel_orders(a, wd, top, J);
        std::printf("%d", ok ? 1 : 0);
        for (int k = 0; k <= top; ++k)
            std::printf(" %.21Lg", J[k]);
        std::printf("\n");
    }
}
"""


def error(item):
    a, w, values = item
    worst = (0.0, None)
    with mpmath.workprec(200):
        for k, v in enumerate(values):
            nu, W = mpmath.mpf(a) + k, mpmath.mpf(w)
            J = mpmath.besselj(nu, W)
            scale = mpmath.sqrt(J * J + mpmath.bessely(nu, W) ** 2) if W > nu else abs(J)
            e = float(abs(mpmath.mpf(v) - J) / scale)
            if e > worst[0]:
                worst = (e, (a, w, k))
    return worst


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--gsl", action="store_true")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--calls", type=int, default=400)
    p.add_argument("--max-order", type=float, default=130.0)
    p.add_argument("--max-w", type=float, default=1000.0)
    p.add_argument("--top", type=int, default=1)
    args = p.parse_args()
    rng = random.Random(args.seed)
    points = []
    while len(points) < args.calls:
        k = rng.randint(-1, int(args.max_order))
        f = 10 ** rng.uniform(-12, -0.3) if rng.random() < 0.8 else rng.random()
        a = k + f if rng.random() < 0.5 else k + 1 - f
        if -1 < a <= args.max_order and not (args.gsl and a < 0):
            lo = max(math.sqrt(a + 1), 1e-6)
            points.append((a, math.exp(rng.uniform(math.log(lo), math.log(args.max_w)))))
    items = []
    if args.gsl:
        gsl = ctypes.CDLL("libgsl.so.27")
        gsl.gsl_set_error_handler_off()
        gsl.gsl_sf_bessel_Jnu.restype = ctypes.c_double
        gsl.gsl_sf_bessel_Jnu.argtypes = [ctypes.c_double, ctypes.c_double]
        for a, w in points:
            items.append((a, w, [repr(gsl.gsl_sf_bessel_Jnu(a + k, w))
                                 for k in range(args.top + 1)]))
    else:
        with tempfile.TemporaryDirectory() as tmp:
            src, exe = os.path.join(tmp, "driver.cpp"), os.path.join(tmp, "driver")
            with open(src, "w") as f:
                f.write(DRIVER)
            subprocess.run(["g++", "-O2", "-std=c++20", "-ffp-contract=off", "-fno-fast-math",
                            "-I" + os.path.join(ROOT, "src"),
                            "-I" + os.path.join(ROOT, "src", "laguerre"), src, "-o", exe],
                           check=True)
            text = "".join(f"{a!r} {w!r} {args.top}\n" for a, w in points)
            out = subprocess.run([exe], input=text, capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        for (a, w), line in zip(points, out):
            fields = line.split()
            assert fields[0] == "1", (a, w)
            items.append((a, w, fields[1:]))
    with Pool(4) as pool:
        worst = sorted(pool.map(error, items), key=lambda r: -r[0])
    for e, where in worst[:5]:
        print(f"{e:.2e} at a, w, k = {where}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
