# Cabinet decompression. The progress arithmetic, the in-memory cabinet
# reader, the handle table and the output names are plain logic
# (extract_core); the extractor over cabinet.dll and the progress window
# target need Windows (extract_win).
add_library(extract_cabinet_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/cabinet_progress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cabinet_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction_plan.cpp)
target_link_libraries(extract_cabinet_core PUBLIC project_options support_text)
target_link_libraries(extract_core INTERFACE extract_cabinet_core)

if(WIN32)
    add_library(extract_cabinet_win STATIC
        ${CMAKE_CURRENT_LIST_DIR}/cabinet_extractor.cpp
        ${CMAKE_CURRENT_LIST_DIR}/progress_window.cpp)
    target_link_libraries(extract_cabinet_win PUBLIC extract_cabinet_core cabinet user32)
    target_link_libraries(extract_win INTERFACE extract_cabinet_win)
endif()

if(WIN32)
    # One package into its folder: the cabinet and the language transform.
    add_library(extract_package_files STATIC ${CMAKE_CURRENT_LIST_DIR}/package_files.cpp)
    target_link_libraries(extract_package_files PUBLIC extract_cabinet_win support_files)
    target_link_libraries(extract_win INTERFACE extract_package_files)
endif()
