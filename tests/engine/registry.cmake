# The registry helpers and the uninstall registration: the data, path and
# derived-value rules as host tables; under Wine the registry key class and
# the entries over really installed fixture products, and again in the
# win64 prefix for the 64-bit registry views.
if(NOT WIN32)
    setup_add_test(engine_registry_data_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_data_test.cpp
        LIBS engine_core
        LABELS machine)
endif()

if(WIN32)
    setup_add_test(machine_registry_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/registry_key_test.cpp
        LIBS engine_win
        LABELS machine)
    machine_add_win64_test(machine.registry_win64 machine_registry_test "*Wow64*")

    setup_add_test(machine_uninstall_registration_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/uninstall_registration_test.cpp
        LIBS engine_win test_support
        LABELS machine)
    set_tests_properties(machine_uninstall_registration_test PROPERTIES RESOURCE_LOCK msi)
    machine_add_win64_test(machine.uninstall_registration_win64
        machine_uninstall_registration_test "*")
    set_tests_properties(machine.uninstall_registration_win64 PROPERTIES RESOURCE_LOCK msi)
endif()
