#!/usr/bin/env bash
# cpack -G DEB: the package declares its name, version and dependencies,
# holds the installed tree under /usr, and its command runs from a scratch
# root (dpkg -x, no root rights needed) with the packaged plug-in.
#   package_test.sh CPACK CPACK_CONFIG WORK_DIR VERSION C_HOST EXPECTED_C_OUTPUT
set -euo pipefail
cpack=$1 config=$2 work=$3 version=$4 c_host=$5 c_expected=$6
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
"$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -I "$deb" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = mathphys ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Architecture)" ] || fail "no Architecture"
depends=$(field Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends does not name libc6: '$depends'"
if grep -q 'gsl' <<<"$depends"; then fail "GSL is inside the plug-in, yet Depends names it: '$depends'"; fi

dpkg-deb -c "$deb" >"$work/contents"
for f in ./usr/bin/mathphys ./usr/lib/mathphys/libmathphys.so \
         ./usr/include/mathphys/value.h ./usr/include/mathphys/functions.h \
         ./usr/share/doc/mathphys/LICENSE ./usr/share/doc/mathphys/NOTICE \
         ./usr/share/doc/mathphys/copyright.GSL; do
  grep -q " $f\$" "$work/contents" || fail "$f is not in the package"
done

dpkg -x "$deb" "$work/root"
out=$("$work/root/usr/bin/mathphys" 'Hn(3, 2)') || fail "packaged command failed: $out"
[ "$out" = 'Hn(3, 2) = 40' ] || fail "packaged command printed '$out'"
"$c_host" "$work/root/usr/lib/mathphys/libmathphys.so" | diff -u "$c_expected" - \
  || fail "the C host with the packaged plug-in"
echo "package ok: $(basename "$deb"), Depends: $depends"
