# Command line, help text and server property checks (host; under Wine in the
# Windows build).
setup_add_test(launcher_command_line_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/help_text_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/property_check_test.cpp
    LIBS launcher_core)
target_compile_definitions(launcher_command_line_test PRIVATE
    HELP_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")

# The console writer in a GUI program with redirected output (Windows only).
if(WIN32)
    add_executable(launcher_console_probe WIN32 ${CMAKE_CURRENT_LIST_DIR}/console_probe.cpp)
    target_link_libraries(launcher_console_probe PRIVATE launcher_win project_options)
    target_link_options(launcher_console_probe PRIVATE -municode)
    setup_add_test(launcher_console_output_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_output_test.cpp
        LIBS support_win)
    add_dependencies(launcher_console_output_test launcher_console_probe)
endif()

# The help of packer-built launchers under Wine.
if(WIN32)
    setup_add_test(launcher_help_wine_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_wine_test.cpp
        LIBS test_support)
    target_compile_definitions(launcher_help_wine_test PRIVATE
        HELP_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
endif()
