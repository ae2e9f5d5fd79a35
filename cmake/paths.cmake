# Install directories, from GNUInstallDirs, shared by the install rules, the
# command's search for its plug-in and the files that tell hosts where
# things are (mathphys.pc, mathphysConfig.cmake).
#
# On a multiarch system the library directory is lib/<triplet> under every
# prefix, not only /usr, so that an installed tree and the Debian package
# (built from a tree configured for /usr/local) have the same layout.  The
# plug-in has no SONAME and is no library to link with: it lives in a
# directory of its own, <libdir>/mathphys/, which the dynamic loader never
# searches.
#
# A libdir given by the user is kept.  One that GNUInstallDirs chose itself in
# an earlier configuration (plain "lib" for a prefix other than /usr, known
# by its help string) is replaced by the multiarch one.
if(CMAKE_LIBRARY_ARCHITECTURE)
  get_property(libdir_help CACHE CMAKE_INSTALL_LIBDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CMAKE_INSTALL_LIBDIR
     OR (CMAKE_INSTALL_LIBDIR STREQUAL "lib" AND libdir_help STREQUAL "Object code libraries (lib)"))
    set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH
      "Object code libraries (LIBDIR), multiarch" FORCE)
  endif()
endif()
include(GNUInstallDirs)

set(MATHPHYS_INSTALL_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/mathphys")
set(MATHPHYS_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/mathphys")
set(MATHPHYS_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_LIBDIR must be relative to the "
    "prefix: the command finds its plug-in relative to itself")
endif()

# The plug-in as seen from the installed command's directory, e.g.
# ../lib/x86_64-linux-gnu/mathphys/libmathphys.so, so that an installed tree
# can be moved as a whole.
file(RELATIVE_PATH MATHPHYS_PLUGIN_FROM_BINDIR "/prefix/${CMAKE_INSTALL_BINDIR}"
  "/prefix/${MATHPHYS_INSTALL_PLUGINDIR}/libmathphys.so")

# The version, from project(), for every file that states it: the installed
# header mathphys/version.h (MATHPHYS_VERSION), the command's --version, the
# package, mathphys.pc and the CMake package's version file.
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in
  ${CMAKE_BINARY_DIR}/include/mathphys/version.h @ONLY)
