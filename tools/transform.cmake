# The transform writer: the storage layout (stream names, string pool,
# records) is plain logic and builds on the host too; reading two packages
# and writing the compound file uses msi.dll and ole32. maketransform.exe is
# the Windows console program over it.
add_library(transform_format STATIC ${CMAKE_CURRENT_LIST_DIR}/transform/transform_format.cpp)
target_link_libraries(transform_format PUBLIC project_options)

if(WIN32)
    add_library(transform_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/transform/transform_writer.cpp)
    target_link_libraries(transform_writer PUBLIC transform_format msi ole32 uuid)

    add_executable(maketransform ${CMAKE_CURRENT_LIST_DIR}/transform/main.cpp)
    target_link_libraries(maketransform PRIVATE transform_writer project_options)
    target_link_options(maketransform PRIVATE -municode)
endif()
