# rastro_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [TIMEOUT <s>])
# Builds one GoogleTest executable and registers each of its tests with CTest,
# with the offscreen Qt platform so widget tests run headless.
function(rastro_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT RASTRO_TESTS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} rastro_settings rastro_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  # The test environment goes through `cmake -E env` as the tests' launcher:
  # gtest_discover_tests splits an ENVIRONMENT list into name/value pairs.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    QT_QPA_PLATFORM=offscreen
    RASTRO_ROLE_PASSWORD=TESTROLEPASSWORD0000000000001
    RASTRO_LOG_FILE=${CMAKE_BINARY_DIR}/test-logs/rastro.log
    RASTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    RASTRO_BINARY_DIR=${CMAKE_BINARY_DIR}
    ${T_ENV})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Case names come from the name generators (tests/support/nome_parametro.h),
    # not from the bytes GoogleTest prints for a parameter.
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
