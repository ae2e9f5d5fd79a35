#!/usr/bin/python3
"""Measures the error of the phase from which Hn takes the sign of H_n(x)
inside the oscillation at large degrees (src/hermite/overflow.h).

Two measurements, per degree (10^4, 10^6, 2^24, 2^30, INT_MAX):
  - against the true zeros of H_n, found by Newton's method on the
    references of tools/hermite_reference.py (mpmath.hermite at 10^4; the
    equation u'' + (2n + 1 - x^2) u = 0 solved by Taylor series from the
    origin and inward from beyond the turning point; the recurrence on
    integers in the middle at 10^6 and 2^24): at the double x nearest each
    zero z, the true phase lies (x - z) sqrt(2n + 1 - z^2) from a multiple
    of pi, and the error is what the plug-in's phase says less that;
  - the rounding alone, at random points across the oscillation where the
    sign is taken from the phase (xi >= 1.5): the plug-in's phase against
    the same formula in mpmath at 160 bits.
The plug-in's phase comes from tools/hermite_phase_probe.cpp, built as its
header says, named by the first argument (default /tmp/hermite_phase_probe).

Usage: /usr/bin/python3 tools/hermite_phase_error.py [probe]
"""

import concurrent.futures
import math
import os
import random
import subprocess
import sys

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hermite_reference as R  # noqa: E402

SEED = 20270115


def newton_recurrence(n, z):
    with mp.workprec(192):
        t = mpf(z)
        for _ in range(4):
            x = float(t)
            h, h1 = R.by_fixed_point(n, x, 192)
            step = h / (2 * n * h1)
            t = mpf(x) - step
            if abs(step) < mpf(2) ** -40 * t:
                break
        return t


def true_zero(job):
    n, k, method = job
    with mp.workprec(192):
        z = R.asymptotic_zero(n, k)
        if method == "recurrence":
            zt = newton_recurrence(n, z)
        else:
            zt = R.refine_zero(n, float(z), method, z)
        return (n, k, method, zt)


def zero_jobs():
    jobs = []
    rng = random.Random(SEED)
    with mp.workprec(160):
        for n in R.PHASE_DEGREES:
            w = math.sqrt(2 * n + 1)
            unit = (2 * w) ** (-1 / 3)
            kmax = int(mpmath.nint(R.asymptotic_phase(n, w - 2.338 * unit) / mpmath.pi))
            k0 = int(float(R.asymptotic_phase(n, 1.5 / w) / mpmath.pi)) + 1
            for d in (0, 1, 2, 5, 10, 20, 40):
                jobs.append((n, k0 + d, "equation from 0"))
            for d in (0, 1, 2, 3, 5, 10, 20, 40):
                jobs.append((n, kmax - d, "equation inward"))
            if n == 10**4:
                for _ in range(30):
                    jobs.append((n, rng.randint(k0, kmax), "mpmath.hermite"))
            elif n <= 2**24:
                for _ in range(4 if n == 10**6 else 2):
                    k = int(float(R.asymptotic_phase(n, rng.uniform(0.3, 0.9) * w) / mpmath.pi))
                    jobs.append((n, k, "recurrence"))
    return jobs


def probe(path, pts):
    text = "".join("%d %s\n" % (n, x.hex()) for n, x in pts)
    out = subprocess.run([path], input=text, capture_output=True, text=True, check=True).stdout
    res = []
    for line in out.split("\n"):
        if line:
            f = line.split()
            res.append((int(f[2]), mpf(f[3]), float(f[4])))
    return res


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/tmp/hermite_phase_probe"
    jobs = zero_jobs()
    workers = max(1, min(12, (os.cpu_count() or 2) - 2))
    with concurrent.futures.ProcessPoolExecutor(workers) as ex:
        zeros = [z for z in ex.map(true_zero, jobs, chunksize=1) if z[3] is not None]
    mp.prec = 160
    pts, offs = [], []
    for n, k, method, z in zeros:
        x = float(z)
        pts.append((n, x))
        offs.append((mpf(x) - z) * mpmath.sqrt(2 * n + 1 - z * z))
    got = probe(path, pts)
    print("Phase error at the double nearest each true zero (radians):")
    print("| n | where | zeros | largest error | at xi | largest error * xi^3 |")
    print("|---|---|--:|--:|--:|--:|")
    groups = {}
    for (n, k, method, z), (q, r, xi), off in zip(zeros, got, offs):
        err = float(r - off) if q % 2 == 0 else math.inf
        groups.setdefault((n, method), []).append((abs(err), xi))
    for (n, method), v in sorted(groups.items()):
        e, xi = max(v)
        e3 = max(a * b ** 3 for a, b in v)
        print("| %d | %s | %d | %.2e | %.4g | %.3g |" % (n, method, len(v), e, xi, e3))
    # The rounding alone.
    rng = random.Random(SEED + 1)
    print()
    print("Rounding: the plug-in's phase against the same formula at 160 bits:")
    print("| n | points | largest error (radians) | over n 2^-62 |")
    print("|---|--:|--:|--:|")
    for n in R.PHASE_DEGREES:
        w = math.sqrt(2 * n + 1)
        xs = [rng.uniform(1.5 / w, w) for _ in range(1500)]
        xs += [w - rng.uniform(0, 40) * (2 * w) ** (-1 / 3) for _ in range(300)]
        xs = [x for x in xs if 0 < x < w]
        got = probe(path, [(n, x) for x in xs])
        worst = 0.0
        for x, (q, r, xi) in zip(xs, got):
            if xi < 1.5:
                continue  # beyond the largest zero: the sign does not use the phase
            th = R.asymptotic_phase(n, x)
            d = th - (q * mpmath.pi / 2 + r)
            d = d - 2 * mpmath.pi * mpmath.nint(d / (2 * mpmath.pi))
            worst = max(worst, abs(float(d)))
        print("| %d | %d | %.2e | %.2f |" % (n, len(xs), worst, worst / (n * 2.0**-62)))


if __name__ == "__main__":
    main()
