# The wizard's pages: their text choices per run mode as host tables, and
# the real pages in the wizard window under Wine on an X display, with
# screenshots into pages-screenshots/ of the build tree (PNG by the test
# after it).
setup_add_test(wizard_page_texts_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_texts_test.cpp
    LIBS wizard_core)

if(WIN32)
    setup_add_test(wizard_pages_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/pages_test.cpp
                ${CMAKE_SOURCE_DIR}/resources/setup.rc
                ${CMAKE_CURRENT_LIST_DIR}/product_icon.rc
        LIBS wizard_win support_win test_window_capture test_window_driver
        LABELS wizard)
    add_test(NAME wizard_pages_screenshots_png
        COMMAND ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh
                ${CMAKE_BINARY_DIR}/pages-screenshots)
    set_tests_properties(wizard_pages_test PROPERTIES FIXTURES_SETUP pages_screenshots)
    set_tests_properties(wizard_pages_screenshots_png PROPERTIES
        FIXTURES_REQUIRED pages_screenshots LABELS "wine;wizard")
endif()
