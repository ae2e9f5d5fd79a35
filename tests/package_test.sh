#!/usr/bin/env bash
# The Debian packages as a packager builds them: `make deb` (scripts/deb:
# dpkg-buildpackage -us -uc -b on a clean copy of the tree, with the release
# suite but this test as the build's tests) leaves mathphys, mathphys-dev,
# the debug symbols, the .buildinfo and the .changes in DEB_DIR and the work
# tree as it was.  The packages declare their versions, dependencies and the GSL built
# into the plug-in, split the files as Debian does (the plug-in, the command,
# its manual page and completion in mathphys; headers, mathphys.pc and the
# CMake package in mathphys-dev), pass lintian on the .changes without an
# error or a warning, and their binaries, and those of this build tree, pass
# hardening-check.  Installed with dpkg --root into a scratch root, the
# tests of debian/tests/control pass there, and removing the packages leaves
# nothing behind.
#   package_test.sh SOURCE_DIR WORK_DIR VERSION C_COMPILER GSL_ARCHIVE BUILD_COMMAND
#                   BUILD_PLUGIN HARDENING
# VERSION: the project's; BUILD_COMMAND, BUILD_PLUGIN: the binaries of this
# build tree; HARDENING: theirs, "all" as built by default, "unfortified"
# for a build without optimisation, which _FORTIFY_SOURCE needs, "off"
# (MATHPHYS_HARDENING=OFF).  The packages are always built with
# dpkg-buildflags' hardening.
set -euo pipefail
src=$1 work=$2 upstream=$3 cc=$4 gsl=$5 build_command=$6 build_plugin=$7 hardening=$8
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[ "${version%-*}" = "$upstream" ] || fail "debian/changelog is at $version, the project at $upstream"
maintainer=$(sed -n 's/^Maintainer: //p' "$src/debian/control")

# make deb, with the work tree's status before and after (git's, where it is
# a checkout of its own, and the entries of the tree and of debian/, but for
# the project's own build trees, build*, which other builds may be making
# meanwhile).
status() {
  if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
    git -C "$src" status --porcelain=v1 --untracked-files=all
  fi
  ls -A "$src" "$src/debian" | sed '/^build/d'
}
before=$(status)
make -C "$src" deb DEB_DIR="$work/out" >"$work/deb.log" 2>&1 \
  || { tail -n 60 "$work/deb.log" >&2; fail "make deb"; }
[ "$(status)" = "$before" ] || fail "make deb changed the work tree: $(diff <(echo "$before") <(status))"
for f in debian/files debian/tmp debian/mathphys debian/.debhelper "obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"; do
  [ ! -e "$src/$f" ] || fail "make deb left $f in the work tree"
done
out=$work/out
expected=$(printf '%s\n' "mathphys-dbgsym_${version}_$arch.deb" "mathphys-dev_${version}_$arch.deb" \
  "mathphys_${version}_$arch.buildinfo" "mathphys_${version}_$arch.changes" "mathphys_${version}_$arch.deb")
[ "$(ls -1 "$out" | LC_ALL=C sort)" = "$(LC_ALL=C sort <<<"$expected")" ] \
  || fail "make deb left in $out: $(ls -1 "$out")"
changes=$out/mathphys_${version}_$arch.changes
deb=$out/mathphys_${version}_$arch.deb
dev=$out/mathphys-dev_${version}_$arch.deb
dbgsym=$out/mathphys-dbgsym_${version}_$arch.deb

# The control files.  Built-Using: the source package, and its version, of
# the package that holds the GSL archive linked into the plug-in.
field() { dpkg-deb -f "$1" "$2"; }
gsl_package=$(dpkg-query -S "$(realpath "$gsl")" | sed 's/: .*//')
built_using=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$gsl_package")
case $built_using in "gsl (= "*) ;; *) fail "GSL's source package is '$built_using'" ;; esac
for p in "$deb" "$dev"; do
  for f in Version:"$version" Architecture:"$arch" Maintainer:"$maintainer"; do
    [ "$(field "$p" "${f%%:*}")" = "${f#*:}" ] || fail "$(basename "$p"): ${f%%:*}: $(field "$p" "${f%%:*}")"
  done
  # A private plug-in has no SONAME: nothing for ldconfig, so no maintainer scripts.
  scripts=$(dpkg-deb --ctrl-tarfile "$p" | tar -t)
  if grep -qE '(preinst|postinst|prerm|postrm|triggers)$' <<<"$scripts"; then
    fail "$(basename "$p") has maintainer scripts or triggers: $scripts"
  fi
done
[ "$(field "$deb" Package)" = mathphys ] || fail "Package: $(field "$deb" Package)"
depends=$(field "$deb" Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends does not name libc6: '$depends'"
if grep -q 'gsl' <<<"$depends"; then fail "GSL is inside the plug-in, yet Depends names it: '$depends'"; fi
[ "$(field "$deb" Built-Using)" = "$built_using" ] || fail "Built-Using: '$(field "$deb" Built-Using)', not '$built_using'"
[ "$(field "$dev" Package)" = mathphys-dev ] || fail "Package: $(field "$dev" Package)"
[ "$(field "$dev" Depends)" = "mathphys (= $version)" ] || fail "mathphys-dev Depends: $(field "$dev" Depends)"
[ "$(field "$dev" Multi-Arch)" = same ] || fail "mathphys-dev Multi-Arch: $(field "$dev" Multi-Arch)"
[ -z "$(field "$dev" Built-Using)" ] || fail "mathphys-dev has no GSL, yet Built-Using: $(field "$dev" Built-Using)"

# The files of each package (directories aside), and no file in both.
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort; }
contents "$deb" >"$work/mathphys.files"
contents "$dev" >"$work/mathphys-dev.files"
doc=./usr/share/doc/mathphys
for f in ./usr/bin/mathphys "./usr/lib/$multiarch/mathphys/libmathphys.so" \
         ./usr/share/man/man1/mathphys.1.gz ./usr/share/bash-completion/completions/mathphys \
         $doc/copyright $doc/changelog.gz $doc/changelog.Debian.gz $doc/NOTICE $doc/README.md.gz; do
  grep -qx "$f" "$work/mathphys.files" || fail "$f is not in mathphys"
done
for f in ./usr/include/mathphys/value.h ./usr/include/mathphys/functions.h \
         ./usr/include/mathphys/version.h "./usr/lib/$multiarch/pkgconfig/mathphys.pc" \
         "./usr/lib/$multiarch/cmake/mathphys/mathphysConfig.cmake" \
         "./usr/lib/$multiarch/cmake/mathphys/mathphysConfigVersion.cmake" \
         ./usr/share/doc/mathphys-dev/copyright; do
  grep -qx "$f" "$work/mathphys-dev.files" || fail "$f is not in mathphys-dev"
done
if grep -E '^\./usr/(include|lib/[^/]+/(pkgconfig|cmake))' "$work/mathphys.files"; then
  fail "mathphys holds development files"
fi
shared=$(LC_ALL=C comm -12 "$work/mathphys.files" "$work/mathphys-dev.files")
[ -z "$shared" ] || fail "files in both packages: $shared"
owners=$(dpkg-deb -c "$deb"; dpkg-deb -c "$dev")
if grep -v ' root/root ' <<<"$owners"; then fail "a file not owned by root"; fi
# The licence texts are in the copyright file (and the GPL in
# /usr/share/common-licenses), not beside it.
for f in LICENSE GPL-3 copyright.GSL README.md; do
  if grep -qx "$doc/$f" "$work/mathphys.files"; then fail "mathphys holds $doc/$f"; fi
done

# lintian on the .changes, the three packages with it: no error, no warning;
# the informational, pedantic and overridden tags are shown.  (With the
# overridden ones shown, lintian's own --fail-on would count them too, so
# it fails only where lintian itself fails, and its tags decide.)
lintian --info --display-info --pedantic --show-overrides --fail-on none "$changes" \
  >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt" >&2; fail "lintian did not run"; }
if grep -E '^[EW]: ' "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi
tags=$(sed -n 's/^\([IPXO]\): \([^:]*\): \([^ ]*\).*/\1 \2 \3/p' "$work/lintian.txt" | sort -u)
echo "lintian: no error or warning${tags:+; left: $(tr '\n' ',' <<<"$tags" | sed 's/,$//; s/,/, /g')}"

# hardening-check on the packaged command and plug-in, and on this build
# tree's.  Two of its findings do not apply here, as its manual describes:
# - control flow protection is marked by the linker only when every object
#   linked carries it; where the C start files or the GSL archive do not
#   (Debian 12), no binary can have it, and the check is left out;
# - a binary whose calls of fortifiable functions were all proven safe by the
#   compiler has no checked variant to show: the plug-in's only such calls
#   are memset, memcpy and memmove from the GSL archive's block
#   initialisations and copies.
dpkg-deb -x "$deb" "$work/unpacked"
u=$work/unpacked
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
harden() { # MODE BINARY [OBJECTS LINKED IN...]
  local mode=$1 bin=$2 flags=()
  shift 2
  [ "$mode" != unfortified ] || flags+=(--nofortify)
  if ! cet_marked "$@"; then flags+=(--nocfprotection); fi
  hardening-check -v "${flags[@]}" "$bin" >"$work/hardening.txt" 2>&1 || true
  if grep -q 'Fortify Source functions: no, only unprotected functions found!' "$work/hardening.txt" \
     && [ -z "$(sed -n '/^[[:space:]]*unprotected: /{s///;/^\(memset\|memcpy\|memmove\)$/!p;}' "$work/hardening.txt")" ]; then
    flags+=(--nofortify)
  fi
  hardening-check "${flags[@]}" "$bin" >"$work/hardening.txt" 2>&1 \
    || { cat "$work/hardening.txt" >&2; fail "hardening-check ${flags[*]} $bin"; }
  echo "hardening-check ${flags[*]} $bin: ok"
}
harden_pair() { # MODE COMMAND PLUGIN
  case $1 in
    all | unfortified)
      harden "$1" "$2" "${start_files[@]}"
      harden "$1" "$3" "${start_files[@]:1}" "$gsl"
      ;;
    off) echo "built with MATHPHYS_HARDENING=OFF: no hardening-check of $2 and $3" ;;
    *) fail "HARDENING is '$1'" ;;
  esac
  # The command calls printf-like functions, so its fortification shows.
  if [ "$1" = all ]; then
    grep -q 'Fortify Source functions: yes' <<<"$(hardening-check "$2" || true)" \
      || fail "$2 has no fortified calls"
  fi
}
harden_pair all "$u/usr/bin/mathphys" "$u/usr/lib/$multiarch/mathphys/libmathphys.so"
harden_pair "$hardening" "$build_command" "$build_plugin"
# No compiler's name left in the packaged binaries (.comment): dh_strip
# removes it, and the debug symbols are in mathphys-dbgsym.
for b in "$u/usr/bin/mathphys" "$u/usr/lib/$multiarch/mathphys/libmathphys.so"; do
  if grep -q ' \.comment ' <<<"$(readelf -S "$b")"; then fail "$b has a .comment section"; fi
done

# The changelogs and the copyright file.
changelog=$(zcat "$u/$doc/changelog.Debian.gz" | dpkg-parsechangelog -l -)
grep -qx "Version: $version" <<<"$changelog" || fail "changelog.Debian.gz: $changelog"
zcmp "$u/$doc/changelog.gz" "$src/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$u/$doc/copyright" \
  || fail "the copyright file is not machine-readable"
for l in Expat GPL-3+; do grep -qx "License: $l" "$u/$doc/copyright" || fail "copyright: no License: $l"; done
if grep -q '^Files: .*usr/' "$u/$doc/copyright"; then fail "copyright names an installed path in Files:"; fi

# A scratch root whose dpkg database knows the packages' dependencies as
# installed (their status from this system's database, no files), so that
# dpkg --root installs ours without forcing anything.
r=$work/root
db=$r/var/lib/dpkg
mkdir -p "$db/info" "$db/updates" "$db/triggers"
: >"$db/status"
: >"$db/available"
deps=$(for p in "$deb" "$dev" "$dbgsym"; do field "$p" Depends; echo; done \
  | tr ',|' '\n\n' | sed 's/[[:space:]]*(.*//; s/^[[:space:]]*//; s/:any$//' | grep -v '^mathphys$' | grep . | sort -u || true)
for d in $deps; do
  stanza=$(dpkg-query -s "$d:$arch" 2>/dev/null || dpkg-query -s "$d") || fail "dependency $d is not installed here"
  printf '%s\n\n' "$stanza" >>"$db/status"
  name=$(sed -n 's/^Package: //p' <<<"$stanza")
  if grep -qx 'Multi-Arch: same' <<<"$stanza"; then : >"$db/info/$name:$arch.list"; else : >"$db/info/$name.list"; fi
done
dpkg --root="$r" --log="$work/dpkg.log" -i "$deb" "$dev" "$dbgsym" >"$work/dpkg-install.log" 2>&1 \
  || { cat "$work/dpkg-install.log" >&2; fail "dpkg --root -i"; }
for p in mathphys mathphys-dev mathphys-dbgsym; do
  [ "$(dpkg-query --admindir="$db" -W -f='${Status} ${Version}' "$p")" = "install ok installed $version" ] \
    || fail "$p is not installed in the scratch root"
done

# The tests of debian/tests/control, in the root, from the source tree as
# autopkgtest runs them; without the restriction allow-stderr a test that
# writes to standard error fails, as there.
tests=$(sed -n 's/^Tests:[[:space:]]*//p' "$src/debian/tests/control" | tr ', ' '\n\n' | grep . || true)
[ -n "$tests" ] || fail "debian/tests/control lists no tests"
restrictions=$(sed -n 's/^Restrictions:[[:space:]]*//p' "$src/debian/tests/control")
for t in $tests; do
  mkdir -p "$work/autopkgtest/$t"
  if ! (cd "$src" && MATHPHYS_TEST_ROOT=$r AUTOPKGTEST_TMP=$work/autopkgtest/$t "debian/tests/$t") \
       >"$work/autopkgtest/$t.out" 2>"$work/autopkgtest/$t.err"; then
    cat "$work/autopkgtest/$t.out" "$work/autopkgtest/$t.err" >&2
    fail "autopkgtest $t"
  fi
  if [ -s "$work/autopkgtest/$t.err" ] && ! grep -q 'allow-stderr' <<<"$restrictions"; then
    cat "$work/autopkgtest/$t.err" >&2
    fail "autopkgtest $t wrote to standard error"
  fi
  cat "$work/autopkgtest/$t.out"
done

# Purged, the packages leave nothing in the root but dpkg's database, and
# no trace in it.
dpkg --root="$r" --log="$work/dpkg.log" --purge mathphys-dbgsym mathphys-dev mathphys \
  >"$work/dpkg-purge.log" 2>&1 || { cat "$work/dpkg-purge.log" >&2; fail "dpkg --root --purge"; }
left=$(cd "$r" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
  -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "the purged packages left: $left"
if compgen -G "$db/info/mathphys*" >/dev/null; then
  fail "the purged packages left files in the dpkg database: $(cd "$db/info" && echo mathphys*)"
fi
if grep -q '^Package: mathphys' "$db/status"; then fail "the purged packages are still in the status file"; fi
echo "package ok: $(cd "$out" && ls -1 ./*.deb | tr '\n' ' ')Depends: $depends, Built-Using: $built_using"
