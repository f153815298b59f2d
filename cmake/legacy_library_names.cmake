# The library names the test fragments link, each an alias of the folder
# library that now holds its sources.
foreach(_pair
        support_config_files=support_core
        engine_install_plan=launcher_core engine_msi_format=engine_core
        engine_registry_data=engine_core engine_transform_names=engine_core
        engine_uninstall_values=engine_core
        launcher_command_line=launcher_core launcher_spine_core=launcher_core
        launcher_environment_rules=launcher_core launcher_foreign_decision=launcher_core
        launcher_product_name=launcher_core
        extract_cabinet_core=extract_core
        wizard_page_plan=wizard_core wizard_page_texts=wizard_core
        servers_settings=servers_core servers_service_config=servers_core
        servers_service_summary=servers_core servers_backup_rules=servers_core
        servers_cluster_rules=servers_core)
    string(REPLACE "=" ";" _pair ${_pair})
    list(GET _pair 0 _old)
    list(GET _pair 1 _new)
    add_library(${_old} ALIAS ${_new})
endforeach()
if(WIN32)
    foreach(_pair
            support_files=support_win support_text_win=support_win
            engine_installer_run=engine_win engine_msi_database=engine_win
            engine_registry=engine_win engine_transform_application=engine_win
            engine_uninstall_registration=engine_win
            launcher_console=launcher_win launcher_environment=launcher_win
            launcher_installed_products=launcher_win launcher_spine_win=launcher_win
            launcher_foreign_installations=app_win
            extract_cabinet_win=extract_win extract_package_files=extract_win
            wizard_framework=wizard_win wizard_pages=wizard_win
            wizard_already_installed=wizard_win
            servers_settings_win=servers_win servers_service_query=servers_win
            servers_pages=servers_win servers_service_page=servers_win)
        string(REPLACE "=" ";" _pair ${_pair})
        list(GET _pair 0 _old)
        list(GET _pair 1 _new)
        add_library(${_old} ALIAS ${_new})
    endforeach()
endif()
