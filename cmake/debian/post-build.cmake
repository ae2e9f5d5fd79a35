# Run by cpack on the package it has made: adds what its DEB generator does
# not do, and builds the package again with dpkg-deb.
#
#   Built-Using: gsl (= VERSION)   the source of the GSL archive linked into
#                                  the plug-in (CPACK_MATHPHYS_BUILT_USING)
#   changelog.Debian.gz            one entry per release of CHANGELOG.md
#                                  ("## VERSION (YYYY-MM-DD)"), newest first,
#                                  signed by the package's maintainer and
#                                  dated noon UTC of the release day, so the
#                                  same sources give the same file; the newest
#                                  entry carries this package's Debian
#                                  revision, older ones revision 1
#   lintian override               while there is only that first release:
#                                  the package is not in the Debian archive,
#                                  so its first entry closes no ITP bug
#   .comment and .note sections    removed from the ELF files, as dh_strip
#                                  does (cpack's strip keeps them)
#
# DEBIAN/md5sums and Installed-Size are computed again from the new tree.
# cpack does not fail on an error here, so the package is removed first: no
# package without these is left behind.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(GZIP gzip REQUIRED)
set(mathphys_debian_version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

function(mathphys_fail)
  file(REMOVE ${CPACK_PACKAGE_FILES})
  string(JOIN "" message ${ARGN})
  message(FATAL_ERROR "${message}")
endfunction()

function(mathphys_run)
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    mathphys_fail("${ARGN}: ${status}")
  endif()
endfunction()

# The Debian changelog as text into `out`, and the number of releases into
# `count`.
function(mathphys_debian_changelog out count)
  file(STRINGS ${CPACK_MATHPHYS_CHANGELOG} headings REGEX "^## [0-9]")
  set(weekdays Sat Sun Mon Tue Wed Thu Fri)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(LENGTH headings n)
  set(text "")
  set(revision ${CPACK_DEBIAN_PACKAGE_RELEASE})
  set(i 0)
  foreach(heading IN LISTS headings)
    math(EXPR i "${i} + 1")
    if(NOT heading MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      mathphys_fail("CHANGELOG.md: a release heading reads \"## VERSION (YYYY-MM-DD)\", "
        "not \"${heading}\"")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(y ${CMAKE_MATCH_2})
    set(mm ${CMAKE_MATCH_3})
    set(d ${CMAKE_MATCH_4})
    # The month and the day without a leading zero, as numbers.
    math(EXPR m "1${mm} - 100")
    math(EXPR day "1${d} - 100")
    # The day of the week by Zeller's congruence (0 = Saturday), January and
    # February counted as months 13 and 14 of the year before.
    set(zy ${y})
    set(zm ${m})
    if(m LESS 3)
      math(EXPR zy "${y} - 1")
      math(EXPR zm "${m} + 12")
    endif()
    math(EXPR h "(${day} + (13 * (${zm} + 1)) / 5 + ${zy} + ${zy} / 4 - ${zy} / 100 + ${zy} / 400) % 7")
    list(GET weekdays ${h} weekday)
    math(EXPR mi "${m} - 1")
    list(GET months ${mi} month)
    if(i EQUAL n)
      set(change "Initial release.")
    else()
      set(change "New upstream release, see changelog.gz.")
    endif()
    string(APPEND text
      "mathphys (${version}-${revision}) unstable; urgency=medium\n\n"
      "  * ${change}\n\n"
      " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${weekday}, ${d} ${month} ${y} 12:00:00 +0000\n")
    if(i LESS n)
      string(APPEND text "\n")
    endif()
    set(revision 1)
  endforeach()
  if(NOT text MATCHES "^mathphys \\(${mathphys_debian_version}\\) ")
    mathphys_fail("CHANGELOG.md has no entry for ${CPACK_PACKAGE_VERSION} on top")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
  set(${count} ${n} PARENT_SCOPE)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/rebuild)
  file(REMOVE_RECURSE ${tree})
  mathphys_run(${DPKG_DEB} -R ${deb} ${tree})
  set(prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
  string(REGEX REPLACE "^/+" "" prefix "${prefix}")
  set(docdir ${prefix}/${CPACK_MATHPHYS_DOCDIR})

  mathphys_debian_changelog(changelog releases)
  file(WRITE ${tree}/${docdir}/changelog.Debian "${changelog}")
  mathphys_run(${GZIP} -9n ${tree}/${docdir}/changelog.Debian)
  if(releases EQUAL 1)
    file(WRITE ${tree}/${prefix}/share/lintian/overrides/${CPACK_PACKAGE_NAME}
      "# Not in the Debian archive (yet): the first upload closes no ITP bug.\n"
      "${CPACK_PACKAGE_NAME}: initial-upload-closes-no-bugs\n")
  endif()

  # ELF files: .comment (the compilers' names) and .note go, as with dh_strip.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
  list(FILTER files EXCLUDE REGEX "^DEBIAN/")
  list(SORT files)
  foreach(f IN LISTS files)
    file(READ ${tree}/${f} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK ${tree}/${f})
      mathphys_run(${CPACK_MATHPHYS_STRIP} --remove-section=.comment --remove-section=.note
        ${tree}/${f})
    endif()
  endforeach()

  # md5sums of every regular file; Installed-Size as dpkg-gencontrol counts
  # it, in KiB: each file rounded up, each directory and link one.
  set(md5sums "")
  set(kib 0)
  foreach(f IN LISTS files)
    if(IS_SYMLINK ${tree}/${f})
      math(EXPR kib "${kib} + 1")
    else()
      file(MD5 ${tree}/${f} md5)
      string(APPEND md5sums "${md5}  ${f}\n")
      file(SIZE ${tree}/${f} size)
      math(EXPR kib "${kib} + (${size} + 1023) / 1024")
    endif()
  endforeach()
  file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${tree}/*)
  foreach(d IN LISTS dirs)
    if(IS_DIRECTORY ${d} AND NOT d MATCHES "/DEBIAN$")
      math(EXPR kib "${kib} + 1")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")

  file(READ ${tree}/DEBIAN/control control)
  if(NOT control MATCHES "\nInstalled-Size: [0-9]+\n")
    mathphys_fail("${deb}: no Installed-Size")
  endif()
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  if(CPACK_MATHPHYS_BUILT_USING)
    string(REGEX REPLACE "\n(Maintainer: )" "\nBuilt-Using: ${CPACK_MATHPHYS_BUILT_USING}\n\\1"
      control "${control}")
  endif()
  file(WRITE ${tree}/DEBIAN/control "${control}")

  mathphys_run(${DPKG_DEB} --root-owner-group -b ${tree} ${deb})
  file(REMOVE_RECURSE ${tree})
endforeach()
