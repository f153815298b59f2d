#Cluster configuration decisions : the installed role from the server's
#files, the command - line overrides and the property text.Plain logic,
#host - tested.
add_library(servers_cluster_rules STATIC ${CMAKE_CURRENT_LIST_DIR} / cluster_rules.cpp)
    target_link_libraries(servers_cluster_rules PUBLIC project_options support_config_files
                              support_text launcher_product_name)
        target_link_libraries(servers_core INTERFACE servers_cluster_rules)
