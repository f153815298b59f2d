# The fuzz targets: the configuration-file readers, the command line with the
# help and the installer command line, and the package model. The fuzzing
# itself runs in its own clang build (scripts/fuzz.sh); here, on the host,
# each target is built with a small driver and replays its seed corpus, so
# that the targets keep building and the seeds keep passing under the
# sanitizers.
if(NOT WIN32)
    # target name, source stem, corpus folder, libraries
    set(_fuzz_targets
        "ini_file|ini_file_fuzzer|ini|support_core"
        "xml_ini_file|xml_ini_file_fuzzer|xml|support_core"
        "command_line|command_line_fuzzer|command_line|launcher_core"
        "package_model|package_model_fuzzer|package_model|launcher_core")
    foreach(_entry IN LISTS _fuzz_targets)
        string(REPLACE "|" ";" _fields "${_entry}")
        list(GET _fields 0 _name)
        list(GET _fields 1 _source)
        list(GET _fields 2 _corpus)
        list(GET _fields 3 _library)
        add_executable(fuzz_${_name}_replay
            ${CMAKE_CURRENT_LIST_DIR}/${_source}.cpp
            ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
        target_link_libraries(fuzz_${_name}_replay PRIVATE ${_library} project_options)
        file(GLOB _seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/${_corpus}/*)
        add_test(NAME fuzz.${_name}.seeds COMMAND fuzz_${_name}_replay ${_seeds})
        set_tests_properties(fuzz.${_name}.seeds PROPERTIES LABELS "host;fuzz")
    endforeach()
endif()
