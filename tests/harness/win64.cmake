# A second prefix, win64, for the cases that need WOW64 registry views, a
# 64-bit package or the 32-bit launcher's view of a 64-bit Windows. It is
# started before and stopped after the tests that run in it.
if(WIN32)
    set(SETUP_WIN64_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-win64)
    set(SETUP_WIN64_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/win64-prefix.sh)
    add_test(NAME machine.win64.start
        COMMAND ${SETUP_WIN64_SCRIPT} start ${SETUP_WIN64_PREFIX})
    add_test(NAME machine.win64.stop
        COMMAND ${SETUP_WIN64_SCRIPT} stop ${SETUP_WIN64_PREFIX})
    set_tests_properties(machine.win64.start PROPERTIES FIXTURES_SETUP machine_win64 LABELS wine)
    set_tests_properties(machine.win64.stop PROPERTIES FIXTURES_CLEANUP machine_win64 LABELS wine)

    # Runs test executable `target` (filtered) in the win64 prefix as ctest
    # `name`.
    function(machine_add_win64_test name target filter)
        add_test(NAME ${name}
            COMMAND ${SETUP_WIN64_SCRIPT} run ${SETUP_WIN64_PREFIX} $<TARGET_FILE:${target}>
                    --gtest_filter=${filter})
        # A filter that selects nothing must not pass as a run.
        set_tests_properties(${name} PROPERTIES
            FIXTURES_REQUIRED machine_win64
            SKIP_RETURN_CODE 77
            FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from"
            LABELS "wine;machine"
            ENVIRONMENT "SETUP_BUILD_DIR=${CMAKE_BINARY_DIR};SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR};MACHINE_PREFIX_ARCH=win64")
    endfunction()
endif()
