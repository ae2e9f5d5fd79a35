# Installation (cmake --install; the Debian packages of debian/ are made from
# the same rules through dh_auto_install).  With the directories of paths.cmake
# (GNUInstallDirs; <libdir> is lib/x86_64-linux-gnu on a multiarch amd64
# system):
#
#   P/bin/mathphys                          the command
#   P/<libdir>/mathphys/libmathphys.so      the plug-in (no SONAME: loaded
#                                           with dlopen by path only)
#   P/include/mathphys/{value,functions,version}.h
#   P/<libdir>/pkgconfig/mathphys.pc        Cflags, plugindir, plugin, the
#                                           record layout (host_integer_bits,
#                                           host_rejected_type)
#   P/<libdir>/cmake/mathphys/              find_package(mathphys)
#   P/share/man/man1/mathphys.1.gz          the manual page
#   P/share/bash-completion/completions/mathphys
#   P/share/doc/mathphys/                   README, changelog, licences
#
# The command finds its plug-in through the path from bin/ to the plug-in
# (host/CMakeLists.txt), so an installed tree can be moved as a whole.
include(CMakePackageConfigHelpers)
include(cmake/docs.cmake)

install(TARGETS mathphys-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mathphys LIBRARY DESTINATION ${MATHPHYS_INSTALL_PLUGINDIR})
# The installed value.h has the record layout the plug-in was built for
# fixed in it (MATHPHYS_HOST_INTEGER_BITS, MATHPHYS_HOST_REJECTED_TYPE of
# the root CMakeLists.txt), in place of the defaults a host may override in
# the source tree's header.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/mathphys/value.h)
file(READ ${CMAKE_SOURCE_DIR}/include/mathphys/value.h mathphys_value_h)
foreach(name IN ITEMS MATHPHYS_HOST_INTEGER_BITS MATHPHYS_HOST_REJECTED_TYPE)
  string(REGEX REPLACE "#ifndef ${name}\n#define ${name} [^\n]*\n#endif\n"
    "#define ${name} ${${name}} /* as this plug-in was built */\n" replaced "${mathphys_value_h}")
  if(replaced STREQUAL mathphys_value_h)
    message(FATAL_ERROR "include/mathphys/value.h has no default of ${name} to fix")
  endif()
  set(mathphys_value_h "${replaced}")
endforeach()
# (Not on any include path of the tree, whose targets take the source
# header with their own definitions.)
file(WRITE ${CMAKE_BINARY_DIR}/install-include/value.h.new "${mathphys_value_h}")
configure_file(${CMAKE_BINARY_DIR}/install-include/value.h.new
  ${CMAKE_BINARY_DIR}/install-include/mathphys/value.h COPYONLY)
install(FILES
  ${CMAKE_BINARY_DIR}/install-include/mathphys/value.h
  ${CMAKE_SOURCE_DIR}/include/mathphys/functions.h
  ${CMAKE_BINARY_DIR}/include/mathphys/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mathphys)

# mathphys.pc names absolute directories, so it is written when installing,
# for the prefix installed to (cmake --install --prefix, or /usr in the
# Debian package, which dh_auto_install stages with DESTDIR).
install(CODE "
  set(MATHPHYS_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(MATHPHYS_INSTALL_PLUGINDIR \"${MATHPHYS_INSTALL_PLUGINDIR}\")
  set(PROJECT_VERSION \"${PROJECT_VERSION}\")
  set(MATHPHYS_HOST_INTEGER_BITS \"${MATHPHYS_HOST_INTEGER_BITS}\")
  set(MATHPHYS_HOST_REJECTED_TYPE \"${MATHPHYS_HOST_REJECTED_TYPE}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MATHPHYS_INSTALL_PKGCONFIGDIR}/mathphys.pc\")
  message(STATUS \"Installing: \${pc}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/mathphys.pc.in\" \"\${pc}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc}\")
")

# The CMake package, relocatable: its paths are relative to its own file.
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/mathphysConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/mathphysConfig.cmake
  INSTALL_DESTINATION ${MATHPHYS_INSTALL_CMAKEDIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR MATHPHYS_INSTALL_PLUGINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/mathphysConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/cmake/mathphysConfig.cmake
  ${CMAKE_BINARY_DIR}/cmake/mathphysConfigVersion.cmake
  DESTINATION ${MATHPHYS_INSTALL_CMAKEDIR})

# The manual page, and the completion made from the built command.
install(FILES ${MATHPHYS_SHARE_BUILD}/man/mathphys.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MATHPHYS_SHARE_BUILD}/bash-completion/mathphys
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Docs: the README, the licence notice, the machine-readable copyright file
# (our MIT licence, GSL's holders and the GPL-3.0-or-later of the plug-in),
# the upstream changelog, and the full licence texts (LICENSE, GPL-3) with
# GSL's own copyright file.  The Debian packages install none of these from
# here (debian/not-installed): dh_installdocs and dh_installchangelogs put
# README, NOTICE, the copyright file and the changelogs in their place, the
# copyright file carries the licences, and the GPL lies in
# /usr/share/common-licenses.
install(FILES
  ${CMAKE_SOURCE_DIR}/README.md
  ${CMAKE_SOURCE_DIR}/NOTICE
  ${CMAKE_SOURCE_DIR}/debian/copyright
  ${MATHPHYS_SHARE_BUILD}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
find_file(MATHPHYS_GSL_COPYRIGHT copyright
  PATHS /usr/share/doc/libgsl-dev /usr/share/doc/libgsl27 NO_DEFAULT_PATH)
find_file(MATHPHYS_GPL3_TEXT GPL-3 PATHS /usr/share/common-licenses NO_DEFAULT_PATH)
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

