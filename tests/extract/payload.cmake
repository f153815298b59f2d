# Cabinet extraction tests. The logic tests run on the host (and under Wine);
# the extractor tests decode real cabinets made with gcab at build time.
setup_add_test(extract_cabinet_logic_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cabinet_logic_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/extraction_plan_test.cpp
    LIBS extract_core
    LABELS extract)

if(WIN32)
    # Package resources: cabinets made with gcab, behind their length prefix,
    # and damaged variants (see make-cabinets.sh).
    set(CABINET_DIR ${CMAKE_CURRENT_BINARY_DIR}/extract/cabinets)
    set(_cabinet_files good trailing short-prefix long-prefix truncated corrupt folders pair big)
    list(TRANSFORM _cabinet_files PREPEND ${CABINET_DIR}/)
    list(TRANSFORM _cabinet_files APPEND .bin)
    add_custom_command(
        OUTPUT ${_cabinet_files} ${CABINET_DIR}/Package.cab ${CABINET_DIR}/package.expected
               ${CABINET_DIR}/transform_ja.bin
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-cabinets.sh ${CABINET_DIR}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make-cabinets.sh
        COMMENT "Building test cabinets with gcab")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/cabinets.rc.in ${CABINET_DIR}/cabinets.rc @ONLY)
    set_source_files_properties(${CABINET_DIR}/cabinets.rc PROPERTIES
        OBJECT_DEPENDS "${_cabinet_files};${CABINET_DIR}/transform_ja.bin")

    setup_add_test(extract_cabinet_extractor_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/cabinet_extractor_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/package_files_test.cpp ${CABINET_DIR}/cabinets.rc
        LIBS extract_win
        LABELS extract)

    # A full disk: a 2 MB tmpfs mapped as drive Q: of the prefix for the
    # duration of the tests that need it (skipped where an unprivileged user
    # may not mount; a failure for root).
    set(_diskfull ${CMAKE_CURRENT_LIST_DIR}/diskfull-fixture.sh)
    set(_diskfull_dir ${CMAKE_BINARY_DIR}/payload-diskfull)
    add_test(NAME payload.diskfull.setup
        COMMAND ${_diskfull} setup ${SETUP_WINE_PREFIX} ${_diskfull_dir})
    add_test(NAME payload.diskfull.cleanup
        COMMAND ${_diskfull} cleanup ${SETUP_WINE_PREFIX} ${_diskfull_dir})
    set_tests_properties(payload.diskfull.setup PROPERTIES
        FIXTURES_SETUP payload_diskfull FIXTURES_REQUIRED wine_prefix)
    set_tests_properties(payload.diskfull.cleanup PROPERTIES FIXTURES_CLEANUP payload_diskfull)
    set_tests_properties(extract_cabinet_extractor_test PROPERTIES
        FIXTURES_REQUIRED "wine_prefix;payload_diskfull")
endif()

if(WIN32)
    # Benchmark program (not a test): see tests/extract/bench/run-benchmark.sh.
    add_executable(cabinet_benchmark WIN32 ${CMAKE_CURRENT_LIST_DIR}/bench/cabinet_benchmark.cpp)
    target_link_options(cabinet_benchmark PRIVATE -municode)
    target_link_libraries(cabinet_benchmark PRIVATE extract_win project_options psapi shell32)
endif()
