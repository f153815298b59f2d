# Command-line transforms: reading the list's names is plain logic
# (engine_core); applying them to a package database and copying what they
# add uses msi.dll (engine_win).
add_library(engine_transform_names STATIC ${CMAKE_CURRENT_LIST_DIR}/transform_names.cpp)
target_link_libraries(engine_transform_names PUBLIC project_options)
target_link_libraries(engine_core INTERFACE engine_transform_names)

if(WIN32)
    add_library(engine_transform_application STATIC
        ${CMAKE_CURRENT_LIST_DIR}/transform_application.cpp)
    target_link_libraries(engine_transform_application PUBLIC engine_transform_names
        engine_msi_database support_win msi)
    target_link_libraries(engine_win INTERFACE engine_transform_application)
endif()
