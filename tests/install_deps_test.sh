#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, apt-get and sudo on
# a machine that has exactly the build dependencies: the build group
# installs nothing and runs neither apt-get nor sudo; another group installs
# just its own missing packages.
#   install_deps_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
log=$work/log
: >"$log"

cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
# dpkg-query -W -f='${Status}' PACKAGE
for p in $INSTALLED; do
  if [ "$p" = "$3" ]; then printf 'install ok installed'; exit 0; fi
done
exit 1
STUB
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n[ "%s" = sudo ] && exec "$@"\nexit 0\n' \
    "$tool" "$log" "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin/"*

fail() { echo "install_deps_test: $*" >&2; cat "$log" >&2; exit 1; }
run() { PATH="$work/bin:$PATH" INSTALLED="$INSTALLED" "$src/scripts/install-deps" "$@"; }

export INSTALLED="cmake make g++ libgsl-dev"
run build 2>"$work/err" || fail "build group failed"
[ ! -s "$log" ] || fail "the build group ran a command with everything present"
[ ! -s "$work/err" ] || fail "the build group printed: $(cat "$work/err")"

run build bench 2>/dev/null
grep -qx 'apt-get install -y -qq --no-install-recommends libbenchmark-dev' "$log" ||
  fail "the bench group did not install exactly libbenchmark-dev"
: >"$log"

run test 2>/dev/null
grep -qx 'apt-get install -y -qq --no-install-recommends libgtest-dev libbenchmark-dev python3 python3-mpmath dpkg-dev help2man lintian devscripts pkg-config debhelper build-essential man-db' "$log" ||
  fail "the test group did not install exactly its packages"
: >"$log"

export INSTALLED="cmake make g++ libgsl-dev clang-format clang-tidy"
run lint 2>/dev/null
[ ! -s "$log" ] || fail "the lint group ran a command with everything present"
echo "install-deps: nothing installed when present, only the group's packages otherwise"
