# The application object and its run sequence, the package model, the
# language table, the setup log and the error record.
#
# launcher_spine_core: the decisions, free of Win32 (host build too).
# launcher_spine_win:  the Windows layer (resources, log file, message boxes,
#                      the application object) and the setup executable.
add_library(launcher_spine_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/setup_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_policy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/language_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/package_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resource_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_decisions.cpp)
target_link_libraries(launcher_spine_core PUBLIC project_options support_core launcher_product_name)
target_link_libraries(launcher_core INTERFACE launcher_spine_core)
