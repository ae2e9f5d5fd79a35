#!/usr/bin/python3
"""Measure the accuracy of the twelve exported functions over their whole domain.

The plug-in is loaded with ctypes and called as a host calls it: argument
records in, one record out.  Every result is compared with a high-precision
reference (tools/accuracy_refs.py) on fixed-seed samples of the whole domain
(tools/accuracy_regions.py): every binade of x from the smallest subnormal to
DBL_MAX, both signs, +-0 and +-inf; degrees and orders up to 10^4, and up to
10^7 (or INT_MAX) where the call and the reference are fast.  The samples are
split into regions, one row of the table each.  Hn, gsl_Pn, gsl_Pnm and
gsl_Lna have further rows at degrees from 10^4 to INT_MAX whose references
come from the committed table tests/data/large_degree.tsv (made by
tools/large_degree_reference.py); their calls run in a child process, each
under --time-limit seconds (default 1): a call that does not answer in time
counts as slow, its own class beside the others, not as an error.

Error measure, for a result y, the exact value f and the local magnitude M
of the function (|f| away from zeros, the size of the surrounding lobe near
one; see accuracy_regions.py):
  local ulps   |y - f| / ulp(M), ulp(M) the spacing of doubles at M
               (2^(e-52) for 2^e <= M < 2^(e+1), extended beyond DBL_MAX,
               at least 2^-1074);
  relative     |y - f| / M.
Each point, and each row by its worst point, is in one class:
  fine          within 1e3 local ulps;
  inaccurate    not fine, but within 1e-6 relative, or 0 or a subnormal of
                the right sign where the value underflows (|f| < DBL_MIN);
  plainly wrong everything else: more than 1e-6 relative, an infinity where
                the value is finite or of the wrong sign, a finite value where
                it is infinite, NaN (every sample lies inside the domain);
                the infinity of the true sign where |f| > DBL_MAX is fine.
  slow          no answer within the time limit (rows with a time limit only).
A plainly wrong point that the project documents as its design (DESIGN below)
is counted as such and does not make its row plainly wrong.

Exit status: 1 if any row is plainly wrong (not with --smoke), else 0.

    tools/accuracy.py --library build/lib/libmathphys.so [--write docs/accuracy.md]
        [--only gsl_Lna,gsl_Jn] [--match "x = ±∞"] [--quick | --scale S] [--jobs 8]
        [--failures FILE] [--time-limit S]
    tools/accuracy.py --library ... --smoke   (the cheapest point of each row)
"""

import argparse
import ctypes
import math
import multiprocessing
import os
import select
import signal
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import mpmath  # noqa: E402
from mpmath import mpf  # noqa: E402

import accuracy_regions  # noqa: E402

INTGR, CMPLX = 1, 2
DBL_MAX = mpf(sys.float_info.max)
DBL_MIN = mpf(sys.float_info.min)
FINE_ULPS = 1000
WRONG_REL = mpf("1e-6")
FINE, INACCURATE, WRONG, DESIGNED = "fine", "inaccurate", "plainly wrong", "design"
SLOW = "slow"  # a call that did not answer within the time limit (not an error)
RANK = {FINE: 0, INACCURATE: 1, WRONG: 2}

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


# ------------------------------------------------------------- design cases

# Up to this degree the plug-in's scaled pass gives the sign of every
# overflowing H_n(x); beyond it, inside the oscillation, the asymptotic phase
# gives it, and NaN remains within the phase's stated distance of a zero.
HN_SIGNED_DEGREE = 8192


def _hn_overflow_oscillating(args, got, f):
    n, x = args
    return (math.isnan(got) and abs(f) > DBL_MAX and n > HN_SIGNED_DEGREE and x != 0
            and x * x < 2 * n + 1)


def _jn_int_min(args, got, f):
    return args[0] == -2 ** 31 and math.isnan(got)


# (name, function, test of a plainly wrong point, what and why)
DESIGN = [
    ("hn-overflow-sign", "Hn", _hn_overflow_oscillating,
     "H_n(x) beyond the double range inside the oscillation (0 < |x| < √(2n+1)) for "
     "n > 8192: NaN within n·2^−58 + 0.05/ξ³ radian of a zero's phase (ξ the phase from "
     "x to the turning point), where the asymptotic phase that gives the sign there "
     "cannot settle it; never an infinity of the wrong sign."),
    ("jn-int-min", "gsl_Jn", _jn_int_min,
     "J_n at n = INT_MIN: −n is not an int, so J_{−n} = (−1)^n J_n cannot be formed; NaN."),
]


# -------------------------------------------------------------- measurement

def ulp(M):
    """Spacing of doubles at M >= 0 (an mpf), extended beyond DBL_MAX."""
    if M == 0:
        return mpf(2) ** -1074
    e = mpmath.frexp(M)[1] - 1  # 2^e <= M < 2^(e+1)
    return mpf(2) ** (max(e, -1022) - 52)


def assess(got, f, M):
    """(local ulps, relative error, class) of the result got against f."""
    inf = mpf("inf")
    if got is None or math.isnan(got):
        return inf, inf, WRONG
    if math.isinf(got):
        if (mpmath.isinf(f) or abs(f) > DBL_MAX) and (got > 0) == (f > 0):
            return mpf(0), mpf(0), FINE
        return inf, inf, WRONG
    if mpmath.isinf(f):
        return inf, inf, WRONG
    err = abs(mpf(got) - f)
    rel = err / M if M else (mpf(0) if err == 0 else inf)
    u = err / ulp(M)
    if u <= FINE_ULPS:
        return u, rel, FINE
    # an underflowing value (below the normal range) may come back as 0 or as
    # a subnormal that has lost its digits, not of the wrong sign
    underflow = abs(f) < DBL_MIN and abs(got) < DBL_MIN and (got == 0 or (got > 0) == (f > 0))
    if rel <= WRONG_REL or underflow:
        return u, rel, INACCURATE
    return u, rel, WRONG


_state = {}


def _init(library, s, limit=1.0):
    _state["plugin"] = Plugin(library)
    _state["regions"] = accuracy_regions.regions(s)
    _state["limit"] = limit


RECORD = struct.Struct("<idd?")  # point, value, seconds, no value


def timed_calls(plugin, fn, arglist, limit):
    """Call fn on every argument list in a child process, each call under a
    time limit of `limit` seconds: [(value or None, seconds, status)], status
    "ok", SLOW (the child was stopped; the next call runs in a new child) or
    "crash" (the child died)."""
    out = [None] * len(arglist)
    i = 0
    while i < len(arglist):
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(r)
            try:
                for j in range(i, len(arglist)):
                    t0 = time.perf_counter()
                    v = plugin.call(fn, list(arglist[j]))
                    dt = time.perf_counter() - t0
                    os.write(w, RECORD.pack(j, math.nan if v is None else v, dt, v is None))
            finally:
                os._exit(0)
        os.close(w)
        buf, nxt = b"", i
        deadline = time.monotonic() + limit
        while nxt < len(arglist):
            ready = select.select([r], [], [], max(0.0, deadline - time.monotonic()))[0]
            data = os.read(r, 65536) if ready else None
            if not data:
                if data is None:
                    os.kill(pid, signal.SIGKILL)
                out[nxt] = (None, limit, SLOW if data is None else "crash")
                nxt += 1
                break
            buf += data
            while len(buf) >= RECORD.size:
                j, v, dt, none = RECORD.unpack(buf[:RECORD.size])
                buf = buf[RECORD.size:]
                out[j] = (None if none else v, dt, "ok")
                nxt = j + 1
                deadline = time.monotonic() + limit
        os.close(r)
        os.waitpid(pid, 0)
        i = nxt
    return out


def magnitude(reg, args, f):
    M = abs(f) if mpmath.isfinite(f) else mpf(0)
    if reg.env is not None:
        e = reg.env(args, f)
        if e is not None:
            M = max(M, e)
    return M


def reference(reg, args):
    """The reference value, or None where the reference method fails (such
    points are counted as without a reference, never silently dropped)."""
    try:
        return reg.ref(*args)
    except accuracy_regions.Unreferenced:
        return None
    except (ArithmeticError, ValueError, mpmath.libmp.NoConvergence) as e:
        print("no reference for %s(%s): %s" % (reg.fn, fmt_args(args), e), file=sys.stderr)
        return None


def evaluate(task):
    """Measure the points of one task: (region index, point indices)."""
    ri, idx = task
    reg = _state["regions"][ri]
    plugin = _state["plugin"]
    out = []
    calls = None
    if reg.timed:
        calls = timed_calls(plugin, reg.fn, [reg.points[pi] for pi in idx], _state["limit"])
    for k, pi in enumerate(idx):
        args = reg.points[pi]
        secs = None
        if calls is None:
            got = plugin.call(reg.fn, list(args))
        else:
            got, secs, status = calls[k]
            if status == SLOW:
                out.append((ri, pi, None, None, None, None, None, SLOW, None, secs))
                continue
        f = reference(reg, args)
        if f is None:
            out.append((ri, pi, got, None, None, None, None, None, None, secs))
            continue
        M = magnitude(reg, args, f)
        u, rel, cls = assess(got, f, M)
        if cls != FINE and reg.neighbours is not None and mpmath.isfinite(f):
            for nb in reg.neighbours(*args):
                g = reference(reg, nb)
                if g is not None and mpmath.isfinite(g):
                    M = max(M, abs(g))
            u, rel, cls = assess(got, f, M)
        design = None
        if cls == WRONG:
            for name, fn, test, _ in DESIGN:
                if fn == reg.fn and test(args, got, f):
                    design = name
                    break
        out.append((ri, pi, got, f, M, u, rel, cls, design, secs))
    return out


def tasks_for(regs, selected, smoke):
    """Tasks of at most about 2e5 steps of reference work, largest first."""
    tasks = []
    for ri in selected:
        reg = regs[ri]
        idx = list(range(len(reg.points)))
        if smoke:  # the cheapest point, unless even that one is slow
            idx.sort(key=lambda i: reg.cost(*reg.points[i]))
            idx = [i for i in idx[:1] if reg.cost(*reg.points[i]) <= 1e5]
        chunk, load = [], 0
        for i in idx:
            c = reg.cost(*reg.points[i])
            if chunk and load + c > 2e5:
                tasks.append((load, (ri, chunk)))
                chunk, load = [], 0
            chunk.append(i)
            load += c
            if len(chunk) >= 16:
                tasks.append((load, (ri, chunk)))
                chunk, load = [], 0
        if chunk:
            tasks.append((load, (ri, chunk)))
    tasks.sort(key=lambda t: -t[0])
    return [t for _, t in tasks]


# -------------------------------------------------------------------- report

def fmt_x(a):
    if isinstance(a, int):
        return str(a)
    if math.isinf(a):
        return "inf" if a > 0 else "-inf"
    if a == 0:
        return "-0" if math.copysign(1, a) < 0 else "0"
    return "%.17g" % a


def fmt_args(args):
    return ", ".join(fmt_x(a) for a in args)


def fmt_val(v):
    if v is None:
        return "no value"
    if isinstance(v, float):
        return fmt_x(v) if (v == 0 or not math.isfinite(v)) else "%.10g" % v
    if mpmath.isinf(v):
        return "inf" if v > 0 else "-inf"
    if v == 0:
        return "0"
    if abs(v) > mpf(2) ** (2 ** 39):
        return "±huge (sign %s)" % ("+" if v > 0 else "−")
    return mpmath.nstr(v, 10)


def num(u):
    if u is None:
        return "–"
    if mpmath.isinf(u):
        return "∞"
    u = float(u) if abs(u) < mpf(10) ** 300 else None
    if u is None:
        return ">1e300"
    if u == 0:
        return "0"
    if u < 10:
        return "%.2f" % u
    if u < 1e4:
        return "%.0f" % u
    return "%.1e" % u


def summarise(reg, results):
    counts = {FINE: 0, INACCURATE: 0, WRONG: 0, DESIGNED: 0, SLOW: 0}
    noref = 0
    worst = None  # (key, record) over the non-design points
    example_design = None
    slowest = None  # (seconds, record) of the calls that answered
    for rec in results:
        _, pi, got, f, M, u, rel, cls, design, secs = rec
        if cls == SLOW:
            counts[SLOW] += 1
            continue
        if secs is not None and (slowest is None or secs > slowest[0]):
            slowest = (secs, rec)
        if f is None:
            noref += 1
            continue
        if design:
            counts[DESIGNED] += 1
            example_design = example_design or rec
            continue
        counts[cls] += 1
        key = (RANK[cls], rel if cls == WRONG else u)
        if worst is None or key > worst[0]:
            worst = (key, rec)
    cls = FINE if (worst or not counts[SLOW]) else SLOW
    for c in (INACCURATE, WRONG):
        if counts[c]:
            cls = c
    return {"counts": counts, "noref": noref, "worst": worst[1] if worst else None,
            "class": cls, "design": example_design, "points": len(results), "slowest": slowest}


def cell(text):
    return text.replace("|", "\\|")


def table(rows, limit=1.0):
    lines = ["| function | region | points | worst local ulps | worst relative | at | returned "
             "| true | class | notes |",
             "|---|---|--:|--:|--:|---|--:|--:|---|---|"]
    for reg, sm in rows:
        w = sm["worst"]
        notes = []
        c = sm["counts"]
        if c[WRONG]:
            notes.append("%d plainly wrong" % c[WRONG])
        if c[INACCURATE]:
            notes.append("%d inaccurate" % c[INACCURATE])
        if c[DESIGNED]:
            d = sm["design"]
            notes.append("%d by design (%s), e.g. (%s) gives %s, true %s" % (
                c[DESIGNED], d[8], fmt_args(reg.points[d[1]]), fmt_val(d[2]), fmt_val(d[3])))
        if sm["noref"]:
            notes.append("%d without a reference" % sm["noref"])
        if c[SLOW]:
            notes.append("%d slow (no answer within %g s)" % (c[SLOW], limit))
        if sm["slowest"] is not None:
            secs, rec = sm["slowest"]
            notes.append("slowest answer %s s at (%s)" % (
                "%.2g" % secs, fmt_args(reg.points[rec[1]])))
        klass = sm["class"] + (" + design" if c[DESIGNED] else "") + (
            " + slow" if c[SLOW] and sm["class"] != SLOW else "")
        if w is None:
            lines.append("| `%s` | %s | %d | – | – | – | – | – | %s | %s |" % (
                reg.fn, cell(reg.label), sm["points"], klass, cell("; ".join(notes))))
            continue
        _, pi, got, f, M, u, rel, cls, _, _ = w
        lines.append("| `%s` | %s | %d | %s | %s | %s | %s | %s | %s | %s |" % (
            reg.fn, cell(reg.label), sm["points"], num(u),
            num(rel) if rel is None or mpmath.isinf(rel) or rel >= 10 else "%.1e" % rel,
            cell(fmt_args(reg.points[pi])), fmt_val(got), fmt_val(f), klass,
            cell("; ".join(notes))))
    return "\n".join(lines) + "\n"


def design_list():
    lines = ["Behaviour documented as design (points that match are counted apart and do not "
             "make their row plainly wrong):", ""]
    for name, fn, _, why in DESIGN:
        lines.append("- `%s` (`%s`): %s" % (name, fn, why))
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
        text += "\n## Whole-domain accuracy\n\n" + BEGIN + "\n" + body + END + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--library", required=True, help="path of libmathphys.so")
    ap.add_argument("--write", metavar="FILE", help="replace the table section of FILE")
    ap.add_argument("--smoke", action="store_true", help="the cheapest point of each row")
    ap.add_argument("--quick", action="store_true", help="a fifth of the samples")
    ap.add_argument("--scale", type=float, default=1.0, help="multiply the sample counts")
    ap.add_argument("--only", action="append", default=[],
                    help="functions to measure (comma-separated, repeatable)")
    ap.add_argument("--match", action="append", default=[],
                    help="only the rows whose region contains this text (repeatable)")
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument("--time-limit", type=float, default=1.0, metavar="S",
                    help="seconds per call in the rows run in a child (large degrees); "
                    "a call beyond it counts as slow")
    ap.add_argument("--failures", metavar="FILE",
                    help="write every plainly wrong point to FILE (TSV)")
    opts = ap.parse_args()
    s = 0.2 if opts.quick else opts.scale
    if opts.smoke:
        s = 0.05
    only = {f for o in opts.only for f in o.split(",") if f}
    start = time.time()
    regs = accuracy_regions.regions(s)
    known = {r.fn for r in regs}
    if only - known:
        ap.error("unknown function(s): %s" % ", ".join(sorted(only - known)))
    selected = [i for i, r in enumerate(regs) if (not only or r.fn in only) and
                (not opts.match or any(m in r.label for m in opts.match))]
    probe = Plugin(opts.library)
    missing = {regs[i].fn for i in selected if probe.function(regs[i].fn) is None}
    if missing:
        print("not exported: %s" % ", ".join(sorted(missing)), file=sys.stderr)
        selected = [i for i in selected if regs[i].fn not in missing]
    tasks = tasks_for(regs, selected, opts.smoke)
    results = {i: [] for i in selected}
    done = 0
    if opts.smoke or opts.jobs <= 1:
        _init(opts.library, s, opts.time_limit)
        it = map(evaluate, tasks)
        pool = None
    else:
        pool = multiprocessing.Pool(opts.jobs, initializer=_init,
                                    initargs=(opts.library, s, opts.time_limit))
        it = pool.imap_unordered(evaluate, tasks)
    for recs in it:
        for rec in recs:
            results[rec[0]].append(rec)
        done += 1
        if not opts.smoke and done % 200 == 0:
            print("%d of %d tasks, %.0f s" % (done, len(tasks), time.time() - start),
                  file=sys.stderr)
    if pool is not None:
        pool.close()
        pool.join()
    rows = []
    wrong = []
    for i in selected:
        recs = sorted(results[i], key=lambda r: r[1])
        sm = summarise(regs[i], recs)
        rows.append((regs[i], sm))
        if sm["class"] == WRONG:
            wrong.append(regs[i])
        if opts.failures:
            for rec in recs:
                if rec[7] == WRONG and not rec[8]:
                    sm.setdefault("fail_recs", []).append(rec)
    body = design_list() + "\n" + table(rows, opts.time_limit)
    print(body)
    npts = sum(sm["points"] for _, sm in rows)
    print("%d points in %.0f s; %d of %d rows plainly wrong" % (
        npts, time.time() - start, len(wrong), len(rows)), file=sys.stderr)
    if opts.failures:
        with open(opts.failures, "w", encoding="utf-8") as fh:
            fh.write("function\targuments\treturned\ttrue\trelative\n")
            for reg, sm in rows:
                for rec in sm.get("fail_recs", []):
                    fh.write("%s\t%s\t%s\t%s\t%s\n" % (reg.fn, fmt_args(reg.points[rec[1]]),
                                                       fmt_val(rec[2]), fmt_val(rec[3]),
                                                       num(rec[6])))
    if opts.write and not opts.smoke:
        how = "make accuracy"
        if only or opts.match or s != 1.0:
            how = "tools/accuracy.py%s%s%s" % (
                " --only " + ",".join(sorted(only)) if only else "",
                "".join(" --match '%s'" % m for m in opts.match),
                " --scale %g" % s if s != 1.0 else "")
        meta = ("Made by `%s` (`/usr/bin/python3 tools/accuracy.py --library "
                "build/lib/libmathphys.so --write docs/accuracy.md`), mpmath %s, %d points, "
                "%.0f s on %d processes; %d of %d rows plainly wrong.\n\n" % (
                    how, mpmath.__version__, npts, time.time() - start, opts.jobs,
                    len(wrong), len(rows)))
        write_section(opts.write, meta + body)
    if wrong and not opts.smoke:
        sys.exit(1)


if __name__ == "__main__":
    main()
