# GoogleTest is built from Debian's sources (libgtest-dev ships them) so that every preset,
# the MinGW cross builds and the sanitizer builds included, gets a gtest compiled its own way.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Tests that cannot execute here (the i686 build) are compiled and linked only.
set(JIEMA_RUN_TESTS ON CACHE BOOL "Register the tests with CTest")

# jiema_add_test(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>])
# On Linux each gtest case becomes its own CTest test; under wine one process per binary keeps the
# run short (each wine start costs about half a second).
function(jiema_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE jiema_core jiema_warnings GTest::gtest_main GTest::gmock ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(NOT JIEMA_RUN_TESTS)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()
