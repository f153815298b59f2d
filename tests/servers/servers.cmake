# Server product and service settings model. The host test runs the
# rules with doubles (and runs under Wine as well); the Wine test reads files
# and services placed where a real installation keeps them.
setup_add_test(server_settings_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_settings_test.cpp
    LIBS servers_core
    LABELS servers)

# The service page's section summaries and their bold parts.
setup_add_test(service_summary_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_summary_test.cpp
    LIBS servers_core
    LABELS servers)

if(WIN32)
    setup_add_test(server_settings_wine_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_settings_wine_test.cpp
        LIBS servers_win
        LABELS servers)
    # The x64 program-files rule needs a 64-bit Windows, where the 32-bit
    # launcher sees "Program Files (x86)": the win64 prefix (tests/harness/win64.cmake).
    if(COMMAND machine_add_win64_test)
        machine_add_win64_test(servers.settings_win64 server_settings_wine_test "*ProgramFiles*")
    endif()
endif()

# Cluster configuration decisions as host tables.
setup_add_test(cluster_rules_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cluster_rules_test.cpp
    LIBS servers_core
    LABELS servers)

# Data backup decisions as host tables.
setup_add_test(backup_rules_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_rules_test.cpp
    LIBS servers_core
    LABELS servers)

# The cluster configuration and data backup pages in the real wizard window
# under Wine, over files placed in the prefix's common data folder. Their
# captures land in server-pages-screenshots/ of the build tree; the test
# after it turns them into PNG files.
if(WIN32)
    setup_add_test(server_pages_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_pages_test.cpp
                ${CMAKE_SOURCE_DIR}/resources/setup.rc
        LIBS servers_win support_win test_window_capture test_window_driver shell32
        LABELS "servers;wizard")
    set_tests_properties(server_pages_test PROPERTIES RESOURCE_LOCK server_data TIMEOUT 600)
    add_test(NAME server_pages_screenshots_png
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh
                ${CMAKE_BINARY_DIR}/server-pages-screenshots)
    set_tests_properties(server_pages_test PROPERTIES FIXTURES_SETUP server_pages_screenshots)
    set_tests_properties(server_pages_screenshots_png PROPERTIES
        FIXTURES_REQUIRED server_pages_screenshots LABELS "wine;servers")
endif()

# The service page and its dialogs in the real wizard window, with
# screenshots into service-page-screenshots/ (PNG by the test after it).
if(WIN32)
    setup_add_test(service_page_window_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_page_window_test.cpp
                ${CMAKE_SOURCE_DIR}/resources/setup.rc
        LIBS servers_win support_win test_window_capture test_window_driver
        LABELS servers)
    add_test(NAME service_page_screenshots_png
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh
                ${CMAKE_BINARY_DIR}/service-page-screenshots)
    # It registers a service of a server product, as the end-to-end tests do.
    set_tests_properties(service_page_window_test PROPERTIES FIXTURES_SETUP service_page_screenshots
        RESOURCE_LOCK server_data)
    set_tests_properties(service_page_screenshots_png PROPERTIES
        FIXTURES_REQUIRED service_page_screenshots LABELS "wine;servers")
endif()
