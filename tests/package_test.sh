#!/usr/bin/env bash
# cpack -G DEB as a packager runs it: without a maintainer of the form
# "Name <address>" no package is made; with one, the package declares its
# name, version, maintainer, dependencies and the GSL it was built with,
# holds the installed tree under /usr with the plug-in in the multiarch
# private directory, passes lintian without an error or a warning and
# hardening-check on both binaries, and its command, manual page, changelog
# and pkg-config file work from a scratch root (dpkg -x, no root rights
# needed).
#   package_test.sh CPACK CPACK_CONFIG WORK_DIR DEB_VERSION MAINTAINER C_HOST
#                   EXPECTED_C_OUTPUT C_COMPILER GSL_ARCHIVE HARDENING
# HARDENING: "all" as built by default; "unfortified" for a build without
# optimisation, which _FORTIFY_SOURCE needs; "off" (MATHPHYS_HARDENING=OFF).
set -euo pipefail
cpack=$1 config=$2 work=$3 version=$4 maintainer=$5 c_host=$6 c_expected=$7 cc=$8 gsl=$9
hardening=${10}
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"

# No maintainer, or one without an address: cpack refuses, saying why.
for bad in "" "the mathphys developers" "Name <address>"; do
  if "$cpack" -G DEB --config "$config" -B "$work/refused" \
       -D CPACK_DEBIAN_PACKAGE_MAINTAINER="$bad" >"$work/refused.log" 2>&1; then
    fail "cpack made a package with the maintainer '$bad'"
  fi
  grep -q 'needs a maintainer, "Name <address>"' "$work/refused.log" \
    || { cat "$work/refused.log" >&2; fail "no clear message for the maintainer '$bad'"; }
  ! compgen -G "$work/refused/*.deb" >/dev/null || fail "a .deb was left with the maintainer '$bad'"
done

"$cpack" -G DEB --config "$config" -B "$work/out" -D CPACK_DEBIAN_PACKAGE_MAINTAINER="$maintainer" \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  cat "$work/cpack.log" >&2
  fail "expected one .deb, got: ${debs[*]}"
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(basename "$deb")" = "mathphys_${version}_$arch.deb" ] || fail "package file $(basename "$deb")"

# The control file.  Built-Using: the source package, and its version, of
# the package that holds the GSL archive linked into the plug-in.
dpkg-deb -I "$deb" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = mathphys ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends does not name libc6: '$depends'"
if grep -q 'gsl' <<<"$depends"; then fail "GSL is inside the plug-in, yet Depends names it: '$depends'"; fi
gsl_package=$(dpkg-query -S "$(realpath "$gsl")" | sed 's/: .*//')
built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$gsl_package")
[ "$(field Built-Using)" = "$built_using" ] || fail "Built-Using: '$(field Built-Using)', not '$built_using'"
case $built_using in "gsl (= "*) ;; *) fail "GSL's source package is '$built_using'" ;; esac
# A private plug-in has no SONAME: nothing for ldconfig, so no maintainer scripts.
if grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +(\*? *)(postinst|postrm|triggers)' "$work/info"; then
  fail "the package has maintainer scripts or triggers: $(cat "$work/info")"
fi

dpkg-deb -c "$deb" >"$work/contents"
doc=usr/share/doc/mathphys
for f in ./usr/bin/mathphys "./usr/lib/$multiarch/mathphys/libmathphys.so" \
         ./usr/include/mathphys/value.h ./usr/include/mathphys/functions.h \
         ./usr/include/mathphys/version.h "./usr/lib/$multiarch/pkgconfig/mathphys.pc" \
         "./usr/lib/$multiarch/cmake/mathphys/mathphysConfig.cmake" \
         ./usr/share/man/man1/mathphys.1.gz ./usr/share/bash-completion/completions/mathphys \
         ./$doc/copyright ./$doc/changelog.gz ./$doc/changelog.Debian.gz ./$doc/NOTICE; do
  grep -q " $f\$" "$work/contents" || fail "$f is not in the package"
done
if grep -vq ' root/root ' "$work/contents"; then fail "a file not owned by root: $(grep -v ' root/root ' "$work/contents")"; fi
# The licence texts are in the copyright file (and the GPL in
# /usr/share/common-licenses), not beside it.
for f in LICENSE GPL-3 copyright.GSL; do
  if grep -q " ./$doc/$f\$" "$work/contents"; then fail "the package holds $doc/$f"; fi
done
# Installed-Size as dpkg counts it: KiB of each file rounded up, one for each
# directory (the root aside) and link.
size=$(awk '$6 != "./" { if ($1 ~ /^-/) n += int(($3 + 1023) / 1024); else n += 1 } END { print n }' \
  "$work/contents")
[ "$(field Installed-Size)" = "$size" ] || fail "Installed-Size: $(field Installed-Size), not $size"

# lintian: no error, no warning (informational tags are shown).
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 \
  || { cat "$work/lintian.txt" >&2; fail "lintian"; }
if grep -E '^[EW]: ' "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi

dpkg -x "$deb" "$work/root"
r=$work/root

# hardening-check on the command and the plug-in.  Two of its findings do
# not apply here, as its manual describes:
# - control flow protection is marked by the linker only when every object
#   linked carries it; where the C start files or the GSL archive do not
#   (Debian 12), no binary can have it, and the check is left out;
# - a binary whose calls of fortifiable functions were all proven safe by the
#   compiler has no checked variant to show: the plug-in's only such calls
#   are memset, memcpy and memmove from the GSL archive's block
#   initialisations and copies.
cet_marked() { # every ELF object (or archive member) given carries IBT and SHSTK
  local f objects marked
  for f in "$@"; do
    objects=$(readelf -h "$f" 2>/dev/null | grep -c '^ *Magic:' || true)
    marked=$(readelf -n "$f" 2>/dev/null | grep -c 'x86 feature: IBT, SHSTK' || true)
    [ "$objects" -gt 0 ] && [ "$marked" -ge "$objects" ] || return 1
  done
}
start_files=()
for o in Scrt1.o crti.o crtbeginS.o crtendS.o crtn.o; do start_files+=("$("$cc" -print-file-name=$o)"); done
harden() { # BINARY [OBJECTS LINKED IN...]
  local bin=$1 flags=()
  shift
  [ "$hardening" != unfortified ] || flags+=(--nofortify)
  if ! cet_marked "$@"; then flags+=(--nocfprotection); fi
  hardening-check -v "${flags[@]}" "$bin" >"$work/hardening.txt" 2>&1 || true
  if grep -q 'Fortify Source functions: no, only unprotected functions found!' "$work/hardening.txt" \
     && [ -z "$(sed -n '/^[[:space:]]*unprotected: /{s///;/^\(memset\|memcpy\|memmove\)$/!p;}' "$work/hardening.txt")" ]; then
    flags+=(--nofortify)
  fi
  hardening-check "${flags[@]}" "$bin" >"$work/hardening.txt" 2>&1 \
    || { cat "$work/hardening.txt" >&2; fail "hardening-check ${flags[*]} $bin"; }
  echo "hardening-check ${flags[*]} $(basename "$bin"): ok"
}
# No compiler's name left in the binaries (.comment), as dh_strip leaves them.
for b in "$r/usr/bin/mathphys" "$r/usr/lib/$multiarch/mathphys/libmathphys.so"; do
  if grep -q ' \.comment ' <<<"$(readelf -S "$b")"; then fail "$b has a .comment section"; fi
done
case $hardening in
  all | unfortified)
    harden "$r/usr/bin/mathphys" "${start_files[@]}"
    harden "$r/usr/lib/$multiarch/mathphys/libmathphys.so" "${start_files[@]:1}" "$gsl"
    ;;
  off) echo "built with MATHPHYS_HARDENING=OFF: no hardening-check" ;;
  *) fail "HARDENING is '$hardening'" ;;
esac
# The command calls printf-like functions, so its fortification shows.
if [ "$hardening" = all ]; then
  grep -q 'Fortify Source functions: yes' <<<"$(hardening-check "$r/usr/bin/mathphys" || true)" \
    || fail "the command has no fortified calls"
fi

# The packaged command, with the packaged plug-in found in the multiarch
# directory; its version; the C host with the packaged plug-in.
out=$("$r/usr/bin/mathphys" 'Hn(3, 2)') || fail "packaged command failed: $out"
[ "$out" = 'Hn(3, 2) = 40' ] || fail "packaged command printed '$out'"
packaged_version=$("$r/usr/bin/mathphys" --version | sed -n 1p)
[ "$packaged_version" = "mathphys ${version%-*}" ] || fail "packaged --version: $packaged_version"
"$c_host" "$r/usr/lib/$multiarch/mathphys/libmathphys.so" | diff -u "$c_expected" - \
  || fail "the C host with the packaged plug-in"

# pkg-config names the plug-in's directory under /usr.
PKG_CONFIG_PATH=$r/usr/lib/$multiarch/pkgconfig PKG_CONFIG_LIBDIR=/nonexistent \
  pkg-config --variable=plugindir mathphys >"$work/plugindir"
[ "$(cat "$work/plugindir")" = "/usr/lib/$multiarch/mathphys" ] || fail "plugindir: $(cat "$work/plugindir")"

# The changelogs and the copyright file.
zcat "$r/$doc/changelog.Debian.gz" >"$work/changelog.Debian"
changelog=$(dpkg-parsechangelog -l "$work/changelog.Debian")
grep -qx "Version: $version" <<<"$changelog" || fail "changelog.Debian.gz: $changelog"
grep -qx "Maintainer: $maintainer" <<<"$changelog" || fail "changelog.Debian.gz: $changelog"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$r/$doc/copyright" \
  || fail "the copyright file is not machine-readable"
for l in Expat GPL-3+; do grep -qx "License: $l" "$r/$doc/copyright" || fail "copyright: no License: $l"; done

# The manual page as man shows it.
MANPATH=$r/usr/share/man man -P cat mathphys >"$work/man.txt" 2>"$work/man.err" || fail "man mathphys"
grep -q -- '--parametric' "$work/man.txt" || fail "the manual page does not describe --parametric"
echo "package ok: $(basename "$deb"), Depends: $depends, Built-Using: $built_using"
