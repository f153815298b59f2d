# The wizard: page list, run modes and navigation as host tables (and the
# same executable under Wine).
setup_add_test(wizard_page_plan_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_plan_test.cpp
    LIBS wizard_core)

# The real wizard window from dialog template 154 with stand-in pages, under
# Wine on an X display. Its captures land in wizard-screenshots/ of the build
# tree; the test after it turns them into PNG files.
if(WIN32)
    setup_add_test(wizard_window_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/wizard_window_test.cpp ${CMAKE_SOURCE_DIR}/resources/setup.rc
        LIBS wizard_win support_win test_window_capture test_window_driver
        LABELS wizard)
    add_test(NAME wizard_screenshots_png
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh
                ${CMAKE_BINARY_DIR}/wizard-screenshots)
    set_tests_properties(wizard_window_test PROPERTIES FIXTURES_SETUP wizard_screenshots)
    set_tests_properties(wizard_screenshots_png PROPERTIES
        FIXTURES_REQUIRED wizard_screenshots LABELS "wine;wizard")
endif()
