# Installation and the Debian package.
#
#   P/bin/mathphys                      the command
#   P/lib/mathphys/libmathphys.so       the plug-in
#   P/include/mathphys/{value,functions}.h
#   P/share/doc/mathphys/               README, licences, GSL's copyright notice
#
# The command finds its plug-in through a path relative to its own directory
# (../lib/mathphys/libmathphys.so, see host/CMakeLists.txt), so bin/ and
# lib/mathphys/ are fixed here rather than taken from GNUInstallDirs, whose
# libdir would be lib/x86_64-linux-gnu under /usr on Debian.  An installed
# tree can then be moved anywhere as a whole.
include(GNUInstallDirs)

set(MATHPHYS_INSTALL_BINDIR bin)
set(MATHPHYS_INSTALL_PLUGINDIR lib/mathphys)

install(TARGETS mathphys-cli RUNTIME DESTINATION ${MATHPHYS_INSTALL_BINDIR})
install(TARGETS mathphys LIBRARY DESTINATION ${MATHPHYS_INSTALL_PLUGINDIR})
install(FILES
  ${CMAKE_SOURCE_DIR}/include/mathphys/value.h
  ${CMAKE_SOURCE_DIR}/include/mathphys/functions.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mathphys)

# The plug-in contains GSL, so the installed docs carry GSL's copyright notice
# and the text of the GPL beside our own licence (see NOTICE).
find_file(MATHPHYS_GSL_COPYRIGHT copyright
  PATHS /usr/share/doc/libgsl-dev /usr/share/doc/libgsl27 NO_DEFAULT_PATH)
find_file(MATHPHYS_GPL3_TEXT GPL-3 PATHS /usr/share/common-licenses NO_DEFAULT_PATH)
install(FILES
  ${CMAKE_SOURCE_DIR}/README.md
  ${CMAKE_SOURCE_DIR}/LICENSE
  ${CMAKE_SOURCE_DIR}/NOTICE
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(MATHPHYS_GSL_COPYRIGHT)
  install(FILES ${MATHPHYS_GSL_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR}
    RENAME copyright.GSL)
else()
  message(WARNING "GSL's copyright file not found: it will be missing from the installed docs")
endif()
if(MATHPHYS_GPL3_TEXT)
  install(FILES ${MATHPHYS_GPL3_TEXT} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(WARNING "the text of the GPL-3 not found: it will be missing from the installed docs")
endif()

# cpack -G DEB: the same tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mathphys)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the mathphys developers")
set(CPACK_PACKAGE_CONTACT "the mathphys developers" CACHE STRING
  "Maintainer field of the Debian package (name <address>)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "special functions of mathematical physics as a plug-in library")
set(CPACK_PACKAGE_DESCRIPTION
  "A plug-in shared library that a host program loads with dlopen: twelve
functions (Fresnel integrals, Hermite, Chebyshev, Bessel, Legendre and
Laguerre polynomials and functions, sine, cosine and arctangent integrals,
Jacobi amplitude), with the mathphys command to evaluate and tabulate them.
The plug-in contains GSL, linked statically, and is distributed under the
GNU GPL version 3 or later.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# GSL is inside the plug-in, so the package needs only the C and C++ runtime.
# dpkg-shlibdeps (dpkg-dev) derives the exact versions from the binaries.
find_program(MATHPHYS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MATHPHYS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
