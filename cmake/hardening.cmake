# Hardening of every binary built here, as Debian's dpkg-buildflags gives it
# by default (and -fcf-protection, which x86 supports):
#
#   -fstack-protector-strong        a canary in every frame with an array or
#                                   an address-taken local
#   -D_FORTIFY_SOURCE=2             checked variants of the libc string and
#                                   stdio calls; only with optimisation, which
#                                   the checks need to see object sizes
#   -fcf-protection                 indirect-branch tracking and shadow stack
#                                   markers (x86 only)
#   -Wformat -Werror=format-security
#   -Wl,-z,relro -Wl,-z,now         read-only relocations, immediate binding
#
# None of them touches floating point: the native functions' x87 arithmetic,
# with -ffp-contract=off, compiles to the same operations, and the bit-exact
# tests hold with and without these flags.
include(CheckCCompilerFlag)
include(CheckCXXCompilerFlag)

option(MATHPHYS_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)

function(mathphys_add_hardening)
  if(NOT MATHPHYS_HARDENING)
    return()
  endif()
  foreach(flag IN ITEMS -fstack-protector-strong -fcf-protection)
    string(MAKE_C_IDENTIFIER "MATHPHYS_HAS${flag}" var)
    check_c_compiler_flag(${flag} ${var}_C)
    check_cxx_compiler_flag(${flag} ${var}_CXX)
    if(${var}_C AND ${var}_CXX)
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_options(-Wformat -Werror=format-security)

  # A level of _FORTIFY_SOURCE the caller chose (CFLAGS from dpkg-buildflags,
  # a compiler that defines it itself) is kept; otherwise level 2, in every
  # optimised configuration.  -U first, so a compiler's built-in definition
  # is replaced rather than redefined with a warning.
  set(user_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} $ENV{CPPFLAGS}")
  if(NOT user_flags MATCHES "_FORTIFY_SOURCE")
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()

  add_link_options(-Wl,-z,relro -Wl,-z,now)
endfunction()

mathphys_add_hardening()
