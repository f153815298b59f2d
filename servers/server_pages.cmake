# The server settings pages of the wizard (Windows build only).
if(WIN32)
    add_library(servers_pages STATIC ${CMAKE_CURRENT_LIST_DIR}/server_pages.cpp)
    target_link_libraries(servers_pages PUBLIC wizard_pages servers_settings_win)
    target_link_libraries(servers_win INTERFACE servers_pages)
endif()
