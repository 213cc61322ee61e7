# Warnings are errors in our own code only. The clang build of the fuzz targets (QOR_FUZZ) keeps
# them as warnings, since clang's set differs from gcc's, which decides.
function(qor_warnings target)
  if(QOR_FUZZ)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# qor_library(name SOURCES ... LIBS ...): a static library of our own code.
function(qor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  qor_warnings(${name})
endfunction()

# qor_test(name SOURCES ... LIBS ... [TIMEOUT s]): a GoogleTest program whose cases are found at test time.
function(qor_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qor_test_main GTest::gmock)
  qor_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# qor_embed_text(NAME INPUT OUTPUT_VARIABLE): a generated source whose function NAME returns the text of the file
# INPUT (relative to the current source folder or absolute); its path goes into OUTPUT_VARIABLE.
function(qor_embed_text name input output_variable)
  get_filename_component(input "${input}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  add_custom_command(OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${source} -DNAME=${name}
      -P "${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake"
    DEPENDS "${input}" "${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake"
    COMMENT "Embedding ${input}")
  set(${output_variable} "${source}" PARENT_SCOPE)
endfunction()
