# Readers of the server products' INI and XML configuration files: plain logic
# over the files' bytes, opened with standard file streams, so they join
# support_core and are tested (and fuzzed) on the host.
add_library(support_config_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ini_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_ini_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_files.cpp)
target_link_libraries(support_config_files PUBLIC project_options support_paths)
target_link_libraries(support_core INTERFACE support_config_files)
