# The packer: makes a finished setup from the launcher and a manifest.
# packer_core (manifest and resource plan, no Win32) builds on the host too;
# packer.exe is a Windows console program, run under Wine in this build.
add_library(packer_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/packer/launcher_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packer/manifest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packer/resource_plan.cpp)
target_link_libraries(packer_core PUBLIC project_options)

if(WIN32)
    add_executable(packer
        ${CMAKE_CURRENT_LIST_DIR}/packer/main.cpp
        ${CMAKE_CURRENT_LIST_DIR}/packer/packer_win.cpp)
    target_link_libraries(packer PRIVATE packer_core transform_writer project_options msi cabinet)
    target_link_options(packer PRIVATE -municode)
    setup_release_program(packer)
endif()
