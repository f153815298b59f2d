# The run sequence's decisions, the package model, the language table and
# the setup log's rules: host tables (and the same executable under Wine).
setup_add_test(launcher_spine_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/language_choice_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/package_model_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/log_and_exit_test.cpp
    LIBS launcher_core)

if(WIN32)
    # The run sequence end to end: packer-built launchers run as processes.
    setup_add_test(launcher_run_sequence_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_sequence_wine_test.cpp
        LIBS test_support user32
        LABELS launcher
        PARTS
            start "RunSequence.Help*:RunSequence.Validation*:RunSequence.Language*"
            log "RunSequence.Log*"
            subpackages "RunSequence.SubPackage*")
    # Quiet runs install the fixture products.
    setup_test_entries(launcher_run_sequence_test _entries)
    set_tests_properties(${_entries} PROPERTIES RESOURCE_LOCK msi)
    # The application object in process, with recorders for the steps of
    # other subsystems.
    setup_add_test(launcher_setup_app_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/setup_app_wine_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/self_delete_batch_wine_test.cpp
        LIBS launcher_win test_support
        LABELS launcher)
endif()
