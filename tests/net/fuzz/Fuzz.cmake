# Fuzz targets, built with clang's libFuzzer in the native preset when clang is there, and run
# for a bounded time by the test suite.
if(WIN32)
  return()
endif()
find_program(QOR_CLANGXX clang++)
if(NOT QOR_CLANGXX)
  message(STATUS "clang++ not found: no fuzz targets")
  return()
endif()
include(ExternalProject)
ExternalProject_Add(qor_net_fuzzers
  SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/fuzz"
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${QOR_CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DQOR_ROOT=${CMAKE_SOURCE_DIR}
    -DQOR_DEPS_DIR=${QOR_DEPS_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
set(seconds 10)
foreach(target fuzz_handle_packet fuzz_script_value_wire)
  add_test(NAME ${target}
    COMMAND "${CMAKE_BINARY_DIR}/fuzz/${target}" -max_total_time=${seconds} -rss_limit_mb=2048 -max_len=4096
      )
  set_tests_properties(${target} PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endforeach()
