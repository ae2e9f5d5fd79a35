#!/usr/bin/env bash
# debian/ in step with the rest of the tree:
# - debian/changelog has one entry for each release of CHANGELOG.md
#   ("## VERSION (YYYY-MM-DD)"), newest first, of that upstream version and
#   dated that day, and its newest is the version of CMakeLists.txt;
# - every package of debian/control's Build-Depends is one that
#   scripts/install-deps installs for `make test` (the build and test
#   groups), so that make deb finds them on a clean system.
#   debian_test.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
src=$1 project_version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# "VERSION DATE" of each release, newest first, from both files.
upstream=$(sed -n 's/^## \([0-9][0-9.]*\) (\([0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\))$/\1 \2/p' "$src/CHANGELOG.md")
headings=$(grep -c '^## ' "$src/CHANGELOG.md" || true)
[ -n "$upstream" ] && [ "$(wc -l <<<"$upstream")" -eq "$headings" ] \
  || fail "CHANGELOG.md: every release heading reads '## VERSION (YYYY-MM-DD)'"
parsed=$(dpkg-parsechangelog -l "$src/debian/changelog" --all --format rfc822)
debian=$(awk '/^Version: / { v = $2 } /^Date: / { sub(/^Date: /, ""); print v "\t" $0 }' <<<"$parsed" \
  | while IFS=$'\t' read -r v d; do
      v=${v#*:}
      printf '%s %s\n' "${v%-*}" "$(date -u -d "$d" +%Y-%m-%d)"
    done)
[ "$debian" = "$upstream" ] || fail "debian/changelog's releases (upstream version, day):
$debian
are not CHANGELOG.md's:
$upstream"
newest=$(sed -n 1p <<<"$upstream")
[ "${newest%% *}" = "$project_version" ] \
  || fail "the newest release is ${newest%% *}, CMakeLists.txt says $project_version"
dpkg-parsechangelog -l "$src/debian/changelog" -S Distribution >/dev/null

# Build-Depends against scripts/install-deps' groups.
groups=$(sed -n 's/^group\[\(build\|test\)\]="\(.*\)"$/\2/p' "$src/scripts/install-deps" | tr ' ' '\n')
build_depends=$(awk '/^Build-Depends:/ { f = 1; sub(/^Build-Depends:/, ""); print; next }
                     f && /^#/ { next } f && /^[ \t]/ { print; next } { f = 0 }' "$src/debian/control" \
  | tr ',' '\n' | sed 's/[[:space:]]*[(<[].*//; s/^[[:space:]]*//' | grep . || true)
[ -n "$build_depends" ] || fail "debian/control has no Build-Depends"
for p in $build_depends; do
  [ "$p" != debhelper-compat ] || p=debhelper
  grep -qx "$p" <<<"$groups" || fail "Build-Depends names $p, which scripts/install-deps build test does not install"
done
echo "debian/changelog in step with CHANGELOG.md ($(wc -l <<<"$upstream") releases, newest $newest);" \
  "Build-Depends installed by scripts/install-deps"
