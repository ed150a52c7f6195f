# `cpack --preset default` packs what `cmake --install` puts in place (bin/folianto and its man
# page) as a .deb and a .tar.gz. The binary is left as the build made it, so the packages carry
# the very file the benchmark measured (tests/packaging checks that byte for byte).
if(FOLIANTO_SANITIZE)
  # A sanitized binary needs its sanitizer's runtime and is no release.
  return()
endif()

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME folianto)
set(CPACK_PACKAGE_VENDOR "Zephrondalix")
set(CPACK_PACKAGE_CONTACT "Zephrondalix <zephrondalix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for issue #5 of the KOVRALiS PC magazine")
set(CPACK_PACKAGE_DESCRIPTION
  "Folianto shows the whole of issue #5 of KOVRALiS, a PC games magazine from\n"
  "1995, on an emulated 80 x 25 PC colour text screen inside the terminal: a\n"
  "title bar with a live line counter, 23 rows of text and a key bar. The issue\n"
  "is built into the program, which needs nothing but the C library.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C++ runtime is linked in, so the C library is all that is left. dpkg-shlibdeps (package
# dpkg-dev) finds the least version of it the binary needs, and CPack needs `file` to use it;
# without them, any libc6 is named.
find_program(FOLIANTO_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(FOLIANTO_FILE_COMMAND file)
if(FOLIANTO_DPKG_SHLIBDEPS AND FOLIANTO_FILE_COMMAND)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
endif()

include(CPack)
