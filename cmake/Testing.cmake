# setup_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
#
# Host build: a GoogleTest executable whose cases ctest discovers one by one.
# Windows build: a GoogleTest executable that ctest runs as one test under Wine
# (through CMAKE_CROSSCOMPILING_EMULATOR), in the build tree's private prefix.
# Starting Wine costs about half a second, so one ctest entry per executable
# keeps the Wine run short; gtest's own output names every case and every skip.
include(GoogleTest)

if(WIN32)
    set(_harness ${CMAKE_SOURCE_DIR}/tests/harness/wine-prefix.sh)
    add_test(NAME wine.prefix.start COMMAND ${_harness} start ${SETUP_WINE_PREFIX})
    add_test(NAME wine.prefix.stop COMMAND ${_harness} stop ${SETUP_WINE_PREFIX})
    set_tests_properties(wine.prefix.start PROPERTIES FIXTURES_SETUP wine_prefix)
    set_tests_properties(wine.prefix.stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
endif()

function(setup_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} project_options GTest::gmock GTest::gtest_main)
    if(WIN32)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            FIXTURES_REQUIRED wine_prefix
            LABELS "wine;${T_LABELS}"
            ENVIRONMENT "SETUP_BUILD_DIR=${CMAKE_BINARY_DIR};SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    else()
        gtest_discover_tests(${name} PROPERTIES LABELS "host;${T_LABELS}")
    endif()
endfunction()
