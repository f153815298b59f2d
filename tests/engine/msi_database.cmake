# Package database access: the parameter format on the host; the database,
# statement and query classes under Wine against packages built with wixl.
setup_add_test(engine_msi_format_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/msi_parameter_format_test.cpp
    LIBS engine_core
    LABELS engine)
setup_add_test(engine_transform_names_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_names_test.cpp
    LIBS engine_core
    LABELS engine)

if(WIN32)
    set(_packages ${CMAKE_CURRENT_BINARY_DIR}/engine/packages)
    add_custom_command(
        OUTPUT ${_packages}/tiny.msi ${_packages}/tiny64.msi
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_packages}
        COMMAND wixl -o ${_packages}/tiny.msi ${CMAKE_CURRENT_LIST_DIR}/tiny.wxs
        COMMAND wixl -a x64 -o ${_packages}/tiny64.msi ${CMAKE_CURRENT_LIST_DIR}/tiny.wxs
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tiny.wxs
        COMMENT "Building test packages with wixl")
    add_custom_target(engine_msi_test_packages DEPENDS ${_packages}/tiny.msi ${_packages}/tiny64.msi)

    setup_add_test(engine_msi_database_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/msi_database_test.cpp
        LIBS engine_win
        LABELS engine)
    add_dependencies(engine_msi_database_test engine_msi_test_packages)
endif()

if(WIN32)
    # Command-line transforms: real transforms from the transform writer.
    setup_add_test(engine_transform_application_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_application_test.cpp
        LIBS engine_win transform_writer
        LABELS engine)
    add_dependencies(engine_transform_application_test engine_msi_test_packages)
endif()
