# Server product and service settings model: the product table,
# the entries, command-line properties and the property text. Plain logic
# behind interfaces (servers_core, host-tested); the Windows layer wires the
# shell folders, the Service Control Manager, the files on disk and the
# value protection (servers_win).
add_library(servers_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/server_settings.cpp)
target_link_libraries(servers_settings PUBLIC project_options servers_service_config
    servers_property_vocabulary support_config_files support_text launcher_product_name)
target_link_libraries(servers_core INTERFACE servers_settings)

if(WIN32)
    add_library(servers_settings_win STATIC ${CMAKE_CURRENT_LIST_DIR}/server_settings_win.cpp)
    target_link_libraries(servers_settings_win PUBLIC servers_settings servers_service_query
        support_text_win shell32)
    target_link_libraries(servers_win INTERFACE servers_settings_win)
endif()
