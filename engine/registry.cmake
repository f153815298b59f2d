# Registry helpers: the path and string-data rules are pure logic
# (engine_core, host-tested); RegistryKey over the Windows API joins engine_win.
add_library(engine_registry_data STATIC ${CMAKE_CURRENT_LIST_DIR}/registry_data.cpp)
target_link_libraries(engine_registry_data PUBLIC project_options)
target_link_libraries(engine_core INTERFACE engine_registry_data)

if(WIN32)
    add_library(engine_registry STATIC ${CMAKE_CURRENT_LIST_DIR}/registry_key.cpp)
    target_link_libraries(engine_registry PUBLIC engine_registry_data advapi32)
    target_link_libraries(engine_win INTERFACE engine_registry)
endif()
