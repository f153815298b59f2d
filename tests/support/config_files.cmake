# Configuration-file readers: host and Windows (under Wine the files are
# opened by wide paths).
setup_add_test(config_files_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ini_file_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/xml_ini_file_test.cpp
    LIBS support_core
    LABELS config)
