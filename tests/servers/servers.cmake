# Server product and service settings model. The host test runs the
# rules with doubles (and runs under Wine as well); the Wine test reads files
# and services placed where a real installation keeps them.
setup_add_test(server_settings_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_settings_test.cpp
    LIBS servers_settings
    LABELS servers)

if(WIN32)
    setup_add_test(server_settings_wine_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_settings_wine_test.cpp
        LIBS servers_settings_win
        LABELS servers)
    # The x64 program-files rule needs a 64-bit Windows, where the 32-bit
    # launcher sees "Program Files (x86)": the win64 prefix of tests/machine.
    if(COMMAND machine_add_win64_test)
        machine_add_win64_test(servers.settings_win64 server_settings_wine_test "*ProgramFiles*")
    endif()
endif()
