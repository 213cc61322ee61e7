# qor_http_service_test(name SOURCES ... LIBS ...): a Windows GoogleTest program whose cases talk to
# the HTTP(S) test service. They run in a Wine prefix of their own, where the service's fixture
# trusts a certificate authority made for the run; nothing else trusts it. Include this file from
# any test area; the fixture is added once.
set(QOR_HTTP_SERVICE_DIR "${CMAKE_BINARY_DIR}/tests/http_service")
set(QOR_HTTP_SERVICE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix-http")
set(QOR_HTTP_SERVICE_PEER "${CMAKE_SOURCE_DIR}/tests/peers/http_service")

get_property(_qor_http_fixture GLOBAL PROPERTY QOR_HTTP_SERVICE_FIXTURE)
if(NOT _qor_http_fixture)
  set_property(GLOBAL PROPERTY QOR_HTTP_SERVICE_FIXTURE ON)
  add_test(NAME http_service_start
    COMMAND bash "${QOR_HTTP_SERVICE_PEER}/start_service.sh" "${QOR_HTTP_SERVICE_DIR}" "${QOR_HTTP_SERVICE_PREFIX}"
            "$<TARGET_FILE:qor_trust_test_authority>")
  set_tests_properties(http_service_start PROPERTIES FIXTURES_SETUP http_service TIMEOUT 240)
  add_test(NAME http_service_stop
    COMMAND bash "${QOR_HTTP_SERVICE_PEER}/stop_service.sh" "${QOR_HTTP_SERVICE_DIR}" "${QOR_HTTP_SERVICE_PREFIX}")
  set_tests_properties(http_service_stop PROPERTIES FIXTURES_CLEANUP http_service)
endif()

function(qor_http_service_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qor_http_service_support qor_test_main GTest::gmock)
  qor_warnings(${name})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "bash;${QOR_HTTP_SERVICE_PEER}/wine_in_test_prefix.sh;${QOR_HTTP_SERVICE_PREFIX}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 240
    PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED http_service)
endfunction()
