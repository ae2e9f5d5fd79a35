"""Tests of the ctypes module: python3 test_mathphys.py /path/to/libmathphys.so"""

import ctypes
import importlib.util
import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import mathphys  # noqa: E402

PLUGIN = None  # set from the command line


def header_table():
    """(name, arity) of every export, from the table in the public header."""
    path = os.path.join(HERE, "..", "..", "include", "mathphys", "functions.h")
    with open(path) as f:
        text = f.read()
    return [(name, int(arity))
            for name, arity in re.findall(r"X\((\w+), (\d+),", text)]


class Record(unittest.TestCase):
    def test_layout_is_the_hosts(self):
        self.assertEqual(ctypes.sizeof(mathphys.Value), 24)
        self.assertEqual(mathphys.Value.v.offset, 8)
        self.assertEqual(ctypes.sizeof(mathphys.Cmplx), 16)

    def test_table_matches_the_header(self):
        table = [(name, arity) for name, (arity, _, _) in mathphys.FUNCTIONS.items()]
        self.assertEqual(table, header_table())


class Calls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = mathphys.load(PLUGIN)

    def test_values(self):
        # Exact values, and for the transcendental ones the nearest double
        # to the known value within a few ulps (mpmath, 30 digits).
        rows = [
            ("Hn", (3, 2), 40.0, 0.0),
            ("Hn", (3.9, 2 + 5j), 40.0, 0.0),   # degree truncated, imaginary part ignored
            ("Hn", (4, -1.5), -15.0, 0.0),      # 16x^4 - 48x^2 + 12
            ("Tn", (2, 3), 17.0, 1e-15),        # 2x^2 - 1
            ("Tn", (3, 0.5), -1.0, 1e-15),
            ("C", (1.0,), 0.779893400376822829, 1e-15),
            ("S", (1,), 0.438259147390354766, 1e-15),
            ("gsl_Jn", (0, 1.0), 0.765197686557966551, 1e-14),
            ("gsl_Pn", (2, 0.5), -0.125, 1e-15),
            ("gsl_Lna", (2, 1.0, 0.5), 1.625, 1e-14),
            ("gsl_Si", (1.0,), 0.946083070367183015, 1e-14),
            ("gsl_Ci", (1.0,), 0.337403922900968135, 1e-14),
            ("gsl_Ati", (1.0,), 0.915965594177219015, 1e-14),  # Catalan's constant
            ("gsl_Am", (0.5, 0.0), 0.5, 1e-15),                 # am(u | 0) = u
        ]
        for name, args, expected, rel in rows:
            with self.subTest(name=name, args=args):
                got = getattr(self.lib, name)(*args)
                self.assertIsInstance(got, float)
                self.assertLessEqual(abs(got - expected), rel * abs(expected))

    def test_every_function_checks_its_arity(self):
        for name, (arity, _, _) in mathphys.FUNCTIONS.items():
            f = getattr(self.lib, name)
            with self.subTest(name=name):
                self.assertIsInstance(f(*[0.25] * arity), float)
                with self.assertRaises(ValueError):
                    f(*[0.25] * (arity + 1))
                with self.assertRaises(ValueError):
                    f(*[0.25] * (arity - 1))

    def test_a_string_argument_is_rejected_by_the_library(self):
        with self.assertRaises(ValueError):
            self.lib.Hn(3, "2")
        with self.assertRaises(ValueError):
            self.lib.gsl_Pnm("2", 1, 0.5)

    def test_arguments_python_cannot_pass(self):
        with self.assertRaises(OverflowError):
            self.lib.Hn(2**31, 1.0)
        with self.assertRaises(TypeError):
            self.lib.Hn(None, 1.0)
        # The ends of the int range pass (Hn of a negative degree is 0).
        self.assertEqual(self.lib.Hn(-2**31, 0.5), 0.0)
        self.assertEqual(self.lib.Tn(2**31 - 1, 1.0), 1.0)

    def test_functions_carry_their_names(self):
        self.assertEqual(self.lib.gsl_Jn.__name__, "gsl_Jn")
        self.assertIn("Bessel", self.lib.gsl_Jn.__doc__)


class DefaultLibrary(unittest.TestCase):
    def test_module_level_functions_use_the_environment(self):
        os.environ["MATHPHYS_PLUGIN"] = PLUGIN
        mathphys._default = None
        self.assertEqual(mathphys.Hn(3, 2), 40.0)
        self.assertEqual(mathphys.load().path, PLUGIN)
        with self.assertRaises(AttributeError):
            mathphys.Zn  # noqa: B018

    def test_a_missing_library_is_an_oserror(self):
        with self.assertRaises(OSError):
            mathphys.load(os.path.join(HERE, "no-such-library.so"))

    def test_a_failed_search_names_every_path_tried(self):
        missing = os.path.join(HERE, "no-such-library.so")
        os.environ["MATHPHYS_PLUGIN"] = missing
        mathphys._default = None
        with self.assertRaises(OSError) as e:
            mathphys.load()
        self.assertEqual(str(e.exception),
                         "no mathphys plug-in could be loaded; tried, in order:\n"
                         f"  {missing} (MATHPHYS_PLUGIN): no such file\n"
                         "pass its path to mathphys.load(PATH) or set the environment "
                         "variable MATHPHYS_PLUGIN")
        # Without the variable the build tree comes first.
        del os.environ["MATHPHYS_PLUGIN"]
        first, how = mathphys._candidates()[0]
        self.assertEqual(first, os.path.normpath(
            os.path.join(HERE, "..", "..", "build", "lib", "libmathphys.so")))
        self.assertEqual(how, " (the build tree)")
        mathphys._default = None


class SearchOutsideTheSourceTree(unittest.TestCase):
    """load()'s search from a copy of the module that lies in no source tree,
    with PATH holding only a stand-in pkg-config (or nothing)."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        shutil.copy(os.path.join(HERE, "mathphys.py"), self.dir)
        module_spec = importlib.util.spec_from_file_location(
            "mathphys_copy", os.path.join(self.dir, "mathphys.py"))
        self.module = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(self.module)
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        self.saved = {k: os.environ.get(k) for k in ("PATH", "MATHPHYS_PLUGIN")}
        os.environ.pop("MATHPHYS_PLUGIN", None)
        os.environ["PATH"] = self.bin

    def tearDown(self):
        for k, v in self.saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(self.dir)

    def pkg_config(self, body):
        path = os.path.join(self.bin, "pkg-config")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def test_candidates(self):
        loader = ("libmathphys.so", " (the dynamic loader's search)")
        usr_local, usr = [(os.path.join(prefix, libdir, "mathphys", "libmathphys.so"), "")
                          for prefix in ("/usr/local", "/usr")
                          for libdir in self.module._libdirs()][:2]
        rows = [
            # the stand-in pkg-config (None: none on PATH), the candidates
            (None, [usr_local, usr, loader]),
            ("exit 1", [usr_local, usr, loader]),       # it does not know mathphys
            ("exit 0", [usr_local, usr, loader]),       # it names no directory
            ("echo /opt/mp/lib/mathphys",
             [("/opt/mp/lib/mathphys/libmathphys.so", " (pkg-config)"), usr_local, usr, loader]),
            # the package's directory once, as pkg-config's
            (f"echo {os.path.dirname(usr[0])}",
             [(usr[0], " (pkg-config)"), usr_local, loader]),
        ]
        for script, expected in rows:
            with self.subTest(pkg_config=script):
                if script is not None:
                    self.pkg_config(script)
                self.assertEqual(self.module._candidates(), expected)

    def test_a_failed_search_names_only_real_candidates(self):
        paths = [p for p, _ in self.module._candidates()][:-1]
        if any(os.path.exists(p) for p in paths):
            self.skipTest("a plug-in is installed")
        with self.assertRaises(OSError) as e:
            self.module.load()
        lines = str(e.exception).split("\n")
        self.assertEqual(lines[1:-2], [f"  {p}: no such file" for p in paths])
        self.assertTrue(lines[-2].startswith("  libmathphys.so (the dynamic loader's search): "))
        self.assertNotIn("build", str(e.exception))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_mathphys.py /path/to/libmathphys.so [unittest options]")
    PLUGIN = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
