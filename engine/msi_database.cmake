# Package database access: the parameter format is plain logic (engine_core);
# the database, statement and query classes use msi.dll (engine_win).
add_library(engine_msi_format STATIC ${CMAKE_CURRENT_LIST_DIR}/msi_parameter_format.cpp)
target_link_libraries(engine_msi_format PUBLIC project_options)
target_link_libraries(engine_core INTERFACE engine_msi_format)

if(WIN32)
    add_library(engine_msi_database STATIC ${CMAKE_CURRENT_LIST_DIR}/msi_database.cpp)
    target_link_libraries(engine_msi_database PUBLIC engine_msi_format support_text msi)
    target_link_libraries(engine_win INTERFACE engine_msi_database)
endif()
