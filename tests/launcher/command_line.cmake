# Command line, help text and server property checks (host; under Wine in the
# Windows build).
setup_add_test(launcher_command_line_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/help_text_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/property_check_test.cpp
    LIBS launcher_command_line)
target_compile_definitions(launcher_command_line_test PRIVATE
    HELP_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
