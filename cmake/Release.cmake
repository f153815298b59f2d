# setup_release_program(<target>)
#
# Makes a Windows program ship-ready: its link drops every function and data
# item nothing refers to (the objects are compiled into one section each,
# see the top CMakeLists.txt), and after the link the debug information moves
# into <program>.debug beside it. The program itself is stripped and names
# that file in its .gnu_debuglink section, so a debugger or a crash
# symboliser given the build tree finds the symbols again.
function(setup_release_program target)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
        COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE_NAME:${target}>
        COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
        VERBATIM)
endfunction()
