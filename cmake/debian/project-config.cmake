# Read by cpack before it makes the package: the Maintainer field must be a
# name and an address, as Debian requires.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>@,]*[^<>@, ] <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "The Debian package needs a maintainer, \"Name <address>\" "
      "(got \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\"): configure with "
      "-DMATHPHYS_MAINTAINER=\"Name <address>\", "
      "or give it to cpack: -D CPACK_DEBIAN_PACKAGE_MAINTAINER=\"Name <address>\"")
  endif()
endif()
