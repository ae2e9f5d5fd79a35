"""Tests of the ctypes module: python3 test_mathphys.py /path/to/libmathphys.so"""

import ctypes
import os
import re
import sys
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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_mathphys.py /path/to/libmathphys.so [unittest options]")
    PLUGIN = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
