# The launcher's wizard pages. Which text a page shows in which run mode is
# plain logic (wizard_core, host build too); the page windows, the page
# factory and the run sequence's wizard need Windows (wizard_win).
add_library(wizard_page_texts STATIC ${CMAKE_CURRENT_LIST_DIR}/page_texts.cpp)
target_link_libraries(wizard_page_texts PUBLIC project_options wizard_page_plan)
target_link_libraries(wizard_core INTERFACE wizard_page_texts)

if(WIN32)
    add_library(wizard_pages STATIC
        ${CMAKE_CURRENT_LIST_DIR}/page_controls.cpp
        ${CMAKE_CURRENT_LIST_DIR}/welcome_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/subpackages_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/unpack_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/install_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/finish_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/page_factory.cpp)
    target_link_libraries(wizard_pages PUBLIC
        wizard_page_texts wizard_framework wizard_app extract_cabinet_win comctl32 user32)
    target_link_libraries(wizard_win INTERFACE wizard_pages)
endif()
