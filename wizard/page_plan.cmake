# The wizard's page list, run modes and navigation: plain logic (host build
# too), joined to wizard_core.
add_library(wizard_page_plan STATIC ${CMAKE_CURRENT_LIST_DIR}/page_plan.cpp)
target_link_libraries(wizard_page_plan PUBLIC project_options)
target_link_libraries(wizard_core INTERFACE wizard_page_plan)
