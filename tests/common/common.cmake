# The support every Windows test shares, built from this folder.
#
# test_support: the helpers every Windows end-to-end test shares (see
# test_support.h). It knows where the build puts the launcher, the packer and
# the fixture packages, and is built after them.
if(WIN32)
    add_library(test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp)
    target_link_libraries(test_support PUBLIC project_options GTest::gtest
        PRIVATE msi shell32 advapi32)
    target_include_directories(test_support PRIVATE ${CMAKE_BINARY_DIR}/fixtures)
    target_compile_definitions(test_support PRIVATE
        "SETUP_LAUNCHER_RELATIVE=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:setup>,${CMAKE_BINARY_DIR}>\""
        "SETUP_PACKER_RELATIVE=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:packer>,${CMAKE_BINARY_DIR}>\"")
    add_dependencies(test_support setup packer fixtures)
endif()

# Window screenshots for the window tests; needs nothing of the launcher.
if(WIN32)
    add_library(test_window_capture STATIC ${CMAKE_CURRENT_LIST_DIR}/window_capture.cpp)
    target_link_libraries(test_window_capture PUBLIC project_options PRIVATE gdi32)
endif()

# Driving windows as a user would (find, read, press, pick, wait, capture),
# for the window tests and the end-to-end runs of the wizard.
if(WIN32)
    add_library(test_window_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/window_driver.cpp)
    target_link_libraries(test_window_driver PUBLIC project_options test_window_capture
        PRIVATE user32 gdi32)
endif()

# The test support itself: launchers it builds and processes it runs, with a
# stand-in launcher program.
if(WIN32)
    add_executable(fake_launcher ${CMAKE_CURRENT_LIST_DIR}/fake_launcher.cpp)
    target_link_libraries(fake_launcher PRIVATE project_options)
    target_link_options(fake_launcher PRIVATE -municode)
    setup_add_test(test_support_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_support_test.cpp
        LIBS test_support
        LABELS tools)
    target_compile_definitions(test_support_test PRIVATE
        "FAKE_LAUNCHER_RELATIVE=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:fake_launcher>,${CMAKE_BINARY_DIR}>\"")
    add_dependencies(test_support_test fake_launcher)
endif()
