# Files made from the built command, for the installed tree and the package:
#
#   share/man/mathphys.1.gz         the manual page, by help2man from --help
#                                   and --version
#   share/bash-completion/mathphys  bash completion of the options (from
#                                   --help) and of the function names (from
#                                   --list, the command's table of exports)
#   share/doc/changelog.gz          CHANGELOG.md, compressed as Debian wants
#                                   its upstream changelog
#
# Both gzip runs use -n, so the files carry no time stamp and a rebuild is
# byte for byte the same.
find_program(MATHPHYS_HELP2MAN help2man)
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

if(MATHPHYS_HELP2MAN)
  list(APPEND MATHPHYS_GENERATED_DOCS ${MATHPHYS_SHARE_BUILD}/man/mathphys.1.gz)
  add_custom_command(OUTPUT ${MATHPHYS_SHARE_BUILD}/man/mathphys.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MATHPHYS_SHARE_BUILD}/man
    COMMAND ${MATHPHYS_HELP2MAN} --no-info --section=1
      "--name=evaluate and tabulate the special functions of the mathphys plug-in"
      --output=${MATHPHYS_SHARE_BUILD}/man/mathphys.1 $<TARGET_FILE:mathphys-cli>
    COMMAND ${MATHPHYS_GZIP} -9nf ${MATHPHYS_SHARE_BUILD}/man/mathphys.1
    DEPENDS mathphys-cli
    COMMENT "manual page of mathphys (help2man)"
    VERBATIM)
else()
  message(STATUS "help2man not found: no manual page is built or installed "
    "(scripts/install-deps installs it)")
endif()
add_custom_target(mathphys-docs ALL DEPENDS ${MATHPHYS_GENERATED_DOCS})
