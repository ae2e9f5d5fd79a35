# cpack -G DEB: the installed tree under /usr, as one binary package.
#
#   Version      PROJECT_VERSION-MATHPHYS_DEBIAN_REVISION, e.g. 0.1.0-1
#   Maintainer   MATHPHYS_MAINTAINER, "Name <address>": required, checked
#                when the package is made (project-config.cmake.in)
#   Depends      from dpkg-shlibdeps: the C and C++ runtime only, since GSL
#                is inside the plug-in
#   Built-Using  gsl (= VERSION), the source package of the libgsl.a linked
#                into the plug-in, found here (post-build.cmake adds it)
#
# The docs of the package are copyright (DEP-5), changelog.gz (upstream) and
# changelog.Debian.gz (post-build.cmake, written when the package is made);
# the component "licences" (the full licence texts for an installed tree) is
# left out, the copyright file carries them.
set(MATHPHYS_MAINTAINER "" CACHE STRING
  "Maintainer of the Debian package, \"Name <address>\" (required by cpack -G DEB)")
set(MATHPHYS_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package version")

# The source package of the GSL archive linked in: dpkg -S names the binary
# package that holds the file, dpkg-query its source and version.
set(MATHPHYS_BUILT_USING "")
find_program(MATHPHYS_DPKG_QUERY dpkg-query)
if(MATHPHYS_DPKG_QUERY)
  file(REAL_PATH ${GSL_STATIC_LIBRARY} gsl_archive)
  execute_process(COMMAND ${MATHPHYS_DPKG_QUERY} -S ${gsl_archive}
    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND owner MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
    execute_process(COMMAND ${MATHPHYS_DPKG_QUERY} -W
      "-f=\${source:Package} (= \${source:Version})" ${CMAKE_MATCH_1}
      OUTPUT_VARIABLE MATHPHYS_BUILT_USING RESULT_VARIABLE status ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      set(MATHPHYS_BUILT_USING "")
    endif()
  endif()
endif()
if(NOT MATHPHYS_BUILT_USING)
  message(STATUS "${GSL_STATIC_LIBRARY} belongs to no Debian package: "
    "the Debian package will have no Built-Using field")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mathphys)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the mathphys developers")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MATHPHYS_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MATHPHYS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "special functions of mathematical physics as a plug-in library")
set(CPACK_PACKAGE_DESCRIPTION
  "A plug-in shared library that a host program loads with dlopen: twelve
functions (Fresnel integrals, Hermite, Chebyshev, Bessel, Legendre and
Laguerre polynomials and functions, sine, cosine and arctangent integrals,
Jacobi amplitude), with the mathphys command to evaluate and tabulate them.
The plug-in contains GSL, linked statically, and is distributed under the
GNU GPL version 3 or later.")
# The DEB generator stages the tree with DESTDIR and this as
# CMAKE_INSTALL_PREFIX, so what is written when installing (mathphys.pc)
# names /usr, not the staging directory.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Every component but the licence texts, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified)
# dpkg-shlibdeps (dpkg-dev) derives the exact versions of the runtime.
find_program(MATHPHYS_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MATHPHYS_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

# Read by cpack: the check of the maintainer (project-config.cmake), and the
# Debian changelog and the Built-Using field (post-build.cmake).
set(CPACK_MATHPHYS_BUILT_USING "${MATHPHYS_BUILT_USING}")
set(CPACK_MATHPHYS_CHANGELOG ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
set(CPACK_MATHPHYS_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_MATHPHYS_STRIP ${CMAKE_STRIP})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/debian/project-config.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/post-build.cmake)
include(CPack)
