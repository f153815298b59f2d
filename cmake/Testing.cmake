# setup_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#                [PARTS <part> <gtest filter> [<part> <gtest filter>...]])
#
# Host build: a GoogleTest executable whose cases ctest discovers one by one.
# Windows build: a GoogleTest executable that ctest runs as one test under Wine
# (through CMAKE_CROSSCOMPILING_EMULATOR), in the build tree's private prefix.
# Starting Wine costs about half a second, so one ctest entry per executable
# keeps the Wine run short; gtest's own output names every case and every skip.
# A long executable is split with PARTS into entries <name>.<part>, each
# running the cases its filter selects, plus <name>.rest for any case no part
# names; so a slow case shows by name, and no case is left out. A part whose
# filter selects nothing fails.
#
# setup_test_entries(<name> <out-var>): the ctest entries of <name> (one, or
# one per part), for set_tests_properties.
include(GoogleTest)

if(WIN32)
    set(_harness ${CMAKE_SOURCE_DIR}/tests/harness/wine-prefix.sh)
    add_test(NAME wine.prefix.start COMMAND ${_harness} start ${SETUP_WINE_PREFIX})
    add_test(NAME wine.prefix.stop COMMAND ${_harness} stop ${SETUP_WINE_PREFIX})
    set_tests_properties(wine.prefix.start PROPERTIES FIXTURES_SETUP wine_prefix)
    set_tests_properties(wine.prefix.stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
endif()

function(setup_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;PARTS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} project_options GTest::gmock GTest::gtest_main)
    if(NOT WIN32)
        gtest_discover_tests(${name} PROPERTIES LABELS "host;${T_LABELS}")
        return()
    endif()
    set(_entries "")
    if(NOT T_PARTS)
        add_test(NAME ${name} COMMAND ${name})
        list(APPEND _entries ${name})
    else()
        set(_named "")
        while(T_PARTS)
            list(POP_FRONT T_PARTS _part _filter)
            add_test(NAME ${name}.${_part} COMMAND ${name} --gtest_filter=${_filter})
            set_tests_properties(${name}.${_part} PROPERTIES
                FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from")
            list(APPEND _entries ${name}.${_part})
            list(APPEND _named ${_filter})
        endwhile()
        list(JOIN _named ":" _named)
        add_test(NAME ${name}.rest COMMAND ${name} --gtest_filter=*-${_named})
        list(APPEND _entries ${name}.rest)
    endif()
    set_tests_properties(${_entries} PROPERTIES
        FIXTURES_REQUIRED wine_prefix
        LABELS "wine;${T_LABELS}"
        ENVIRONMENT "SETUP_BUILD_DIR=${CMAKE_BINARY_DIR};SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY SETUP_TEST_ENTRIES_${name} ${_entries})
endfunction()

function(setup_test_entries name out)
    get_property(_entries GLOBAL PROPERTY SETUP_TEST_ENTRIES_${name})
    if(NOT _entries)
        set(_entries ${name})
    endif()
    set(${out} ${_entries} PARENT_SCOPE)
endfunction()
