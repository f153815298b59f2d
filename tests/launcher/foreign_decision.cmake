# Products installed by another installer: what the launcher decides about
# them, as host tables (and the same executable under Wine).
setup_add_test(foreign_decision_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/foreign_decision_test.cpp
    LIBS launcher_core
    LABELS foreign)
