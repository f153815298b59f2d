# The product watcher's flicker rule and the setup-log searches: host tables
# (and the same executable under Wine).
setup_add_test(e2e_product_changes_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/product_changes_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/setup_log_bytes_test.cpp
    LABELS e2e)

# setup.exe end to end under Wine: packer-built launchers of the recorder
# packages run quietly as processes; they install real products.
if(WIN32)
    setup_add_test(e2e_quiet_setup_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/quiet_setup_wine_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/quiet_variants_wine_test.cpp
        LIBS test_support
        LABELS e2e
        PARTS
            install "QuietPackageSet.FirstInstall*:QuietPackageSet.FailingPackage*"
            removal "QuietPackageSet.QuietRemoval*:QuietPackageSet.FailedRemoval*"
            maintenance "QuietPackageSet.Modify*:QuietPackageSet.ExtractOnly*"
            variants "QuietVariants.*")
    setup_test_entries(e2e_quiet_setup_test _entries)
    set_tests_properties(${_entries} PROPERTIES RESOURCE_LOCK msi TIMEOUT 900)
endif()

# setup.exe with the server pages in their slots: quiet and interactive
# installs of server recorder packages over prepared server data.
if(WIN32)
    setup_add_test(e2e_server_pages_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_pages_wine_test.cpp
        LIBS test_support test_window_driver support_win shell32
        LABELS e2e)
    set_tests_properties(e2e_server_pages_test PROPERTIES RESOURCE_LOCK "msi;server_data"
        TIMEOUT 900 FIXTURES_SETUP e2e_server_pages_screenshots)
    add_test(NAME e2e_server_pages_screenshots_png
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh
                ${CMAKE_BINARY_DIR}/e2e-screenshots/server-pages)
    set_tests_properties(e2e_server_pages_screenshots_png PROPERTIES
        FIXTURES_REQUIRED e2e_server_pages_screenshots LABELS "wine;e2e")

    # A server product's launcher: service settings and passwords on their
    # way to Windows Installer and into the setup log.
    setup_add_test(e2e_service_settings_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_settings_wine_test.cpp
        LIBS test_support test_window_driver support_win
        LABELS e2e)
    set_tests_properties(e2e_service_settings_test PROPERTIES RESOURCE_LOCK "msi;server_data"
        TIMEOUT 900)
endif()

# TRANSFORMS= on the command line, with transforms from the writer.
if(WIN32)
    setup_add_test(e2e_command_line_transforms_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_transforms_wine_test.cpp
        LIBS test_support transform_writer
        LABELS e2e)
    set_tests_properties(e2e_command_line_transforms_test PROPERTIES RESOURCE_LOCK msi
        TIMEOUT 600)
endif()

# What reaches the launcher from outside, end to end: property values on the
# command line, refused options and damaged resources, and a run interrupted
# during the extraction of a large package (made at build time from
# recorder-a by make-large-recorder.sh).
if(WIN32)
    find_program(SETUP_MSIBUILD msibuild REQUIRED)
    set(_large_recorder ${CMAKE_BINARY_DIR}/fixtures/large-recorder-a.msi)
    add_custom_command(OUTPUT ${_large_recorder}
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-large-recorder.sh ${SETUP_MSIBUILD}
            ${CMAKE_BINARY_DIR}/fixtures/recorder-a.msi ${_large_recorder} 80
        DEPENDS ${CMAKE_BINARY_DIR}/fixtures/recorder-a.msi
            ${CMAKE_CURRENT_LIST_DIR}/make-large-recorder.sh
        COMMENT "Large recorder package for interrupted extractions"
        VERBATIM)
    add_custom_target(large_recorder_fixture DEPENDS ${_large_recorder})
    # recorder-a.msi is made by the fixtures target; building that first keeps
    # a parallel build from running its rule twice into the same file.
    add_dependencies(large_recorder_fixture fixtures)
    setup_add_test(e2e_quiet_input_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/quiet_input_wine_test.cpp
        LIBS test_support
        LABELS e2e)
    add_dependencies(e2e_quiet_input_test large_recorder_fixture)
    set_tests_properties(e2e_quiet_input_test PROPERTIES RESOURCE_LOCK msi TIMEOUT 900)
endif()

if(WIN32)
    # What a standard user could do to the elevated launcher: planted DLLs
    # (a marker DLL and a plain-loading control program), the package
    # cache's access lists, links and planted packages, and the uninstall
    # command of a copy whose name has blanks.
    add_library(e2e_marker_dll SHARED ${CMAKE_CURRENT_LIST_DIR}/marker_dll.cpp)
    target_link_libraries(e2e_marker_dll PRIVATE project_options)
    add_executable(e2e_dll_load_probe ${CMAKE_CURRENT_LIST_DIR}/dll_load_probe.cpp)
    target_link_libraries(e2e_dll_load_probe PRIVATE project_options advapi32 user32 gdi32)
    target_link_options(e2e_dll_load_probe PRIVATE -municode)
    setup_add_test(e2e_security_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/security_wine_test.cpp
        LIBS test_support support_win engine_win
        LABELS e2e)
    add_dependencies(e2e_security_test e2e_marker_dll e2e_dll_load_probe)
    target_compile_definitions(e2e_security_test PRIVATE
        MARKER_DLL="$<TARGET_FILE_NAME:e2e_marker_dll>"
        DLL_LOAD_PROBE_EXE="$<TARGET_FILE_NAME:e2e_dll_load_probe>")
    set_tests_properties(e2e_security_test PROPERTIES RESOURCE_LOCK msi TIMEOUT 900)
endif()
