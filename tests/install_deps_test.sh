#!/usr/bin/env bash
# scripts/install-deps against stand-ins for dpkg-query, apt-get, sudo and id
# on a machine that has exactly the build dependencies: the build group
# installs nothing and runs neither apt-get nor sudo; another group installs
# just its own missing packages, as root directly and otherwise through sudo;
# a user who is not root on a machine without sudo (a fresh Debian) is told
# the apt-get line to run as root, the very one it runs itself, and nothing
# runs.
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
# id -u prints $FAKE_UID: 0 for root, 1000 for a user.
printf '#!/bin/sh\n[ "$1" = -u ] && { echo "$FAKE_UID"; exit 0; }\nexit 1\n' >"$work/bin/id"
chmod +x "$work/bin/"*

# A machine without sudo: a PATH of the stand-ins but sudo, and bash, which
# the script's #! line looks up in PATH.
mkdir -p "$work/nosudo"
for tool in dpkg-query apt-get id; do ln -s "$work/bin/$tool" "$work/nosudo/$tool"; done
ln -s "$(command -v bash)" "$work/nosudo/bash"

fail() { echo "install_deps_test: $*" >&2; cat "$log" >&2; exit 1; }
export FAKE_UID=0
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
grep -qx 'apt-get install -y -qq --no-install-recommends libgtest-dev libbenchmark-dev python3 python3-mpmath dpkg-dev lintian devscripts pkg-config debhelper build-essential man-db strace autopkgtest mmdebstrap' "$log" ||
  fail "the test group did not install exactly its packages"
: >"$log"

export INSTALLED="cmake make g++ libgsl-dev clang-format clang-tidy"
run lint 2>/dev/null
[ ! -s "$log" ] || fail "the lint group ran a command with everything present"

# Not root, with sudo: apt-get runs through sudo, and only through it.
export INSTALLED="cmake make g++ libgsl-dev"
FAKE_UID=1000 run bench 2>/dev/null || fail "a user with sudo could not install"
expected="sudo apt-get update -qq
apt-get update -qq
sudo apt-get install -y -qq --no-install-recommends libbenchmark-dev
apt-get install -y -qq --no-install-recommends libbenchmark-dev"
[ "$(cat "$log")" = "$expected" ] || fail "a user with sudo did not install through sudo"
: >"$log"

# Not root, no sudo, everything present: nothing to do, no complaint.
FAKE_UID=1000 PATH="$work/nosudo" INSTALLED="$INSTALLED" "$src/scripts/install-deps" build \
  2>"$work/err" || fail "a user without sudo failed with everything present"
[ ! -s "$work/err" ] || fail "a user without sudo was told: $(cat "$work/err")"

# Not root, no sudo, packages missing: exit 1, nothing run, and the message
# holds the exact line to run as root.
export INSTALLED="cmake make"
status=0
FAKE_UID=1000 PATH="$work/nosudo" INSTALLED="$INSTALLED" "$src/scripts/install-deps" build bench \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "without root and sudo the exit status was $status, not 1: $(cat "$work/err")"
[ ! -s "$log" ] || fail "without root and sudo a command ran"
[ ! -s "$work/out" ] || fail "without root and sudo it wrote to standard output"
grep -qx '  apt-get update -qq && apt-get install -y -qq --no-install-recommends g++ libgsl-dev libbenchmark-dev' \
  "$work/err" ||
  fail "without root and sudo the message lacks the apt-get line: $(cat "$work/err")"
grep -q 'as root' "$work/err" || fail "the message does not say to run it as root: $(cat "$work/err")"
echo "install-deps: nothing installed when present, only the group's packages otherwise;" \
  "through sudo for a user, and the apt-get line to run as root where there is no sudo"
