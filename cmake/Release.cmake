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

# setup_link_win32_thread_runtime(<target>)
#
# Links <target> with the C++ runtime that the toolchain builds for Win32
# threads instead of the one for POSIX threads: same compiler version and
# ABI, but its static initialisation guards and exception buffers lock with
# Win32 primitives, so the POSIX thread library (about 30 KB) stays out.
# Only for programs that start no C++ threads and use no C++ mutexes (their
# workers are Win32 threads); should one come in, its pthread_* references
# stay unresolved and the link fails, so the mix cannot happen unnoticed.
# Without that runtime on the machine the program keeps the default one.
function(setup_link_win32_thread_runtime target)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
        OUTPUT_VARIABLE _libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_runtime_dir ${_libgcc} DIRECTORY)
    string(REGEX REPLACE "-posix$" "-win32" _win32_dir ${_runtime_dir})
    if(NOT _win32_dir STREQUAL _runtime_dir AND EXISTS ${_win32_dir}/libstdc++.a)
        target_link_options(${target} PRIVATE -L${_win32_dir})
    endif()
endfunction()
