# Products installed by another installer: the decisions as host tables; under
# Wine the already-installed dialog and the message box on the screen, the
# steps inside the application object, and packer-built launchers removing a
# real foreign installation.
setup_add_test(foreign_decision_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/foreign_decision_test.cpp
    LIBS launcher_foreign_decision
    LABELS foreign)
