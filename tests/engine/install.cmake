# The install sequence: the composed texts and the sequence over a fake host
# on the host; the installer calls against the fixture packages under Wine.
setup_add_test(engine_install_plan_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_plan_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/install_engine_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/install_steps_test.cpp
    LIBS engine_core launcher_core
    LABELS engine)

if(WIN32)
    setup_add_test(engine_installer_run_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/installer_run_wine_test.cpp
        LIBS engine_win wizard_core launcher_win test_support
        LABELS engine)
    set_tests_properties(engine_installer_run_test PROPERTIES RESOURCE_LOCK msi)
endif()
