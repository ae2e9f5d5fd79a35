#!/usr/bin/env bash
# cmake --install into a scratch prefix: every file in its place, the headers
# usable from C on their own, and the installed command finding the installed
# plug-in beside itself, also after the whole tree has been moved.
#   install_test.sh CMAKE BUILD_DIR WORK_DIR C_COMPILER C_HOST EXPECTED_C_OUTPUT
set -euo pipefail
cmake=$1 build=$2 work=$3 cc=$4 c_host=$5 c_expected=$6
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/staged" >"$work/install.log"

for f in bin/mathphys lib/mathphys/libmathphys.so \
         include/mathphys/value.h include/mathphys/functions.h \
         share/doc/mathphys/README.md share/doc/mathphys/LICENSE share/doc/mathphys/NOTICE \
         share/doc/mathphys/copyright.GSL share/doc/mathphys/GPL-3; do
  [ -f "$work/staged/$f" ] || fail "$f is not installed"
done
[ -x "$work/staged/bin/mathphys" ] || fail "bin/mathphys is not executable"
grep -q 'GNU Scientific Library' "$work/staged/share/doc/mathphys/copyright.GSL" \
  || fail "copyright.GSL is not GSL's notice"

# The installed headers alone compile as strict C11.
printf '#include <mathphys/functions.h>\nint main(void) { return RVAL((value){0}) != 0.0; }\n' >"$work/header.c"
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I "$work/staged/include" "$work/header.c" \
  || fail "the installed headers do not compile as C11"

# Relocate the tree: the command must find lib/mathphys/ relative to itself.
mv "$work/staged" "$work/moved"
out=$("$work/moved/bin/mathphys" 'Hn(3, 2)') || fail "installed command failed: $out"
[ "$out" = 'Hn(3, 2) = 40' ] || fail "installed command printed '$out'"

# The C example host with the installed plug-in.
"$c_host" "$work/moved/lib/mathphys/libmathphys.so" | diff -u "$c_expected" - \
  || fail "the C host with the installed plug-in"

# And it was that plug-in, not another one: spoil it, and the command fails.
: >"$work/moved/lib/mathphys/libmathphys.so"
if "$work/moved/bin/mathphys" 'Hn(3, 2)' >/dev/null 2>&1; then
  fail "the command ran without its installed plug-in"
fi
echo "install ok"
