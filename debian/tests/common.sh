# Sourced by the tests of debian/tests/control.  Under autopkgtest the
# packages are installed in the system (MATHPHYS_TEST_ROOT is unset);
# tests/package_test.sh sets it to the scratch root it unpacked them into
# (dpkg-deb -x) or installed them into (dpkg --root).  There pkg-config
# reads only the root's .pc files, with their paths taken inside the root
# (PKG_CONFIG_SYSROOT_DIR), and CMake searches the root's /usr first.
#   root        the root the packages are installed in ("" for /)
#   tmp         a fresh scratch directory (AUTOPKGTEST_TMP)
#   multiarch   the multiarch triplet of the packages' directories
#   cmake_root  the CMake options that find the root's packages
#   fail MESSAGE
# shellcheck disable=SC2034  # the variables are the tests'
set -euo pipefail
root=${MATHPHYS_TEST_ROOT:-}
tmp=${AUTOPKGTEST_TMP:?AUTOPKGTEST_TMP is not set}
# The plug-in's own directory names the triplet, so that no test needs a
# compiler or Python for it.
plugins=("$root"/usr/lib/*/mathphys/libmathphys.so)
[ ${#plugins[@]} -eq 1 ] && [ -f "${plugins[0]}" ] \
  || { echo "FAIL: not one plug-in under $root/usr/lib/*/mathphys/: ${plugins[*]}"; exit 1; }
multiarch=${plugins[0]#"$root"/usr/lib/}
multiarch=${multiarch%%/*}
cmake_root=()
if [ -n "$root" ]; then
  export PKG_CONFIG_SYSROOT_DIR=$root
  export PKG_CONFIG_LIBDIR=$root/usr/lib/$multiarch/pkgconfig:$root/usr/share/pkgconfig
  cmake_root=(-DCMAKE_PREFIX_PATH="$root/usr")
fi
unset MATHPHYS_PLUGIN
plugin=$root/usr/lib/$multiarch/mathphys/libmathphys.so
fail() { echo "FAIL: $*"; exit 1; }
