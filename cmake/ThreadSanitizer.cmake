# The threaded parts of the native suite, built a second time with ThreadSanitizer when QOR_TSAN_TREE is on: the
# same source tree configured with QOR_TSAN in a folder of the native build, where only these test programs are
# built. Each program runs whole as one test, its cases one after the other.
set(QOR_TSAN_TESTS
  tests/net/qor_net_tests
  tests/remote/qor_state_sender_tests
  tests/resources/qor_resource_download_tests
  tests/overlay/qor_overlay_frame_tests
  tests/remote/qor_remote_tests
  tests/input/qor_input_tests
  tests/scripts/qor_script_host_tests
  tests/dlc/qor_dlc_tests
  tests/discord/qor_discord_tests
  tests/update/qor_update_tests
  tests/web/qor_web_tests
  tests/web/qor_chromium_session_tests
  tests/page_bridge/qor_page_bridge_tests
  tests/frame/qor_frame_tests
  tests/shared/qor_shared_tests)
set(tsan_dir "${CMAKE_BINARY_DIR}/tsan")
set(tsan_targets)
foreach(program ${QOR_TSAN_TESTS})
  get_filename_component(target ${program} NAME)
  list(APPEND tsan_targets ${target})
endforeach()
include(ExternalProject)
ExternalProject_Add(qor_tsan_tests
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${tsan_dir}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug -DQOR_TSAN=ON -DQOR_DEPS_DIR=${QOR_DEPS_DIR}
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${tsan_dir}" --target ${tsan_targets}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
foreach(program ${QOR_TSAN_TESTS})
  get_filename_component(target ${program} NAME)
  add_test(NAME tsan_${target} COMMAND "${tsan_dir}/${program}" WORKING_DIRECTORY "${tsan_dir}/tests")
  # A report fails the test even when every case passed.
  set_tests_properties(tsan_${target} PROPERTIES TIMEOUT 600
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 exitcode=66 second_deadlock_stack=1")
endforeach()
