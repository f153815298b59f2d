# setup.exe as it ships: the run sequence with the package folders, the
# wizard pages, the extraction and the Windows Installer run wired in.
if(WIN32)
    add_library(launcher_setup_wiring STATIC ${CMAKE_CURRENT_LIST_DIR}/setup_wiring.cpp)
    target_link_libraries(launcher_setup_wiring PUBLIC launcher_spine_win
        extract_package_extraction wizard_pages servers_pages engine_installer_run
        engine_transform_application)
    target_link_libraries(setup PRIVATE launcher_setup_wiring)
endif()
