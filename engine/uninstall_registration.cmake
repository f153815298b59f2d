# Uninstall registration entries. Packed product code, language
# suffix and key paths are pure logic (engine_core, host-tested); the registry
# writes and the launcher copy join engine_win.
add_library(engine_uninstall_values STATIC ${CMAKE_CURRENT_LIST_DIR}/uninstall_values.cpp)
target_link_libraries(engine_uninstall_values PUBLIC project_options)
target_link_libraries(engine_core INTERFACE engine_uninstall_values)

if(WIN32)
    add_library(engine_uninstall_registration STATIC
        ${CMAKE_CURRENT_LIST_DIR}/uninstall_registration.cpp)
    target_link_libraries(engine_uninstall_registration PUBLIC engine_uninstall_values
        engine_registry support_win msi)
    target_link_libraries(engine_win INTERFACE engine_uninstall_registration)
endif()
