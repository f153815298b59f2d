# The install sequence: the operation choice, the property fragments and the
# command line of each installer call, the plan of each operation with its
# roll-backs and its application over the InstallerHost interface are pure
# logic (engine_core, host-tested with a fake host); the calls into msi.dll,
# the registry and the package files join engine_win.
add_library(engine_install_plan STATIC
    ${CMAKE_CURRENT_LIST_DIR}/install_plan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install_steps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install_engine.cpp)
target_link_libraries(engine_install_plan PUBLIC project_options engine_uninstall_values
    launcher_command_line support_text)
target_link_libraries(engine_core INTERFACE engine_install_plan)

if(WIN32)
    add_library(engine_installer_run STATIC ${CMAKE_CURRENT_LIST_DIR}/installer_run.cpp)
    target_link_libraries(engine_installer_run PUBLIC engine_install_plan engine_msi_database
        engine_registry engine_uninstall_registration launcher_spine_win support_win msi user32)
    target_link_libraries(engine_win INTERFACE engine_installer_run)
endif()
