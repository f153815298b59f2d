# Installed-product detection. The product-name parse is pure logic
# (launcher_core, host-tested); the Windows Installer queries and the removal
# of a foreign installation join launcher_win.
add_library(launcher_product_name STATIC ${CMAKE_CURRENT_LIST_DIR}/product_name.cpp)
target_link_libraries(launcher_product_name PUBLIC project_options support_core)
target_link_libraries(launcher_core INTERFACE launcher_product_name)

if(WIN32)
    add_library(launcher_installed_products STATIC
        ${CMAKE_CURRENT_LIST_DIR}/installed_products.cpp)
    target_link_libraries(launcher_installed_products PUBLIC launcher_product_name
        launcher_spine_core support_core engine_msi_database msi)
    target_link_libraries(launcher_win INTERFACE launcher_installed_products)
endif()
