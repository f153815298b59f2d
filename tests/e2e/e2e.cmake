# setup.exe end to end under Wine: packer-built launchers of the recorder
# packages run quietly as processes; they install real products.
if(WIN32)
    setup_add_test(e2e_quiet_setup_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/quiet_setup_wine_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/quiet_variants_wine_test.cpp
        LIBS test_support
        LABELS e2e)
    set_tests_properties(e2e_quiet_setup_test PROPERTIES RESOURCE_LOCK msi TIMEOUT 900)

    # TRANSFORMS= on the command line, with transforms from the writer.
    setup_add_test(e2e_command_line_transforms_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_transforms_wine_test.cpp
        LIBS test_support transform_writer
        LABELS e2e)
    set_tests_properties(e2e_command_line_transforms_test PROPERTIES RESOURCE_LOCK msi
        TIMEOUT 600)
endif()
