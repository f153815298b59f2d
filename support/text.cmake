# Text helpers: the platform-free operations join support_core (host and
# Windows); code-page conversion, string resources, time stamps and value
# protection need the Windows API and join support_win.
add_library(support_text STATIC ${CMAKE_CURRENT_LIST_DIR}/text.cpp)
target_link_libraries(support_text PUBLIC project_options)
target_link_libraries(support_core INTERFACE support_text)

if(WIN32)
    add_library(support_text_win STATIC
        ${CMAKE_CURRENT_LIST_DIR}/encoding.cpp
        ${CMAKE_CURRENT_LIST_DIR}/resource_text.cpp
        ${CMAKE_CURRENT_LIST_DIR}/timestamp.cpp
        ${CMAKE_CURRENT_LIST_DIR}/protect_value.cpp)
    target_link_libraries(support_text_win PUBLIC support_text support_files advapi32)
    target_link_libraries(support_win INTERFACE support_text_win)
endif()
