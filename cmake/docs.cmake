# Files made for the installed tree and the package:
#
#   share/man/mathphys.1.gz         the manual page, written by hand in
#                                   man(7) (cmake/mathphys.1.in), with the
#                                   version, the release date and the
#                                   plug-in's directory filled in
#   share/bash-completion/mathphys  bash completion of the options (from
#                                   --help) and of the function names (from
#                                   --list, the command's table of exports)
#   share/doc/changelog.gz          CHANGELOG.md, compressed as Debian wants
#                                   its upstream changelog
#
# Both gzip runs use -n, so the files carry no time stamp and a rebuild is
# byte for byte the same.
find_program(MATHPHYS_GZIP gzip REQUIRED)
set(MATHPHYS_SHARE_BUILD ${CMAKE_BINARY_DIR}/share)

set(MATHPHYS_GENERATED_DOCS
  ${MATHPHYS_SHARE_BUILD}/bash-completion/mathphys
  ${MATHPHYS_SHARE_BUILD}/doc/changelog.gz)
add_custom_command(OUTPUT ${MATHPHYS_SHARE_BUILD}/bash-completion/mathphys
  COMMAND ${CMAKE_COMMAND} -D COMMAND=$<TARGET_FILE:mathphys-cli>
    -D TEMPLATE=${CMAKE_SOURCE_DIR}/cmake/completion.bash.in
    -D OUTPUT=${MATHPHYS_SHARE_BUILD}/bash-completion/mathphys
    -P ${CMAKE_SOURCE_DIR}/cmake/completion.cmake
  DEPENDS mathphys-cli mathphys ${CMAKE_SOURCE_DIR}/cmake/completion.bash.in
    ${CMAKE_SOURCE_DIR}/cmake/completion.cmake
  COMMENT "bash completion of mathphys")
add_custom_command(OUTPUT ${MATHPHYS_SHARE_BUILD}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MATHPHYS_SHARE_BUILD}/doc
  COMMAND ${MATHPHYS_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/CHANGELOG.md
    > ${MATHPHYS_SHARE_BUILD}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  VERBATIM)

# The date of the release: that of the first heading of CHANGELOG.md,
# "## 0.1.0 (2026-12-21)".
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md release_heading REGEX "^## " LIMIT_COUNT 1)
string(REGEX MATCH "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" MATHPHYS_RELEASE_DATE
  "${release_heading}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/mathphys.1.in ${MATHPHYS_SHARE_BUILD}/man/mathphys.1 @ONLY)
list(APPEND MATHPHYS_GENERATED_DOCS ${MATHPHYS_SHARE_BUILD}/man/mathphys.1.gz)
add_custom_command(OUTPUT ${MATHPHYS_SHARE_BUILD}/man/mathphys.1.gz
  COMMAND ${MATHPHYS_GZIP} -9n -c ${MATHPHYS_SHARE_BUILD}/man/mathphys.1
    > ${MATHPHYS_SHARE_BUILD}/man/mathphys.1.gz
  DEPENDS ${MATHPHYS_SHARE_BUILD}/man/mathphys.1 ${CMAKE_SOURCE_DIR}/cmake/mathphys.1.in
  COMMENT "manual page of mathphys"
  VERBATIM)
add_custom_target(mathphys-docs ALL DEPENDS ${MATHPHYS_GENERATED_DOCS})
