# The wizard window: dialog base (fonts, header artwork), the wizard dialog
# with its page list and navigation, the page contract with the layout
# helpers, and the worker wait loop. Windows build only; joins wizard_win.
if(WIN32)
    add_library(wizard_framework STATIC
        ${CMAKE_CURRENT_LIST_DIR}/dialog_base.cpp
        ${CMAKE_CURRENT_LIST_DIR}/wizard_dialog.cpp
        ${CMAKE_CURRENT_LIST_DIR}/wizard_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/worker_wait.cpp)
    target_link_libraries(wizard_framework PUBLIC
        project_options wizard_page_plan launcher_spine_core launcher_command_line
        user32 gdi32)
    target_link_libraries(wizard_win INTERFACE wizard_framework)

    # The wizard over the application object, for the run sequence.
    add_library(wizard_app STATIC ${CMAKE_CURRENT_LIST_DIR}/app_wizard.cpp)
    target_link_libraries(wizard_app PUBLIC wizard_framework launcher_spine_win)
    target_link_libraries(wizard_win INTERFACE wizard_app)
endif()
