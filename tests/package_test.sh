#!/usr/bin/env bash
# The Debian packages as a packager builds them: `make deb` and `make
# source-deb` (scripts/deb: dpkg-buildpackage -us -uc -b, and -S, on the
# release tarball of the work tree unpacked with debian/ added, with the
# release suite but this test as the build's tests) leave mathphys,
# mathphys-dev, the debug symbols, the source package, the .buildinfo and the
# .changes files in DEB_DIR and the work tree as it was.  The packages declare
# their versions, dependencies and the GSL built into the plug-in, split the
# files as Debian does (the plug-in, the command, its manual page and
# completion in mathphys; headers, mathphys.pc and the CMake package in
# mathphys-dev), pass lintian on both .changes without an error or a
# warning, and their binaries, and those of this build tree, pass
# hardening-check.
#
# The tests of debian/tests/control run for every user against the packages
# unpacked with dpkg-deb -x into a scratch root, each traced (strace) to
# check that every program it runs comes from its Depends, from their
# dependencies or from an essential package, as in a minimal testbed.  Where
# root is at hand (root itself, or sudo -n), the packages are installed with
# dpkg --root into a scratch root, the tests pass there, and purging leaves
# nothing behind; and autopkgtest itself runs the tests in a minimal root of
# this system's release (mmdebstrap --variant=minbase, made once and kept as
# a tarball beside WORK_DIR) through its chroot runner in a mount namespace
# of its own, which leaves this system's packages alone.  Without root those
# parts are skipped: the test then ends with exit status 77, ctest's
# "Skipped", and the reason on one line "SKIPPED: ...".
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

# Root for the parts that need it: root itself, or sudo without a password.
as_root=()
if [ "$(id -u)" -eq 0 ]; then
  have_root=yes
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  have_root=yes
  as_root=(sudo -n)
else
  have_root=no
fi
skipped=()

# An earlier run's scratch roots belong to root.
rm -rf "$work" 2>/dev/null || [ $have_root = no ] || "${as_root[@]}" rm -rf "$work"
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
make -C "$src" source-deb DEB_DIR="$work/out" >"$work/source-deb.log" 2>&1 \
  || { tail -n 60 "$work/source-deb.log" >&2; fail "make source-deb"; }
[ "$(status)" = "$before" ] || fail "make deb changed the work tree: $(diff <(echo "$before") <(status))"
for f in debian/files debian/tmp debian/mathphys debian/.debhelper "obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"; do
  [ ! -e "$src/$f" ] || fail "make deb left $f in the work tree"
done
out=$work/out
expected=$(printf '%s\n' "mathphys-dbgsym_${version}_$arch.deb" "mathphys-dev_${version}_$arch.deb" \
  "mathphys_${version}_$arch.buildinfo" "mathphys_${version}_$arch.changes" "mathphys_${version}_$arch.deb" \
  "mathphys_${upstream}.orig.tar.xz" "mathphys_${version}.debian.tar.xz" "mathphys_${version}.dsc" \
  "mathphys_${version}_source.buildinfo" "mathphys_${version}_source.changes")
[ "$(ls -1 "$out" | LC_ALL=C sort)" = "$(LC_ALL=C sort <<<"$expected")" ] \
  || fail "make deb left in $out: $(ls -1 "$out")"
changes=$out/mathphys_${version}_$arch.changes
deb=$out/mathphys_${version}_$arch.deb
dev=$out/mathphys-dev_${version}_$arch.deb
dbgsym=$out/mathphys-dbgsym_${version}_$arch.deb
source_changes=$out/mathphys_${version}_source.changes
dsc=$out/mathphys_${version}.dsc

# The orig tarball: the release tarball of the tree (make dist), every file
# under mathphys-VERSION/, debian/ not among them, owned by 0.
orig=$out/mathphys_${upstream}.orig.tar.xz
listing=$(tar -tvJf "$orig")
names=$(tar -tJf "$orig")
if grep -v "^mathphys-$upstream/" <<<"$names"; then fail "the orig tarball holds files outside mathphys-$upstream/"; fi
if grep "^mathphys-$upstream/debian/" <<<"$names"; then fail "the orig tarball holds debian/"; fi
grep -qx "mathphys-$upstream/CMakeLists.txt" <<<"$names" || fail "the orig tarball has no CMakeLists.txt"
if awk '$2 != "0/0"' <<<"$listing" | grep .; then fail "the orig tarball holds files not owned by 0/0"; fi
# The same files give the same bytes: the tarball made again now is the
# orig tarball; and make dist (the committed tree), twice, gives one tarball.
"$src/scripts/dist" --work-tree "$work/again/mathphys-$upstream.tar.xz" >/dev/null
cmp "$orig" "$work/again/mathphys-$upstream.tar.xz" || fail "the release tarball is not reproducible"
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
  for d in dist1 dist2; do
    make -s -C "$src" dist DIST_DIR="$work/$d" >/dev/null || fail "make dist"
  done
  cmp "$work/dist1/mathphys-$upstream.tar.xz" "$work/dist2/mathphys-$upstream.tar.xz" \
    || fail "make dist twice gave two tarballs"
  committed=$(tar -tJf "$work/dist1/mathphys-$upstream.tar.xz" | sed -n "s|^mathphys-$upstream/\(.*[^/]\)$|\1|p" | sort)
  [ "$committed" = "$(git -C "$src" ls-tree -r --name-only HEAD | grep -v '^debian/' | sort)" ] \
    || fail "make dist does not hold exactly the committed files but debian/"
fi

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
# No Multi-Arch: mathphys, on which it depends, holds the command and cannot
# be co-installed for two architectures.
dev_control=$(dpkg-deb -I "$dev" control)
if grep '^Multi-Arch:' <<<"$dev_control"; then fail "mathphys-dev has a Multi-Arch field"; fi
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
for c in "$changes" "$source_changes"; do
  lintian --info --display-info --pedantic --show-overrides --fail-on none "$c" \
    >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt" >&2; fail "lintian did not run on $c"; }
  if grep -E '^[EW]: ' "$work/lintian.txt"; then fail "lintian reports errors or warnings on $c"; fi
  # Every licence paragraph of debian/copyright is one a Files paragraph uses.
  if grep -E '^[IP]: .*unused-license-paragraph' "$work/lintian.txt"; then fail "debian/copyright: unused licence"; fi
  tags=$(sed -n 's/^\([IPXO]\): \([^:]*\): \([^ ]*\).*/\1 \2 \3/p' "$work/lintian.txt" | sort -u)
  echo "lintian $(basename "$c"): no error or warning${tags:+; left: $(tr '\n' ',' <<<"$tags" | sed 's/,$//; s/,/, /g')}"
done

# hardening-check on the packaged command and plug-in, and on this build
# tree's.  Two of its findings do not apply here, as its manual describes:
# - control flow protection is marked by the linker only when every object
#   linked carries it; where the C start files or the GSL archive do not
#   (Debian 12), no binary can have it, and the check is left out;
# - a binary whose calls of fortifiable functions were all proven safe by the
#   compiler has no checked variant to show: the plug-in's only such calls
#   are memset, memcpy and memmove from the GSL archive's block
#   initialisations and copies.
u=$work/unpacked
for p in "$deb" "$dev" "$dbgsym"; do dpkg-deb -x "$p" "$u"; done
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

# The tests of debian/tests/control as autopkgtest runs them, from the
# source tree, against the packages in ROOT; without the restriction
# allow-stderr a test that writes to standard error fails, as there.
#   run_tests ROOT NAME [TRACE_DIR]
# Each test's AUTOPKGTEST_TMP and TMPDIR are WORK_DIR/tests-NAME/TEST, its
# PATH the system's directories alone, as in a testbed.  With TRACE_DIR, each
# test runs under strace, which writes every program started to
# TRACE_DIR/TEST.
tests=$(sed -n 's/^Tests:[[:space:]]*//p' "$src/debian/tests/control" | tr ', ' '\n\n' | grep . || true)
[ -n "$tests" ] || fail "debian/tests/control lists no tests"
restrictions=$(sed -n 's/^Restrictions:[[:space:]]*//p' "$src/debian/tests/control")
run_tests() {
  local root=$1 name=$2 traces=${3-} t trace=() d
  d=$work/tests-$name
  for t in $tests; do
    mkdir -p "$d/$t"
    [ -z "$traces" ] || trace=(strace -f -qq -e trace=execve -e signal=none -o "$traces/$t")
    if ! (cd "$src" && PATH=/usr/sbin:/usr/bin:/sbin:/bin MATHPHYS_TEST_ROOT=$root AUTOPKGTEST_TMP=$d/$t TMPDIR=$d/$t \
            "${trace[@]}" "debian/tests/$t") >"$d/$t.out" 2>"$d/$t.err"; then
      cat "$d/$t.out" "$d/$t.err" >&2
      fail "debian/tests/$t ($name)"
    fi
    if [ -s "$d/$t.err" ] && ! grep -q 'allow-stderr' <<<"$restrictions"; then
      cat "$d/$t.err" >&2
      fail "debian/tests/$t ($name) wrote to standard error"
    fi
    echo "$name: $(cat "$d/$t.out")"
  done
}

# Every user: the packages unpacked (dpkg-deb -x, above), each test traced
# where strace can trace.
if strace -f -qq -e trace=execve -o /dev/null true 2>/dev/null; then
  mkdir -p "$work/traces"
  run_tests "$u" unpacked "$work/traces"
else
  run_tests "$u" unpacked
  skipped+=("strace cannot trace here, so the programs the tests run were not checked against their Depends")
fi

# Each test's programs against its Depends: every program a traced test
# started belongs to one of our packages, to a package of the test's
# Depends or of their dependencies (Pre-Depends and Depends, recursively, as
# apt-cache depends gives them, Recommends left out as autopkgtest leaves
# them out), or to an essential package or one of its dependencies (what a
# minimal testbed holds).
closure() { # PACKAGE... -> the packages and their dependencies, one a line
  [ $# -gt 0 ] || return 0
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$@" 2>/dev/null | sed -n 's/:'"$arch"'$//; /^[^ <]/p' | sort -u
}
owner() { # PATH -> the package that holds it, here or in the unpacked tree
  local f=$1 c
  case $f in
    "$u"/*)
      f=.${f#"$u"}
      if grep -qxF "$f" "$work/mathphys.files"; then echo mathphys; return; fi
      if grep -qxF "$f" "$work/mathphys-dev.files"; then echo mathphys-dev; return; fi
      return 1
      ;;
  esac
  # The path as run, its target, and each without or with /usr (the merged
  # /usr of Debian 12 lists some programs under /bin).
  for c in "$f" "$(realpath -m "$f")"; do
    for c in "$c" "${c#/usr}" "/usr$c"; do
      dpkg-query -S "$c" 2>/dev/null | sed -n '/^diversion by /d; s/^\([^:,]*\)\(:[^:]*\)\?: .*/\1/p' | sed -n 1p | grep . && return
    done
  done
  return 1
}
if [ -d "$work/traces" ]; then
  essential=$(closure $(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'))
  stanza_depends() { # TEST -> its Depends, one package a line
    awk -v t="$1" 'BEGIN { RS = ""; FS = "\n" }
      { tests = ""; deps = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Tests:/) { tests = $i; sub(/^Tests:[ \t]*/, "", tests) }
          if ($i ~ /^Depends:/) { deps = $i; sub(/^Depends:[ \t]*/, "", deps)
            while (i < NF && $(i + 1) ~ /^[ \t]/) { i++; deps = deps $i } } }
        n = split(tests, names, /[ ,]+/)
        for (k = 1; k <= n; k++) if (names[k] == t) print deps }' "$src/debian/tests/control" \
      | tr ',|' '\n\n' | sed 's/[[:space:]]*[(<[].*//; s/^[[:space:]]*//' | grep . || true
  }
  for t in $tests; do
    test_depends=$(stanza_depends "$t")
    [ -n "$test_depends" ] || fail "debian/tests/control: $t has no Depends"
    ours=$(grep -x 'mathphys\|mathphys-dev' <<<"$test_depends" || true)
    # Ours depend on mathphys and on what dpkg-shlibdeps named.
    allowed=$( (echo "$ours"; [ -z "$ours" ] || echo mathphys
                closure $(grep -vx 'mathphys\|mathphys-dev' <<<"$test_depends" || true)
                closure $(field "$deb" Depends | tr ',|' '\n\n' | sed 's/[[:space:]]*(.*//; s/^[[:space:]]*//')
                echo "$essential") | grep . | sort -u)
    # Each execve that succeeded, also where strace split it around another
    # process's call ("<unfinished ...>", then "<... execve resumed>").
    programs=$(awk '/ execve\("/ { match($0, /execve\("[^"]*"/); path = substr($0, RSTART + 8, RLENGTH - 9)
                      if ($0 ~ /<unfinished \.\.\.>$/) { pending[$1] = path; next }
                      if ($0 ~ /\) = 0$/) print path; next }
                    /<\.\.\. execve resumed>/ { if ($0 ~ / = 0$/ && ($1 in pending)) print pending[$1]
                      delete pending[$1] }' "$work/traces/$t" | sort -u)
    [ -n "$programs" ] || fail "the trace of $t shows no program"
    for prog in $programs; do
      # The test itself, from the source tree, and what it made in its own
      # scratch directory (the hosts, CMake's probes, stand-ins) are no
      # package's.
      case $prog in debian/tests/* | "$src"/* | "$work/tests-unpacked/$t/"*) continue ;; esac
      pkg=$(owner "$prog") || fail "debian/tests/$t runs $prog, which no package holds"
      grep -qx "$pkg" <<<"$allowed" \
        || fail "debian/tests/$t runs $prog of $pkg, which its Depends ($(tr '\n' ' ' <<<"$test_depends" | sed 's/ $//')) do not bring in"
    done
    echo "$t: its $(wc -l <<<"$programs") programs come from its Depends or from essential packages"
  done
fi

# A scratch root whose dpkg database knows the packages' dependencies as
# installed (their status from this system's database, no files), so that
# dpkg --root installs ours without forcing anything.  Purged, the packages
# leave nothing in the root but dpkg's database, and no trace in it.
install_in_scratch_root() {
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
  "${as_root[@]}" dpkg --root="$r" --log="$work/dpkg.log" -i "$deb" "$dev" "$dbgsym" >"$work/dpkg-install.log" 2>&1 \
    || { cat "$work/dpkg-install.log" >&2; fail "dpkg --root -i"; }
  for p in mathphys mathphys-dev mathphys-dbgsym; do
    [ "$(dpkg-query --admindir="$db" -W -f='${Status} ${Version}' "$p")" = "install ok installed $version" ] \
      || fail "$p is not installed in the scratch root"
  done

  run_tests "$r" installed

  "${as_root[@]}" dpkg --root="$r" --log="$work/dpkg.log" --purge mathphys-dbgsym mathphys-dev mathphys \
    >"$work/dpkg-purge.log" 2>&1 || { cat "$work/dpkg-purge.log" >&2; fail "dpkg --root --purge"; }
  left=$(cd "$r" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
    -not -path './var/lib/dpkg/*')
  [ -z "$left" ] || fail "the purged packages left: $left"
  if compgen -G "$db/info/mathphys*" >/dev/null; then
    fail "the purged packages left files in the dpkg database: $(cd "$db/info" && echo mathphys*)"
  fi
  if grep -q '^Package: mathphys' "$db/status"; then fail "the purged packages are still in the status file"; fi
  "${as_root[@]}" rm -rf "$r"
}

# autopkgtest itself, in a minimal root of this system's release made with
# mmdebstrap (once: the tarball stays beside WORK_DIR), unpacked afresh,
# with the tests from the source package (dpkg-source -x) as a built tree,
# so that the testbed gets no more than the tests' Depends (an unbuilt
# source would bring in dpkg-dev, and with it make).  The chroot runner
# mounts nothing, so /proc (the command finds its plug-in through
# /proc/self/exe) is mounted in a mount namespace of this run's own, which
# ends with it.  A root that cannot be made, or a testbed failure
# (autopkgtest's exit status 16: no mirror, say), skips this part.
run_autopkgtest() {
  local codename cache chroot status
  # (Inside a chroot, whose / is no mount point, no mount namespace can be
  # made private, and a mount there might reach the system's namespace.)
  if ! "${as_root[@]}" unshare --mount --propagation private true 2>/dev/null; then
    skipped+=("no private mount namespace here (a chroot?) for autopkgtest's chroot runner to have /proc")
    return
  fi
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME-}")
  [ -n "$codename" ] || { skipped+=("no VERSION_CODENAME in /etc/os-release for a minimal root"); return; }
  cache=$(dirname "$work")/minbase-$codename.tar
  if [ ! -f "$cache" ]; then
    # (mmdebstrap takes the format from the name's ending.)
    if ! "${as_root[@]}" mmdebstrap --variant=minbase "$codename" "${cache%.tar}.part.tar" \
         >"$work/mmdebstrap.log" 2>&1; then
      "${as_root[@]}" rm -rf "${cache%.tar}.part.tar"
      skipped+=("mmdebstrap could not make a minimal $codename root: $(tail -n 1 "$work/mmdebstrap.log")")
      return
    fi
    "${as_root[@]}" mv "${cache%.tar}.part.tar" "$cache"
  fi
  dpkg-source -x "$dsc" "$work/source" >/dev/null 2>&1
  # debian/files, as a build leaves it, makes autopkgtest take it as built.
  : >"$work/source/debian/files"
  chroot=$work/chroot
  "${as_root[@]}" mkdir "$chroot"
  "${as_root[@]}" tar -C "$chroot" -xf "$cache"
  status=0
  "${as_root[@]}" unshare --mount --propagation private -- sh -ec 'mount -t proc proc "$1/proc"; shift; exec "$@"' \
    sh "$chroot" autopkgtest -U "$work/source" "$deb" "$dev" -o "$work/autopkgtest-out" \
    -- chroot "$chroot" >"$work/autopkgtest.log" 2>&1 || status=$?
  "${as_root[@]}" rm -rf "$chroot"
  case $status in
    0) ;;
    16) skipped+=("autopkgtest's testbed failed (exit status 16): $(grep -m 1 'ERROR' "$work/autopkgtest.log" || tail -n 1 "$work/autopkgtest.log")") ;;
    *) tail -n 60 "$work/autopkgtest.log" >&2; fail "autopkgtest in a minimal $codename root: exit status $status" ;;
  esac
  [ "$status" -ne 0 ] || echo "autopkgtest in a minimal $codename root: $(grep -E '^[a-z-]+ +(PASS|FAIL|SKIP)' "$work/autopkgtest.log" | tr -s ' ' | tr '\n' ',' | sed 's/,$//; s/,/, /g')"
}

if [ $have_root = yes ]; then
  install_in_scratch_root
  if command -v autopkgtest >/dev/null && command -v mmdebstrap >/dev/null; then
    run_autopkgtest
  else
    skipped+=("autopkgtest or mmdebstrap is not installed (scripts/install-deps test installs them)")
  fi
else
  skipped+=("not root and no password-less sudo: the packages were not installed with dpkg --root, and autopkgtest did not run")
fi

echo "package ok: $(cd "$out" && ls -1 ./*.deb | tr '\n' ' ')Depends: $depends, Built-Using: $built_using"
if [ ${#skipped[@]} -gt 0 ]; then
  echo "SKIPPED: $(printf '%s; ' "${skipped[@]}" | sed 's/; $//')"
  exit 77
fi
