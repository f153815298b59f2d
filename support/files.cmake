# Paths are plain text work and join support_core; the file, folder, security
# and process functions over the Windows API join support_win.
add_library(support_paths STATIC ${CMAKE_CURRENT_LIST_DIR}/paths.cpp)
target_link_libraries(support_paths PUBLIC project_options)
target_link_libraries(support_core INTERFACE support_paths)

if(WIN32)
    add_library(support_files STATIC ${CMAKE_CURRENT_LIST_DIR}/file_utilities.cpp
        ${CMAKE_CURRENT_LIST_DIR}/folder_security.cpp
        ${CMAKE_CURRENT_LIST_DIR}/system_libraries.cpp)
    target_link_libraries(support_files PUBLIC support_paths support_text advapi32 version)
    target_link_libraries(support_win INTERFACE support_files)
endif()
