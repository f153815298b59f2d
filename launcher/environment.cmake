# Environment checks. The OS names, the minimum-system text, the
# mutex-name and the rights decisions are pure logic (launcher_core, host-
# tested); the checks over the Windows API join launcher_win.
add_library(launcher_environment_rules STATIC
    ${CMAKE_CURRENT_LIST_DIR}/os_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/environment_rules.cpp)
target_link_libraries(launcher_environment_rules PUBLIC project_options support_core)
target_link_libraries(launcher_core INTERFACE launcher_environment_rules)

if(WIN32)
    add_library(launcher_environment STATIC ${CMAKE_CURRENT_LIST_DIR}/environment_checks.cpp)
    target_link_libraries(launcher_environment PUBLIC launcher_environment_rules
        engine_registry support_files advapi32)
    target_link_libraries(launcher_win INTERFACE launcher_environment)
endif()
