#Data backup decisions : the configuration file's two keys, the size display
#and the property text.Plain logic, host - tested.
add_library(servers_backup_rules STATIC ${CMAKE_CURRENT_LIST_DIR} / backup_rules.cpp)
    target_link_libraries(
        servers_backup_rules PUBLIC project_options support_config_files support_text)
        target_link_libraries(servers_core INTERFACE servers_backup_rules)
