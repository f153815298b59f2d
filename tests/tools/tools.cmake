# Tests of the build tools: the packer's manifest and resource plan (host and
# Windows), the packer itself and the fixture packages (Windows, under Wine).
setup_add_test(packer_manifest_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/packer_manifest_test.cpp
    LIBS packer_core
    LABELS tools)
