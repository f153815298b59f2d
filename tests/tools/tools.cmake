# Tests of the build tools: the packer's manifest and resource plan (host and
# Windows), the packer itself and the fixture packages (Windows, under Wine).
setup_add_test(packer_manifest_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/packer_manifest_test.cpp
    LIBS packer_core
    LABELS tools)
setup_add_test(packer_launcher_image_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/launcher_image_test.cpp
    LIBS packer_core
    LABELS tools)

if(WIN32)
    setup_add_test(packer_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/packer_test.cpp
        LIBS test_support setupapi
        LABELS tools)
    setup_add_test(fixture_packages_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/fixtures_test.cpp
        LIBS test_support msi
        LABELS tools)
    # It installs products: one installing test at a time.
    set_tests_properties(fixture_packages_test PROPERTIES RESOURCE_LOCK msi)
endif()

if(WIN32)
    # A 100 MB package, made at test time, goes through the packer.
    add_test(NAME packer.large_package
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/pack-large-package.sh
            ${CMAKE_SOURCE_DIR}/tests/harness/wine-run.sh ${SETUP_WINE_PREFIX}
            $<TARGET_FILE:packer> $<TARGET_FILE:setup> ${CMAKE_BINARY_DIR}/scratch)
    set_tests_properties(packer.large_package PROPERTIES
        FIXTURES_REQUIRED wine_prefix LABELS "wine;tools;large")
endif()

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
