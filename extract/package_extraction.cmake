# Package extraction for the running launcher: package folders and the
# Unpack page's work, over the application object and the wizard. Not part
# of extract_win (the wizard links that); the launcher links it directly.
if(WIN32)
    add_library(extract_package_extraction STATIC ${CMAKE_CURRENT_LIST_DIR}/package_extraction.cpp)
    target_link_libraries(extract_package_extraction PUBLIC
        extract_package_files launcher_spine_win wizard_framework shell32)
endif()
