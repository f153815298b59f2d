# Windows service configuration: the snapshot and source interface the
# settings rules use (servers_core, host-tested) and the query of the Service
# Control Manager behind it (servers_win).
add_library(servers_service_config STATIC ${CMAKE_CURRENT_LIST_DIR}/service_config.cpp)
target_link_libraries(servers_service_config PUBLIC project_options)
target_link_libraries(servers_core INTERFACE servers_service_config)

if(WIN32)
    add_library(servers_service_query STATIC ${CMAKE_CURRENT_LIST_DIR}/service_config_query.cpp)
    target_link_libraries(servers_service_query PUBLIC servers_service_config advapi32)
    target_link_libraries(servers_win INTERFACE servers_service_query)
endif()
