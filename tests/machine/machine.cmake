# Tests of the machine state: environment checks, installed-product
# detection, uninstall registration and the registry helpers.
set(_machine ${CMAKE_CURRENT_LIST_DIR})

if(NOT WIN32)
    setup_add_test(machine_rules_host
        SOURCES ${_machine}/os_names_test.cpp ${_machine}/rules_test.cpp
                ${_machine}/product_name_test.cpp
        LIBS launcher_environment_rules launcher_product_name engine_registry_data
             engine_uninstall_values
        LABELS machine)
    return()
endif()

# A second prefix, win64, for the WOW64 registry views of the registry
# helpers and the uninstall registration.
set(MACHINE_WIN64_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-win64)
set(_win64 ${_machine}/win64-prefix.sh)
add_test(NAME machine.win64.start COMMAND ${_win64} start ${MACHINE_WIN64_PREFIX})
add_test(NAME machine.win64.stop COMMAND ${_win64} stop ${MACHINE_WIN64_PREFIX})
set_tests_properties(machine.win64.start PROPERTIES FIXTURES_SETUP machine_win64 LABELS wine)
set_tests_properties(machine.win64.stop PROPERTIES FIXTURES_CLEANUP machine_win64 LABELS wine)

# Runs test executable `target` (filtered) in the win64 prefix as ctest `name`.
function(machine_add_win64_test name target filter)
    add_test(NAME ${name}
        COMMAND ${_win64} run ${MACHINE_WIN64_PREFIX} $<TARGET_FILE:${target}>
                --gtest_filter=${filter})
    # A filter that selects nothing must not pass as a run.
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED machine_win64
        SKIP_RETURN_CODE 77
        FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from"
        LABELS "wine;machine"
        ENVIRONMENT "SETUP_BUILD_DIR=${CMAKE_BINARY_DIR};SETUP_SOURCE_DIR=${CMAKE_SOURCE_DIR};MACHINE_PREFIX_ARCH=win64")
endfunction()

setup_add_test(machine_registry_test
    SOURCES ${_machine}/registry_key_test.cpp
    LIBS engine_registry
    LABELS machine)
machine_add_win64_test(machine.registry_win64 machine_registry_test "*Wow64*")

# Environment checks: a probe program runs one check per process,
# so that the test can change what that process sees.
add_executable(machine_env_probe ${_machine}/env_probe.cpp)
target_link_libraries(machine_env_probe PRIVATE launcher_environment support_core project_options)
target_link_options(machine_env_probe PRIVATE -municode)
set_target_properties(machine_env_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

setup_add_test(machine_environment_test
    SOURCES ${_machine}/environment_checks_test.cpp
    LIBS launcher_environment engine_registry
    LABELS machine)
add_dependencies(machine_environment_test machine_env_probe)
machine_add_win64_test(machine.environment_win64 machine_environment_test "*MachineIs64Bit*")
# Direct2D disabled for one run by WINEDLLOVERRIDES: the probe must end with 5.
add_test(NAME machine.d2d_disabled
    COMMAND sh -c "\"$0\" \"$1\" \"$2\" d2d; test $? -eq 5"
            ${CMAKE_SOURCE_DIR}/tests/harness/wine-run.sh ${SETUP_WINE_PREFIX}
            $<TARGET_FILE:machine_env_probe>)
set_tests_properties(machine.d2d_disabled PROPERTIES
    FIXTURES_REQUIRED wine_prefix
    LABELS "wine;machine"
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,d2d1=")

# Installed-product detection against real installations of the
# fixture packages.
setup_add_test(machine_installed_products_test
    SOURCES ${_machine}/installed_products_test.cpp
    LIBS launcher_installed_products test_support
    LABELS machine)
set_tests_properties(machine_installed_products_test PROPERTIES RESOURCE_LOCK msi)

# Uninstall registration entries over the entries of really
# installed fixture products; the 64-bit view in the win64 prefix.
setup_add_test(machine_uninstall_registration_test
    SOURCES ${_machine}/uninstall_registration_test.cpp
    LIBS engine_uninstall_registration test_support
    LABELS machine)
set_tests_properties(machine_uninstall_registration_test PROPERTIES RESOURCE_LOCK msi)
machine_add_win64_test(machine.uninstall_registration_win64 machine_uninstall_registration_test
    "*")
set_tests_properties(machine.uninstall_registration_win64 PROPERTIES RESOURCE_LOCK msi)
