# The run sequence's decisions, the package model, the language table and
# the setup log's rules: host tables (and the same executable under Wine).
setup_add_test(launcher_spine_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/language_choice_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/package_model_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/log_and_exit_test.cpp
    LIBS launcher_spine_core)
