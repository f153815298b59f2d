# Products installed by another installer, under Wine: the already-installed
# dialog and the message box on the screen, the steps inside the application
# object, and packer-built launchers removing a real foreign installation.
if(WIN32)
    setup_add_test(foreign_wine_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/foreign_wine_test.cpp
        LIBS app_win test_window_capture test_window_driver
             support_win test_support
        LABELS foreign
        PARTS
            dialog "ForeignTest.Dialog*:ForeignTest.EveryOpening*:ForeignTest.TemplateIn*"
            removal "ForeignTest.MessageBox*:ForeignTest.QuietRuns*:ForeignTest.RemovalWithout*"
            launcher "ForeignLauncher.*")
    # Installs and removes fixture products; shows windows on the X display.
    setup_test_entries(foreign_wine_test _entries)
    set_tests_properties(${_entries} PROPERTIES RESOURCE_LOCK msi TIMEOUT 900
        FIXTURES_SETUP foreign_screenshots)
    add_test(NAME foreign_screenshots_png
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh
                ${CMAKE_BINARY_DIR}/foreign-screenshots)
    set_tests_properties(foreign_screenshots_png PROPERTIES
        FIXTURES_REQUIRED foreign_screenshots LABELS "wine;foreign")
endif()
