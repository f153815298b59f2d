# setup.exe end to end under Wine: packer-built launchers of the recorder
# packages run quietly as processes; they install real products.
if(WIN32)
    setup_add_test(e2e_quiet_setup_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/quiet_setup_wine_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/quiet_variants_wine_test.cpp
        LIBS test_support
        LABELS e2e)
    set_tests_properties(e2e_quiet_setup_test PROPERTIES RESOURCE_LOCK msi TIMEOUT 900)

    # A server product's launcher: service settings and passwords on their
    # way to Windows Installer and into the setup log.
    setup_add_test(e2e_service_settings_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_settings_wine_test.cpp
        LIBS test_support test_window_driver support_text_win
        LABELS e2e)
    set_tests_properties(e2e_service_settings_test PROPERTIES RESOURCE_LOCK msi TIMEOUT 900)
endif()
