# String tables of setup.exe, checked in the compiled resources: the test
# links the launcher's own resource script and loads every string back in
# each UI language.
if(WIN32)
    setup_add_test(resources_strings_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/strings_test.cpp ${CMAKE_SOURCE_DIR}/resources/setup.rc
        LABELS resources)
endif()
