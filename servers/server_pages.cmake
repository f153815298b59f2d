# The server settings pages of the wizard (Windows build only).
if(WIN32)
    add_library(servers_pages STATIC
        ${CMAKE_CURRENT_LIST_DIR}/server_pages.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cluster_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/backup_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/backup_worker.cpp)
    target_link_libraries(servers_pages PUBLIC wizard_pages servers_settings_win
        servers_cluster_rules servers_backup_rules support_files comctl32)
    target_link_libraries(servers_win INTERFACE servers_pages)
endif()
