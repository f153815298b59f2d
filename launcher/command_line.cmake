# Command line, help model and help text: pure logic, host-tested.
add_library(launcher_command_line STATIC
    ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help_text.cpp)
target_link_libraries(launcher_command_line PUBLIC project_options support_core
    servers_property_vocabulary)
target_link_libraries(launcher_core INTERFACE launcher_command_line)

# Console writer for the help and the property messages (Windows only).
if(WIN32)
    add_library(launcher_console STATIC ${CMAKE_CURRENT_LIST_DIR}/console_output.cpp)
    target_link_libraries(launcher_console PUBLIC launcher_command_line support_win kernel32)
    target_link_libraries(launcher_win INTERFACE launcher_console)
endif()
