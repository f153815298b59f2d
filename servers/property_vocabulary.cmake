# Server property vocabulary and the command-line port check: pure logic,
# host-tested.
add_library(servers_property_vocabulary STATIC ${CMAKE_CURRENT_LIST_DIR}/property_vocabulary.cpp)
target_link_libraries(servers_property_vocabulary PUBLIC project_options support_core)
target_link_libraries(servers_core INTERFACE servers_property_vocabulary)
