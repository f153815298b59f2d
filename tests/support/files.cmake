# Paths: platform-free, tested on the host and under Wine.
setup_add_test(support_paths_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
    LIBS support_core)
