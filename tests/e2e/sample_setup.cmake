# The sample setup of samples/ (what scripts/sample.sh installs): its packages
# build with wixl, the packer accepts its manifest, and the finished setup.exe
# passes its own resource check (/v). Catches a broken sample without running
# the whole install.
if(WIN32)
    add_test(NAME e2e_sample_setup_packs
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/sample_setup_check.sh
            ${CMAKE_SOURCE_DIR} $<TARGET_FILE:packer> $<TARGET_FILE:setup>
            ${CMAKE_BINARY_DIR}/sample-check ${SETUP_WINE_PREFIX})
    set_tests_properties(e2e_sample_setup_packs PROPERTIES
        FIXTURES_REQUIRED wine_prefix LABELS "wine;e2e" TIMEOUT 300)
endif()
