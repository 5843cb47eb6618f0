# Decides whether the tests are built, and finds GoogleTest for them. The program itself needs
# only a compiler and nlohmann/json; the test programs need GoogleTest too.
#   MORVIK_TESTS=AUTO  (the default) the tests are built when GoogleTest is found
#   MORVIK_TESTS=ON    the tests are built, and a missing GoogleTest is an error
#   MORVIK_TESTS=OFF   the tests are not built
# Sets MORVIK_BUILD_TESTS, and defines GTest::gtest_main when it is true.
#
# The installed GoogleTest is built for the system's compiler and standard library. A cross
# build, or one against another standard library (clang's libc++, say), builds GoogleTest
# itself from the sources that Debian's libgtest-dev ships.
set(MORVIK_TESTS AUTO CACHE STRING
    "Build the tests, which need GoogleTest: ON, OFF, or AUTO (when GoogleTest is found)")
set_property(CACHE MORVIK_TESTS PROPERTY STRINGS AUTO ON OFF)
option(MORVIK_GTEST_FROM_SOURCE "Build GoogleTest from MORVIK_GTEST_SOURCE, not the installed one"
       ${CMAKE_CROSSCOMPILING})
set(MORVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")

string(TOUPPER "${MORVIK_TESTS}" morvik_tests)
if(morvik_tests STREQUAL "AUTO")
  set(morvik_tests_asked FALSE)
elseif(MORVIK_TESTS)
  set(morvik_tests_asked TRUE)
else()
  set(MORVIK_BUILD_TESTS FALSE)
  message(STATUS "Tests: not built (MORVIK_TESTS=${MORVIK_TESTS})")
  return()
endif()

set(morvik_gtest_found FALSE)
if(MORVIK_GTEST_FROM_SOURCE)
  set(morvik_gtest_where "GoogleTest (its sources in ${MORVIK_GTEST_SOURCE})")
  if(EXISTS ${MORVIK_GTEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${MORVIK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
    set(morvik_gtest_found TRUE)
  endif()
else()
  set(morvik_gtest_where "GoogleTest")
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(morvik_gtest_where "GoogleTest ${GTest_VERSION}")
    set(morvik_gtest_found TRUE)
  endif()
endif()

set(morvik_gtest_hint "Debian or Ubuntu: apt-get install libgtest-dev; macOS: brew install googletest")
if(morvik_gtest_found)
  set(MORVIK_BUILD_TESTS TRUE)
  message(STATUS "Tests: built, with ${morvik_gtest_where}")
elseif(morvik_tests_asked)
  message(FATAL_ERROR "MORVIK_TESTS is ON, but ${morvik_gtest_where} was not found "
                      "(${morvik_gtest_hint})")
else()
  set(MORVIK_BUILD_TESTS FALSE)
  message(STATUS "Tests: not built, as ${morvik_gtest_where} was not found (${morvik_gtest_hint}; "
                 "-DMORVIK_TESTS=ON makes a missing GoogleTest an error)")
endif()
