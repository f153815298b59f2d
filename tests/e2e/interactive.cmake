# setup.exe's wizard driven through the window API under Xvfb: a walker
# program that accepts every default (also used by scripts/sample.sh), and
# the interactive end-to-end test of a packer-built launcher of recorder
# packages. Screenshots land in e2e-screenshots/<english|german>/ of the
# build tree; the test after it turns them into PNG files.
if(WIN32)
    add_executable(wizard_walker ${CMAKE_CURRENT_LIST_DIR}/wizard_walker.cpp)
    target_link_libraries(wizard_walker PRIVATE project_options test_window_driver shell32)

    setup_add_test(e2e_interactive_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/interactive_wine_test.cpp
        LIBS test_support test_window_driver support_win
        LABELS e2e
        PARTS
            walk "Languages/InteractiveWalk.*"
            cancel "Pages/InteractiveCancel.*"
            walker "Launchers/WalkerWalk.*:WizardWalker.*")
    target_compile_definitions(e2e_interactive_test PRIVATE
        "WIZARD_WALKER_RELATIVE=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:wizard_walker>,${CMAKE_BINARY_DIR}>\"")
    add_dependencies(e2e_interactive_test wizard_walker)
    setup_test_entries(e2e_interactive_test _entries)
    set_tests_properties(${_entries} PROPERTIES RESOURCE_LOCK msi TIMEOUT 1200
        FIXTURES_SETUP e2e_screenshots)
    add_test(NAME e2e_screenshots_png
        COMMAND sh -c "for d in \"$1\"/english \"$1\"/german; do \"$2\" \"$d\" || exit 1; done"
                screenshots ${CMAKE_BINARY_DIR}/e2e-screenshots
                ${CMAKE_SOURCE_DIR}/tests/harness/screenshots-to-png.sh)
    set_tests_properties(e2e_screenshots_png PROPERTIES
        FIXTURES_REQUIRED e2e_screenshots LABELS "wine;e2e")
endif()
