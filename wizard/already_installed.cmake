# The already-installed dialog (template 157 in resources/already_installed.rc).
# Windows build only; joins wizard_win.
if(WIN32)
    add_library(wizard_already_installed STATIC
        ${CMAKE_CURRENT_LIST_DIR}/already_installed_dialog.cpp)
    target_link_libraries(wizard_already_installed PUBLIC
        project_options launcher_foreign_decision launcher_spine_win wizard_framework user32)
    target_link_libraries(wizard_win INTERFACE wizard_already_installed)
endif()
