# Windows system DLLs that are not KnownDLLs are linked for delayed loading.
# The Windows loader resolves a program's ordinary imports before its first
# statement runs, searching the program's own folder first; a DLL of the
# same name placed beside a downloaded setup.exe would then run elevated.
# Delay-loaded, these DLLs are loaded on the first call, after the entry
# point has restricted DLL loading to System32 (support/system_libraries.h).
#
# The targets carry the names of the plain libraries (msi, cabinet, ...), so
# every `target_link_libraries(... msi)` in the tree links the delay-load
# form. Programs other than setup.exe get the default (no-op) hooks of
# libdelayimp.
set(SETUP_DELAY_LOADED_DLLS msi cabinet version)
find_program(SETUP_DLLTOOL NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool dlltool REQUIRED)
foreach(_dll IN LISTS SETUP_DELAY_LOADED_DLLS)
    find_library(SETUP_IMPORT_LIB_${_dll} NAMES lib${_dll}.a REQUIRED)
    set(_output ${CMAKE_BINARY_DIR}/delayload/lib${_dll}_delay.a)
    add_custom_command(OUTPUT ${_output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayload
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make-delay-library.sh ${CMAKE_NM} ${SETUP_DLLTOOL}
                ${SETUP_IMPORT_LIB_${_dll}} ${_dll}.dll ${_output}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make-delay-library.sh
        VERBATIM)
    add_custom_target(delayload_${_dll} DEPENDS ${_output})
    add_library(${_dll} STATIC IMPORTED GLOBAL)
    set_target_properties(${_dll} PROPERTIES IMPORTED_LOCATION ${_output}
        INTERFACE_LINK_LIBRARIES delayimp)
    add_dependencies(${_dll} delayload_${_dll})
endforeach()
