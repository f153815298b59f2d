/*
 * Plain rules behind the cluster page: locate the Strandel server's INI file and worker marker
 * from the product names, derive the installed role from them, overlay the SN_ command-line
 * properties, and build the Windows Installer property text from the chosen and found settings.
 * The page calls ClusterConfigFilesFor and FoundClusterSettings when reading the installed role,
 * ApplyClusterCommandLine on every show and ComposeClusterProperties on Next. The functions keep
 * no state of their own; each works only on its arguments.
 */
#include "servers/cluster_rules.h"

#include "launcher/product_name.h"
#include "support/text.h"

namespace servers {
namespace {

constexpr const wchar_t* kStrandelServer = L"Strandel Server";
constexpr const wchar_t* kBlanksAndTabs = L" \t";

// The value of a command-line item: trimmed, then without one pair of
// enclosing double quotes (a lone quote is kept).
std::wstring CommandLineValue(std::wstring value) {
    // For example, the value `  "Master" ` is trimmed to `"Master"` and then loses its quotes; a
    // value reading `"abc` keeps its quote, because both ends must be quotes.
    support::Trim(value, kBlanksAndTabs);
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// On an unknown text the role is left as it was and false is returned; the caller ignores the
// result, so a bad value changes nothing.
bool RoleFromText(const std::wstring& text, ClusterRole& role) {
    if (support::EqualsIgnoringAsciiCase(text, L"Standalone")) {
        role = ClusterRole::StandAlone;
    } else if (support::EqualsIgnoringAsciiCase(text, L"Master")) {
        role = ClusterRole::Master;
    } else if (support::EqualsIgnoringAsciiCase(text, L"Worker")) {
        role = ClusterRole::Worker;
    } else {
        return false;
    }
    return true;
}

// Each item ends with one blank so fragments can be appended one after another; stand-alone and
// values outside the enum give "Standalone".
const wchar_t* RoleProperty(ClusterRole role) {
    switch (role) {
    case ClusterRole::Master:
        return L"SN_Cluster_Role=\"Master\" ";
    case ClusterRole::Worker:
        return L"SN_Cluster_Role=\"Worker\" ";
    case ClusterRole::StandAlone:
        break;
    }
    return L"SN_Cluster_Role=\"Standalone\" ";
}

} // namespace

ClusterConfigFiles ClusterConfigFilesFor(const std::wstring& commonDataFolder,
                                         const std::vector<std::wstring>& productNames) {
    for (const std::wstring& name : productNames) {
        // A case-sensitive substring test; the first matching name wins and the loop returns at
        // once.
        if (name.find(kStrandelServer) == std::wstring::npos) {
            continue;
        }
        std::wstring folder = commonDataFolder;
        // Every trailing separator goes, so "C:\Data\" and "C:\Data" both give
        // "C:\Data\StrandelServer<major>\data\".
        while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
            folder.pop_back();
        }
        const std::wstring data = folder + L"\\StrandelServer" +
                                  launcher::ParseProductName(name).majorVersion + L"\\data\\";
        return {data + L"strandel.ini", data + L"master.cfg"};
    }
    // No Strandel product leaves both paths empty, which the page takes as nothing to read.
    return {};
}

ClusterSettings FoundClusterSettings(const support::ZEDEIniFileBase& ini, bool workerMarkerExists) {
    ClusterSettings found;
    if (ini.IsLoaded()) {
        // Without the key, or with port "0", role and port keep their defaults: stand-alone with
        // port 4645.
        if (ini.HasKey(L"Master::port")) {
            // Port "0" is how the server writes "no master interface".
            std::wstring port = ini.GetValue(L"Master::port");
            if (port != L"0") {
                found.port = std::move(port);
                found.role = ClusterRole::Master;
            }
        }
        if (ini.HasKey(L"Master::host")) {
            found.host = ini.GetValue(L"Master::host");
        }
    }
    // Applied after the INI, so a worker keeps any master port the INI gave in its port field.
    if (workerMarkerExists) {
        found.role = ClusterRole::Worker;
    }
    return found;
}

void ApplyClusterCommandLine(ClusterSettings& settings,
                             const std::vector<std::wstring>& commandLineProperties) {
    for (const std::wstring& item : commandLineProperties) {
        // For example "sn_master_port= \"8080\"" has prefix "sn", name "master_port" and value
        // 8080, making a master with port 8080.
        const std::size_t underscore = item.find(L'_');
        if (underscore == std::wstring::npos) {
            continue;
        }
        const std::size_t equals = item.find(L'=', underscore + 1);
        if (equals == std::wstring::npos) {
            continue;
        }
        if (!support::EqualsIgnoringAsciiCase(item.substr(0, underscore), L"SN")) {
            continue;
        }
        const std::wstring name = item.substr(underscore + 1, equals - underscore - 1);
        const std::wstring value = CommandLineValue(item.substr(equals + 1));
        // Items apply in order, so "SN_Master_Port=8080" followed by "SN_Cluster_Role=Worker" ends
        // as a worker that still holds port 8080.
        if (name == L"Master.Host") {
            settings.role = ClusterRole::Master;
            settings.host = value;
        } else if (support::EqualsIgnoringAsciiCase(name, L"Master_Port")) {
            settings.role = ClusterRole::Master;
            settings.port = value;
        } else if (support::EqualsIgnoringAsciiCase(name, L"Cluster_Role")) {
            (void)RoleFromText(value, settings.role);
        }
    }
}

std::wstring ComposeClusterProperties(const ClusterSettings& chosen, const ClusterSettings& found) {
    const bool master = chosen.role == ClusterRole::Master;
    // Any role other than master sends port "0", which the server reads as no master interface.
    const std::wstring port = master ? chosen.port : L"0";
    bool writeMaster = false;
    bool writeWorkerConfigure = false;
    // Traces: found master 4645, chosen stand-alone sends port "0", host and "Standalone"; found
    // stand-alone, chosen worker sends "SN_Worker_Configure=1 " and "Worker"; same master role and
    // same port sends only the role.
    if (chosen.role == found.role) {
        writeMaster = master && port != found.port;
    } else {
        writeMaster = master || found.role == ClusterRole::Master;
        writeWorkerConfigure = chosen.role == ClusterRole::Worker;
    }
    std::wstring fragment;
    if (writeMaster) {
        fragment += support::MsiPropertyFragment(L"SN_Master_Port", port);
        // The host travels with every port item, whatever the chosen role.
        fragment += support::MsiPropertyFragment(L"SN_Master_Host", chosen.host);
    }
    if (writeWorkerConfigure) {
        fragment += L"SN_Worker_Configure=1 ";
    }
    fragment += RoleProperty(chosen.role);
    return fragment;
}

} // namespace servers
