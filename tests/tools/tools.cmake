# Tests of the build tools: the packer's manifest and resource plan (host and
# Windows), the packer itself (Windows, under Wine) and the transform writer.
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

# The transform writer: its storage layout on the host.
setup_add_test(transform_format_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_format_test.cpp
    LIBS transform_format
    LABELS tools)

if(WIN32)
    # Under Wine: generated transforms applied back with msi.dll.
    setup_add_test(transform_writer_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_writer_test.cpp
        LIBS transform_writer
        LABELS tools)
    add_dependencies(transform_writer_test engine_msi_test_packages)
    set_tests_properties(transform_writer_test PROPERTIES FIXTURES_SETUP transform_roundtrip)
    # The same transforms read by a compound-file reader of its own: the
    # olefile module of the system's Python (python3-olefile).
    find_program(SETUP_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
    if(SETUP_SYSTEM_PYTHON)
        add_test(NAME transform_streams_check
            COMMAND ${SETUP_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/check-transform-streams.py
                ${CMAKE_BINARY_DIR}/transform-roundtrip
                properties=Property
                new_file=Component,File,FeatureComponents
                new_table=_Tables,_Columns,Extra
                changed_binary=Artwork
                german_1252=Property
                japanese_932=Property)
        set_tests_properties(transform_streams_check PROPERTIES
            FIXTURES_REQUIRED transform_roundtrip LABELS "tools")
    endif()
endif()

if(WIN32)
    # The maketransform command as a user runs it.
    add_test(NAME maketransform_command
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/maketransform-check.sh
            ${CMAKE_SOURCE_DIR}/tests/harness/wine-run.sh ${SETUP_WINE_PREFIX}
            $<TARGET_FILE:maketransform> ${CMAKE_BINARY_DIR}/fixtures ${CMAKE_BINARY_DIR}/scratch)
    set_tests_properties(maketransform_command PROPERTIES
        FIXTURES_REQUIRED wine_prefix LABELS "wine;tools")
endif()
