# Text helpers: the platform-free tests run on the host (sanitizers) and,
# from the same sources, under Wine; the Windows-only helpers under Wine.
setup_add_test(support_text_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
    LIBS support_core)

if(WIN32)
    add_executable(support_protect_probe ${CMAKE_CURRENT_LIST_DIR}/protect_probe.cpp)
    target_link_libraries(support_protect_probe PRIVATE support_win project_options)
    target_link_options(support_protect_probe PRIVATE -municode)

    setup_add_test(support_text_win_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_win_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/protect_value_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/protection_oracle.cpp
                ${CMAKE_CURRENT_LIST_DIR}/text_win_test.rc
        LIBS support_win crypt32)
    add_dependencies(support_text_win_test support_protect_probe)
    target_compile_definitions(support_text_win_test PRIVATE
        PROTECT_PROBE_EXE="$<TARGET_FILE_NAME:support_protect_probe>")
endif()
