# What the tests need beyond a compiler and CMake: GoogleTest, and libvterm through pkg-config.
# With FOLIANTO_TESTS=AUTO a machine without them still builds the program and gets one line
# saying what was left out and how to get it; with ON, their absence stops the configure.
#
# Sets FOLIANTO_BUILD_TESTS, and FOLIANTO_TESTS_SKIPPED when AUTO left the tests out. Defines
# PkgConfig::VTERM and GTest::gtest_main for the folders under tests/ and bench/.
set(FOLIANTO_BUILD_TESTS OFF)
set(FOLIANTO_TESTS_SKIPPED OFF)
if(FOLIANTO_TESTS STREQUAL "AUTO")
  set(tests_required OFF)
elseif(FOLIANTO_TESTS)
  set(tests_required ON)
else()
  return()
endif()

# Named as the Debian packages that bring them, since that is what the reader has to install.
set(missing_packages "")

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET GLOBAL vterm)
  if(NOT VTERM_FOUND)
    list(APPEND missing_packages libvterm-dev)
  endif()
else()
  list(APPEND missing_packages pkg-config)
  find_path(FOLIANTO_VTERM_HEADER vterm.h)
  if(NOT FOLIANTO_VTERM_HEADER)
    list(APPEND missing_packages libvterm-dev)
  endif()
endif()

if(FOLIANTO_GTEST_SOURCE)
  # A program built against another C++ standard library (libc++) cannot link Debian's
  # libgtest, which is built for libstdc++: build GoogleTest here with this build's flags.
  if(EXISTS "${FOLIANTO_GTEST_SOURCE}/CMakeLists.txt")
    set(BUILD_GMOCK OFF CACHE BOOL "Build googlemock" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with this project" FORCE)
    add_subdirectory("${FOLIANTO_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    # Newer GoogleTest sources define these names themselves.
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    list(APPEND missing_packages "googletest (no CMakeLists.txt in ${FOLIANTO_GTEST_SOURCE})")
  endif()
else()
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND missing_packages libgtest-dev)
  endif()
endif()

if(missing_packages)
  list(JOIN missing_packages " " missing_text)
  if(tests_required)
    message(FATAL_ERROR "The tests need ${missing_text}: scripts/install-test-packages installs them on Debian")
  endif()
  message(STATUS "Tests and folianto-bench skipped, for want of ${missing_text}: "
                 "scripts/install-test-packages installs them on Debian")
  set(FOLIANTO_TESTS_SKIPPED ON)
  return()
endif()
set(FOLIANTO_BUILD_TESTS ON)
