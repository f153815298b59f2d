# The fuzz targets of the configuration-file readers. The fuzzing itself runs
# in its own clang build (scripts/fuzz.sh); here, on the host, each target is
# built with a small driver and replays the seed corpus, so that the targets
# keep building and the seeds keep passing under the sanitizers.
if(NOT WIN32)
    foreach(_reader ini_file xml_ini_file)
        add_executable(fuzz_${_reader}_replay
            ${CMAKE_CURRENT_LIST_DIR}/${_reader}_fuzzer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
        target_link_libraries(fuzz_${_reader}_replay PRIVATE support_config_files project_options)
    endforeach()
    file(GLOB _ini_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/ini/*)
    file(GLOB _xml_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/xml/*)
    add_test(NAME fuzz.ini_file.seeds COMMAND fuzz_ini_file_replay ${_ini_seeds})
    add_test(NAME fuzz.xml_ini_file.seeds COMMAND fuzz_xml_ini_file_replay ${_xml_seeds})
    set_tests_properties(fuzz.ini_file.seeds fuzz.xml_ini_file.seeds PROPERTIES LABELS "host;fuzz")
endif()
