# The service configuration page: the texts of its sections (plain logic,
# servers_core, host-tested) and the page with its three dialogs
# (servers_win), which the server pages' maker builds.
add_library(servers_service_summary STATIC ${CMAKE_CURRENT_LIST_DIR}/service_summary.cpp)
target_link_libraries(servers_service_summary PUBLIC project_options servers_settings)
target_link_libraries(servers_core INTERFACE servers_service_summary)

if(WIN32)
    add_library(servers_service_page STATIC
        ${CMAKE_CURRENT_LIST_DIR}/service_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/service_dialogs.cpp)
    target_link_libraries(servers_service_page PUBLIC wizard_pages servers_settings_win
        servers_service_summary comctl32 comdlg32 user32)
    target_link_libraries(servers_win INTERFACE servers_service_page)
    target_link_libraries(servers_pages PUBLIC servers_service_page)
endif()
