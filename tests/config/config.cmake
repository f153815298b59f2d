# Configuration-file readers: host and Windows (under Wine the files are
# opened by wide paths).
setup_add_test(config_files_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ini_file_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml_ini_file_test.cpp
    LIBS support_config_files
    LABELS config)

# The service snapshot rules; the query of the Service Control Manager runs
# under Wine against services the test registers and deletes.
setup_add_test(service_config_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_config_test.cpp
    LIBS servers_service_config
    LABELS config)
if(WIN32)
    setup_add_test(service_config_query_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_config_query_test.cpp
        LIBS servers_service_query
        LABELS config)
endif()
