# The service snapshot rules; the query of the Service Control Manager runs
# under Wine against services the test registers and deletes.
setup_add_test(service_config_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_config_test.cpp
    LIBS servers_core
    LABELS config)
if(WIN32)
    setup_add_test(service_config_query_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_config_query_test.cpp
        LIBS servers_win
        LABELS config)
endif()
