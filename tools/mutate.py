#!/usr/bin/python3
"""Mutation check: does the release suite catch one small slip in our code?

Each mutant in tools/mutants/*.tsv is one textual change to one source file:
a flipped comparison, a constant off by one, a regrouped step, a dropped
guard.  Every mutant is applied to a scratch copy of the tracked tree, the
copy is rebuilt incrementally, and the release suite (ctest) is run against
it under a time limit.  A mutant is killed when the build of the tests or
any test fails, or the suite runs out of time; it survives when every test
passes.  A mutant that does not compile at all says nothing about the tests
and is reported as stillborn.

Mutant files: one mutant per line, TAB-separated columns
    file     repository-relative path of the source file
    find     an exact text, on one line, that occurs exactly once in the file
    replace  what it becomes
    kind     comparison, constant, grouping, guard, loop-bound,
             argument-order, result-form or other
    note     free text; a note that begins with "equivalent:" marks a mutant
             shown to have no observable effect, with the reason; it is
             still run, but left out of the score
Lines that begin with # and blank lines are skipped, and so is a header line
naming the columns.

The score of an area (native numerics, interface, GSL-backed functions, the
command, build and package) is killed / (killed + survived) over its non-equivalent mutants.

Usage:
    tools/mutate.py [--jobs N] [--build-jobs N] [--timeout S] [--only TEXT]
                    [--list] [--keep]
Run by hand (make mutate); it is not part of make test.
"""

import argparse
import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRATCH = os.path.join(ROOT, "build-mutate")

AREAS = [
    ("src/fresnel/", "native numerics"),
    ("src/hermite/", "native numerics"),
    ("src/chebyshev/", "native numerics"),
    ("src/bessel/", "GSL-backed functions"),
    ("src/legendre/", "GSL-backed functions"),
    ("src/laguerre/", "GSL-backed functions"),
    ("src/trig_integrals/", "GSL-backed functions"),
    ("src/amplitude/", "GSL-backed functions"),
    ("src/common/", "GSL-backed functions"),
    ("src/gsl/", "GSL-backed functions"),
    ("src/", "interface"),
    ("include/", "interface"),
    ("host/", "command"),
    ("cmake/", "build and package"),
    ("CMakeLists.txt", "build and package"),
    ("Makefile", "build and package"),
    ("debian/", "build and package"),
    ("scripts/", "build and package"),
    ("examples/", "examples"),
]

KINDS = {"comparison", "constant", "grouping", "guard", "loop-bound", "argument-order",
         "result-form", "other"}


class Mutant:
    def __init__(self, origin, file, find, replace, kind, note):
        self.origin = origin  # "mutants/x.tsv:12"
        self.file = file
        self.find = find
        self.replace = replace
        self.kind = kind
        self.note = note
        self.line = 0
        self.status = None
        self.detail = ""

    @property
    def equivalent(self):
        return self.note.startswith("equivalent:")

    @property
    def area(self):
        for prefix, name in AREAS:
            if self.file.startswith(prefix):
                return name
        return "other"

    def describe(self):
        return f"{self.file}:{self.line}: {self.find!r} -> {self.replace!r}"


def load_mutants():
    mutants = []
    problems = []
    for path in sorted(glob.glob(os.path.join(ROOT, "tools", "mutants", "*.tsv"))):
        rel = os.path.relpath(path, os.path.join(ROOT, "tools"))
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                cols = line.split("\t")
                if len(cols) < 4:
                    problems.append(f"{rel}:{number}: needs at least 4 TAB-separated columns")
                    continue
                cols += [""] * (5 - len(cols))
                file, find, replace, kind, note = cols[:5]
                if (file, find, replace, kind) == ("file", "find", "replace", "kind"):
                    continue
                m = Mutant(f"{rel}:{number}", file, find, replace, kind, note)
                source = os.path.join(ROOT, file)
                if kind not in KINDS:
                    problems.append(f"{m.origin}: unknown kind {kind!r}")
                elif not os.path.isfile(source):
                    problems.append(f"{m.origin}: no file {file}")
                elif find == replace:
                    problems.append(f"{m.origin}: the replacement changes nothing")
                else:
                    text = open(source, encoding="utf-8").read()
                    count = text.count(find)
                    if count != 1:
                        problems.append(f"{m.origin}: {find!r} occurs {count} times in {file}")
                    else:
                        m.line = text[: text.index(find)].count("\n") + 1
                        mutants.append(m)
    return mutants, problems


def run(cmd, cwd, timeout):
    """(return code, combined output); return code None on a time-out."""
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout, text=True, errors="replace")
        return p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout or ""
        if isinstance(out, bytes):
            out = out.decode(errors="replace")
        return None, out


class Workspace:
    """A scratch copy of the tracked tree with a release build of its own."""

    def __init__(self, index, build_jobs):
        self.dir = os.path.join(SCRATCH, f"w{index}")
        self.src = os.path.join(self.dir, "src")
        self.build = os.path.join(self.dir, "build")
        self.build_jobs = build_jobs

    def prepare(self):
        files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True,
                               stdout=subprocess.PIPE).stdout.decode().split("\0")
        for rel in filter(None, files):
            src = os.path.join(ROOT, rel)
            dst = os.path.join(self.src, rel)
            if not os.path.isfile(src):
                continue
            if os.path.isfile(dst) and open(src, "rb").read() == open(dst, "rb").read():
                continue  # unchanged: keep its time stamp, so nothing rebuilds
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            # A fresh time stamp: a copy left mutated by an interrupted run
            # is older than its objects, and copy2's original time stamp
            # would leave them in place.
            shutil.copy(src, dst)
        code, out = run(["cmake", "-S", self.src, "-B", self.build, "-DCMAKE_BUILD_TYPE=Release",
                         "-DMATHPHYS_WERROR=OFF"], self.dir, 600)
        if code != 0:
            raise RuntimeError("configure failed:\n" + out[-3000:])
        code, out = self.compile(1200)
        if code != 0:
            raise RuntimeError("build of the unmutated tree failed:\n" + out[-3000:])

    def compile(self, timeout):
        return run(["cmake", "--build", self.build, "-j", str(self.build_jobs)], self.dir, timeout)

    def suite(self, timeout, jobs):
        return run(["ctest", "--test-dir", self.build, "-j", str(jobs), "--timeout",
                    str(timeout), "--stop-on-failure", "--output-on-failure"], self.dir,
                   timeout * 4)

    def trial(self, m, timeout, jobs):
        path = os.path.join(self.src, m.file)
        original = open(path, encoding="utf-8").read()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(m.find, m.replace, 1))
            # The plug-in and the command first: if they do not compile the
            # mutant is stillborn; if only a test fails to build, that test
            # would have noticed, and it counts as killed.
            code, out = run(["cmake", "--build", self.build, "-j", str(self.build_jobs),
                             "--target", "mathphys", "mathphys-cli"], self.dir, 1200)
            if code != 0:
                return "stillborn", last_error(out)
            code, out = self.compile(1200)
            if code != 0:
                return "killed", "a test no longer builds: " + last_error(out)
            code, out = self.suite(timeout, jobs)
            if code is None:
                return "killed", "the suite ran out of time"
            if code != 0:
                return "killed", first_failure(out)
            return "survived", ""
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)


def last_error(out):
    lines = [l for l in out.splitlines() if "error" in l]
    return lines[0].strip()[:200] if lines else out.strip().splitlines()[-1][:200] if out.strip() else ""


def first_failure(out):
    for l in out.splitlines():
        if "***Failed" in l or "***Timeout" in l or "***Exception" in l or "(Failed)" in l:
            return " ".join(l.split())[:200]
    return "a test failed"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--jobs", type=int, default=max(1, min(4, (os.cpu_count() or 2) // 2)),
                    help="mutants tried at once, each in its own scratch build")
    ap.add_argument("--build-jobs", type=int, default=2, help="compile jobs per scratch build")
    ap.add_argument("--test-jobs", type=int, default=2, help="ctest jobs per scratch build")
    ap.add_argument("--timeout", type=int, default=120, help="seconds per test")
    ap.add_argument("--only", default="", help="run only mutants whose file or origin has this text")
    ap.add_argument("--list", action="store_true", help="list the mutants and stop")
    args = ap.parse_args()

    mutants, problems = load_mutants()
    for p in problems:
        print("mutant file problem:", p, file=sys.stderr)
    if problems:
        return 2
    if args.only:
        mutants = [m for m in mutants if args.only in m.file or args.only in m.origin]
    if args.list:
        for m in mutants:
            print(f"{m.origin}\t{m.area}\t{m.kind}\t{m.describe()}"
                  + ("\t(equivalent)" if m.equivalent else ""))
        return 0
    if not mutants:
        print("no mutants")
        return 2

    jobs = max(1, min(args.jobs, len(mutants)))
    print(f"{len(mutants)} mutants, {jobs} scratch builds in {SCRATCH}", flush=True)
    workspaces = [Workspace(i, args.build_jobs) for i in range(jobs)]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for f in [pool.submit(w.prepare) for w in workspaces]:
            f.result()

    # The unmutated suite must pass, or every verdict would be noise.
    code, out = workspaces[0].suite(args.timeout, args.test_jobs * jobs)
    if code != 0:
        print("the release suite fails without any mutant:\n" + out[-3000:], file=sys.stderr)
        return 2

    queue = list(mutants)
    lock = threading.Lock()
    start = time.time()
    done = [0]

    def worker(w):
        while True:
            with lock:
                if not queue:
                    return
                m = queue.pop(0)
            m.status, m.detail = w.trial(m, args.timeout, args.test_jobs)
            with lock:
                done[0] += 1
                mark = {"killed": "killed  ", "survived": "SURVIVED", "stillborn": "stillborn"}
                print(f"[{done[0]}/{len(mutants)} {time.time() - start:5.0f}s] "
                      f"{mark[m.status]} {m.describe()}"
                      + ("  (equivalent)" if m.equivalent else "")
                      + (f"  -- {m.detail}" if m.detail and m.status != "killed" else ""),
                      flush=True)

    threads = [threading.Thread(target=worker, args=(w,)) for w in workspaces]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    print()
    survivors = [m for m in mutants if m.status == "survived" and not m.equivalent]
    if survivors:
        print("Survived:")
        for m in survivors:
            print(f"  {m.describe()}  [{m.kind}; {m.origin}] {m.note}")
    equivalents = [m for m in mutants if m.equivalent]
    if equivalents:
        print("Equivalent (left out of the score):")
        for m in equivalents:
            print(f"  {m.describe()}  [{m.status}] {m.note[len('equivalent:'):].strip()}")
    stillborn = [m for m in mutants if m.status == "stillborn"]
    if stillborn:
        print("Stillborn (do not compile; fix the mutant):")
        for m in stillborn:
            print(f"  {m.describe()}  -- {m.detail}")

    print("\nScore by area (killed / non-equivalent mutants that compile):")
    areas = {}
    for m in mutants:
        if m.equivalent or m.status == "stillborn":
            continue
        k, n = areas.get(m.area, (0, 0))
        areas[m.area] = (k + (m.status == "killed"), n + 1)
    total_k = sum(k for k, _ in areas.values())
    total_n = sum(n for _, n in areas.values())
    for name in sorted(areas):
        k, n = areas[name]
        print(f"  {name:16} {k:4d} / {n:<4d} {100.0 * k / n:5.1f} %")
    if total_n:
        print(f"  {'all':16} {total_k:4d} / {total_n:<4d} {100.0 * total_k / total_n:5.1f} %")
    print(f"killed {total_k}, survived {len(survivors)}, equivalent {len(equivalents)}, "
          f"stillborn {len(stillborn)}; {time.time() - start:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
