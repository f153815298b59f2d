# The machine the launcher runs on: the operating-system names, the product
# name rules and the single-instance and rights rules as host tables; under
# Wine the environment checks and the installed-product detection.
if(NOT WIN32)
    setup_add_test(launcher_environment_rules_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/os_names_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/environment_rules_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/product_name_test.cpp
        LIBS launcher_core
        LABELS machine)
endif()

if(WIN32)
    # Environment checks: a probe program runs one check per process, so
    # that the test can change what that process sees.
    add_executable(machine_env_probe ${CMAKE_CURRENT_LIST_DIR}/env_probe.cpp)
    target_link_libraries(machine_env_probe PRIVATE launcher_win support_core
        project_options)
    target_link_options(machine_env_probe PRIVATE -municode)
    set_target_properties(machine_env_probe PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

    setup_add_test(machine_environment_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/environment_checks_test.cpp
        LIBS launcher_win engine_win
        LABELS machine)
    add_dependencies(machine_environment_test machine_env_probe)
    machine_add_win64_test(machine.environment_win64 machine_environment_test "*MachineIs64Bit*")
    # Direct2D disabled for one run by WINEDLLOVERRIDES: the probe must end
    # with 5.
    add_test(NAME machine.d2d_disabled
        COMMAND sh -c "\"$0\" \"$1\" \"$2\" d2d; test $? -eq 5"
                ${CMAKE_SOURCE_DIR}/tests/harness/wine-run.sh ${SETUP_WINE_PREFIX}
                $<TARGET_FILE:machine_env_probe>)
    set_tests_properties(machine.d2d_disabled PROPERTIES
        FIXTURES_REQUIRED wine_prefix
        LABELS "wine;machine"
        ENVIRONMENT "WINEDLLOVERRIDES=mscoree,mshtml,d2d1=")

    # Installed-product detection against real installations of the fixture
    # packages.
    setup_add_test(machine_installed_products_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/installed_products_test.cpp
        LIBS launcher_win test_support
        LABELS machine)
    set_tests_properties(machine_installed_products_test PROPERTIES RESOURCE_LOCK msi)
endif()
