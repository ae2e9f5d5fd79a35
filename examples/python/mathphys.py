"""The mathphys plug-in from Python, through ctypes alone.

Usage::

    import mathphys
    lib = mathphys.load("build/lib/libmathphys.so")   # or load() to search
    lib.Hn(3, 2)          # 40.0
    lib.gsl_Jn(0, 1.5)    # Bessel J_0(1.5)
    lib.Tn(3, 0.5 + 7j)   # complex: only the real part is used
    lib.Hn(3)             # ValueError: the call was rejected

    mathphys.C(1.0)       # module-level names use load() on first call

Arguments become the library's value records: an int becomes INTGR (it must
fit a 32-bit int), a float CMPLX, a complex CMPLX with its imaginary part, a
str STRING.  The library checks the count and the types itself; a rejected
call (INVALID_VALUE) raises ValueError.  A successful call returns a float.

load(path) takes the plug-in's path; without one it uses the environment
variable MATHPHYS_PLUGIN when it is set, else the first that loads of: the
build tree's plug-in (build/lib/libmathphys.so) when this file lies in the
examples/python directory of a mathphys source tree; the plug-in directory
that `pkg-config --variable=plugindir mathphys` names, where pkg-config is
installed and knows mathphys; the installed plug-in under /usr/local and
/usr, in the multiarch directory lib/<triplet>/mathphys (lib64/mathphys and
lib/mathphys on a system without multiarch); and the dynamic loader's own
search for libmathphys.so.  When none loads, the OSError names every path
tried, in order, and what to do.
"""

import ctypes
import numbers
import os
import shutil
import subprocess
import sys
import sysconfig

__all__ = ["Library", "load", "Value", "Cmplx", "FUNCTIONS",
           "INTGR", "CMPLX", "STRING", "DATABLOCK", "INVALID_VALUE", "INVALID_NAME"]

# Type codes of a record.
INTGR = 1
CMPLX = 2
STRING = 3
DATABLOCK = 4
INVALID_VALUE = 5
INVALID_NAME = 6


class Cmplx(ctypes.Structure):
    _fields_ = [("real", ctypes.c_double), ("imag", ctypes.c_double)]


class _Payload(ctypes.Union):
    _fields_ = [("int_val", ctypes.c_int),
                ("cmplx_val", Cmplx),
                ("string_val", ctypes.c_char_p),
                ("data_array", ctypes.POINTER(ctypes.c_char_p))]


class Value(ctypes.Structure):
    """The host's value record: a type code, then an untagged union (24 bytes)."""
    _fields_ = [("type", ctypes.c_int), ("v", _Payload)]


# name: (arity, what it computes, argument roles)
FUNCTIONS = {
    "Hn": (2, "Hermite polynomial H_n(x)", "n, x"),
    "Tn": (2, "Chebyshev polynomial T_n(x)", "n, x"),
    "C": (1, "Fresnel cosine integral C(x)", "x"),
    "S": (1, "Fresnel sine integral S(x)", "x"),
    "gsl_Jn": (2, "Bessel function J_n(x)", "n, x"),
    "gsl_Pn": (2, "Legendre polynomial P_n(x)", "n, x"),
    "gsl_Pnm": (3, "associated Legendre function P_n^m(x)", "n, m, x"),
    "gsl_Lna": (3, "generalised Laguerre polynomial L_n^a(x)", "n, a, x"),
    "gsl_Si": (1, "sine integral Si(x)", "x"),
    "gsl_Ci": (1, "cosine integral Ci(x)", "x"),
    "gsl_Ati": (1, "arctangent integral Ati(x)", "x"),
    "gsl_Am": (2, "Jacobi amplitude am(u | k^2)", "u, k"),
}

_INT_MIN = -2**31
_INT_MAX = 2**31 - 1


def _record(x):
    """One Python argument as a value record (strings are kept alive by the caller)."""
    r = Value()
    if isinstance(x, str):
        r.type = STRING
        r.v.string_val = x.encode()
    elif isinstance(x, numbers.Integral):
        i = int(x)
        if not _INT_MIN <= i <= _INT_MAX:
            raise OverflowError(f"{i} does not fit the library's 32-bit int")
        r.type = INTGR
        r.v.int_val = i
    elif isinstance(x, numbers.Real):
        r.type = CMPLX
        r.v.cmplx_val = Cmplx(float(x), 0.0)
    elif isinstance(x, numbers.Complex):
        z = complex(x)
        r.type = CMPLX
        r.v.cmplx_val = Cmplx(z.real, z.imag)
    else:
        raise TypeError(f"cannot pass {type(x).__name__} to the library")
    return r


class Library:
    """The loaded plug-in; each of the twelve functions is a method."""

    def __init__(self, path):
        self.path = path
        self._dll = ctypes.CDLL(path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
        for name, (arity, what, roles) in FUNCTIONS.items():
            setattr(self, name, self._bind(name, arity, what, roles))

    def _bind(self, name, arity, what, roles):
        c_function = getattr(self._dll, name)  # AttributeError if not exported
        c_function.restype = Value
        c_function.argtypes = [ctypes.c_int, ctypes.POINTER(Value), ctypes.c_void_p]

        def call(*args):
            # `converted` holds the records, and so the bytes of any string,
            # until the call returns.
            converted = [_record(a) for a in args]
            records = (Value * max(len(converted), 1))(*converted)
            r = c_function(len(converted), records, None)
            if r.type == CMPLX:
                return r.v.cmplx_val.real
            if r.type == INVALID_VALUE:
                plural = "" if arity == 1 else "s"
                raise ValueError(f"{name}: the library rejected the call "
                                 f"({name} takes {arity} number{plural}, got {args!r})")
            raise RuntimeError(f"{name}: unexpected result type {r.type}")

        call.__name__ = call.__qualname__ = name
        call.__doc__ = f"{name}({roles}): {what}."
        return call

    def __repr__(self):
        return f"mathphys.Library({self.path!r})"


_HERE = os.path.dirname(os.path.abspath(__file__))


def _build_tree():
    """The build tree's plug-in, if this file lies in a source tree's examples/python."""
    top = os.path.normpath(os.path.join(_HERE, "..", ".."))
    if not os.path.isfile(os.path.join(top, "include", "mathphys", "functions.h")):
        return []
    return [(os.path.join(top, "build", "lib", "libmathphys.so"), " (the build tree)")]


def _pkg_config():
    """The plug-in in the directory pkg-config names, if pkg-config knows mathphys."""
    program = shutil.which("pkg-config")
    if program is None:
        return []
    try:
        run = subprocess.run([program, "--variable=plugindir", "mathphys"],
                             capture_output=True, text=True, timeout=30, check=False)
    except (OSError, subprocess.SubprocessError):
        return []
    directory = run.stdout.strip()
    if run.returncode != 0 or not directory:
        return []
    return [(os.path.join(directory, "libmathphys.so"), " (pkg-config)")]


def _libdirs():
    """The library directories an install uses: lib/<triplet>, or lib64 and lib."""
    triplet = sysconfig.get_config_var("MULTIARCH") or getattr(sys.implementation, "_multiarch", "")
    return [os.path.join("lib", triplet)] if triplet else ["lib64", "lib"]


def _candidates():
    """(path, how it was found) of each plug-in load() tries, in order."""
    env = os.environ.get("MATHPHYS_PLUGIN")
    if env:
        return [(env, " (MATHPHYS_PLUGIN)")]
    installed = [(os.path.join(prefix, libdir, "mathphys", "libmathphys.so"), "")
                 for prefix in ("/usr/local", "/usr") for libdir in _libdirs()]
    found = []
    for path, how in (_build_tree() + _pkg_config() + installed
                      + [("libmathphys.so", " (the dynamic loader's search)")]):
        if all(os.path.normpath(path) != os.path.normpath(p) for p, _ in found):
            found.append((path, how))
    return found


_default = None


def load(path=None):
    """Loads the plug-in at `path`, or the first one found (see the module doc)."""
    global _default
    if path is not None:
        return Library(path)
    if _default is None:
        tried = []
        for candidate, how in _candidates():
            if "/" in candidate and not os.path.exists(candidate):
                tried.append(f"  {candidate}{how}: no such file")
                continue
            try:
                _default = Library(candidate)
                break
            except (OSError, AttributeError) as e:
                tried.append(f"  {candidate}{how}: {e}")
        else:
            raise OSError("no mathphys plug-in could be loaded; tried, in order:\n"
                          + "\n".join(tried)
                          + "\npass its path to mathphys.load(PATH) or set the environment "
                            "variable MATHPHYS_PLUGIN")
    return _default


def __getattr__(name):
    # mathphys.Hn(...) and the others: through the default library.
    if name in FUNCTIONS:
        return getattr(load(), name)
    raise AttributeError(f"module 'mathphys' has no attribute {name!r}")
