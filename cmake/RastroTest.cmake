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

# rastro_add_locale_tests(<test target> <gtest filter> <label>)
# Runs the suites of an existing test executable that format or parse dates
# and numbers again under C.UTF-8, en_US.UTF-8 and pt_BR.UTF-8 (the locales
# scripts/install-deps.sh generates). RASTRO_LOCALE_ESPERADO lets a test
# check that the locale really is in effect.
function(rastro_add_locale_tests target filtro rotulo)
  if(NOT RASTRO_TESTS OR NOT TARGET ${target})
    return()
  endif()
  foreach(loc C.UTF-8 en_US.UTF-8 pt_BR.UTF-8)
    string(REPLACE ".UTF-8" "" nome ${loc})
    add_test(NAME locale.${nome}.${rotulo}
      COMMAND ${CMAKE_COMMAND} -E env
        LANG=${loc} LC_ALL=${loc} RASTRO_LOCALE_ESPERADO=${nome}
        QT_QPA_PLATFORM=offscreen
        RASTRO_ROLE_PASSWORD=TESTROLEPASSWORD0000000000001
        RASTRO_LOG_FILE=${CMAKE_BINARY_DIR}/test-logs/rastro.log
        RASTRO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        RASTRO_BINARY_DIR=${CMAKE_BINARY_DIR}
        $<TARGET_FILE:${target}> --gtest_filter=${filtro})
    set_tests_properties(locale.${nome}.${rotulo} PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
