# The application object and its run sequence, the package model, the
# language table, the setup log and the error record.
#
# launcher_spine_core: the decisions, free of Win32 (host build too).
# launcher_spine_win:  the Windows layer (resources, log file, message boxes,
#                      the application object) and the setup executable.
add_library(launcher_spine_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/setup_error.cpp
    ${CMAKE_CURRENT_LIST_DIR}/log_policy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/language_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/package_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/package_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resource_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_decisions.cpp)
target_link_libraries(launcher_spine_core PUBLIC project_options support_core launcher_product_name)
target_link_libraries(launcher_core INTERFACE launcher_spine_core)

if(WIN32)
    add_library(launcher_spine_win STATIC
        ${CMAKE_CURRENT_LIST_DIR}/setup_log.cpp
        ${CMAKE_CURRENT_LIST_DIR}/package_resources.cpp
        ${CMAKE_CURRENT_LIST_DIR}/msi_product_query.cpp
        ${CMAKE_CURRENT_LIST_DIR}/setup_app.cpp
        ${CMAKE_CURRENT_LIST_DIR}/environment_step.cpp
        ${CMAKE_CURRENT_LIST_DIR}/launcher_main.cpp)
    target_link_libraries(launcher_spine_win PUBLIC launcher_spine_core launcher_command_line
        launcher_console launcher_environment launcher_installed_products support_win msi shell32
        user32 kernel32)
    target_link_libraries(launcher_win INTERFACE launcher_spine_win)

    # setup.exe: a GUI program with a wide entry point; its resources carry
    # the string tables, dialogs, version and manifest. The packer adds the
    # packages to a copy of it.
    add_executable(setup WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp
        ${CMAKE_CURRENT_LIST_DIR}/terminate_handler.cpp ${CMAKE_CURRENT_LIST_DIR}/library_errors.cpp
        ${CMAKE_SOURCE_DIR}/resources/setup.rc)
    target_include_directories(setup PRIVATE ${CMAKE_SOURCE_DIR}/resources)
    # It throws the library's errors: compiled with exception handling.
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/library_errors.cpp PROPERTIES
        COMPILE_OPTIONS "-fexceptions;-fasynchronous-unwind-tables")
    target_link_libraries(setup PRIVATE project_options launcher_spine_win)
    target_link_options(setup PRIVATE -municode)
    setup_release_program(setup)
    setup_link_win32_thread_runtime(setup)
endif()
