# Text helpers: the platform-free tests run on the host (sanitizers) and,
# from the same sources, under Wine; the Windows-only helpers under Wine.
setup_add_test(support_text_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
    LIBS support_core)

if(WIN32)
    setup_add_test(support_text_win_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_win_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/protect_value_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/protection_oracle.cpp
                ${CMAKE_CURRENT_LIST_DIR}/text_win_test.rc
        LIBS support_win)
endif()
