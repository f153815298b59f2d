# Text helpers: the platform-free tests run on the host (sanitizers) and,
# from the same sources, under Wine.
setup_add_test(support_text_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
    LIBS support_core)
