# Products installed by another installer: the decisions (whom to ask, what
# the answer means, removal order and UI level, dialog content) are plain
# logic in launcher_core; asking and removing join launcher_win, and the
# setup executable's components use them.
add_library(launcher_foreign_decision STATIC ${CMAKE_CURRENT_LIST_DIR}/foreign_decision.cpp)
target_link_libraries(launcher_foreign_decision PUBLIC project_options)
target_link_libraries(launcher_core INTERFACE launcher_foreign_decision)

if(WIN32)
    add_library(launcher_foreign_installations STATIC
        ${CMAKE_CURRENT_LIST_DIR}/foreign_installations.cpp)
    target_link_libraries(launcher_foreign_installations PUBLIC launcher_foreign_decision
        launcher_installed_products launcher_spine_win wizard_already_installed
        engine_uninstall_registration msi user32)
    target_link_libraries(launcher_win INTERFACE launcher_foreign_installations)
    # MakeSetupComponents plugs the step into the run sequence.
    target_link_libraries(launcher_spine_win PUBLIC launcher_foreign_installations)
endif()
