# The launcher as it ships: its code stays within the size budget, it is
# stripped with its debug information beside it, and a packed setup can be
# signed and still installs.
if(WIN32)
    # Code (every section but resources and debug information) at most 400 KB.
    add_test(NAME launcher.code_size
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/setup-size.sh $<TARGET_FILE:setup> 400)
    set_tests_properties(launcher.code_size PROPERTIES LABELS "release")

    add_test(NAME launcher.stripped_with_debug_file
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-debug-file.sh $<TARGET_FILE:setup>
            $<TARGET_FILE:packer>)
    set_tests_properties(launcher.stripped_with_debug_file PROPERTIES LABELS "release")

    add_test(NAME release.signed_setup_installs
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/signed-setup.sh ${CMAKE_SOURCE_DIR}
            $<TARGET_FILE:packer> $<TARGET_FILE:setup> ${CMAKE_BINARY_DIR}/signed-setup
            ${SETUP_WINE_PREFIX})
    # It installs and removes a product: one installing test at a time.
    set_tests_properties(release.signed_setup_installs PROPERTIES
        FIXTURES_REQUIRED wine_prefix RESOURCE_LOCK msi LABELS "wine;release" TIMEOUT 300)
endif()
