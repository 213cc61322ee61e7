# Fuzz targets: the native build configures the same source tree a second time with clang, libFuzzer's
# coverage, ASan and UBSan (QOR_FUZZ), builds only the fuzz targets there, and runs each for a bounded
# time as a test. Without clang there are none.
if(WIN32 OR QOR_FUZZ)
  return()
endif()
find_program(QOR_CLANG clang)
find_program(QOR_CLANGXX clang++)
if(NOT QOR_CLANG OR NOT QOR_CLANGXX)
  message(STATUS "clang not found: no fuzz targets")
  return()
endif()
set(fuzz_targets fuzz_handle_packet fuzz_script_value_wire)
set(fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
set(fuzz_dir "${CMAKE_BINARY_DIR}/fuzz")
include(ExternalProject)
ExternalProject_Add(qor_net_fuzzers
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${fuzz_dir}"
  CMAKE_ARGS -DCMAKE_C_COMPILER=${QOR_CLANG} -DCMAKE_CXX_COMPILER=${QOR_CLANGXX} -DCMAKE_BUILD_TYPE=Debug
    -DQOR_FUZZ=ON -DQOR_DEPS_DIR=${QOR_DEPS_DIR} "-DCMAKE_C_FLAGS=${fuzz_flags}" "-DCMAKE_CXX_FLAGS=${fuzz_flags}"
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${fuzz_dir}" --target ${fuzz_targets}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
set(seconds 10)
foreach(target ${fuzz_targets})
  string(REPLACE "fuzz_" "" name ${target})
  # New inputs go to the first folder, in the build tree; the committed seeds are only read.
  set(corpus "${fuzz_dir}/corpus/${name}")
  file(MAKE_DIRECTORY "${corpus}")
  add_test(NAME ${target}
    COMMAND "${fuzz_dir}/tests/net/${target}" -max_total_time=${seconds} -rss_limit_mb=2048 -max_len=4096
      "${corpus}" "${CMAKE_CURRENT_LIST_DIR}/seeds/${name}")
  set_tests_properties(${target} PROPERTIES TIMEOUT 120)
endforeach()
