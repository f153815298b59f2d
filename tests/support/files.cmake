# Paths: platform-free, tested on the host and under Wine. File functions:
# under Wine only, with a helper program that holds a file open from a second
# process and carries its own version resource.
setup_add_test(support_paths_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
    LIBS support_core)

if(WIN32)
    add_executable(support_file_holder ${CMAKE_CURRENT_LIST_DIR}/file_holder.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/file_holder.rc)
    target_link_libraries(support_file_holder PRIVATE project_options)
    target_link_options(support_file_holder PRIVATE -municode)

    setup_add_test(support_files_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_utilities_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/folder_security_test.cpp
        LIBS support_win test_support)
    add_dependencies(support_files_test support_file_holder)
    target_compile_definitions(support_files_test PRIVATE
        FILE_HOLDER_EXE="$<TARGET_FILE_NAME:support_file_holder>")
endif()
