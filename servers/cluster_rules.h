// The decisions of the cluster configuration page as plain logic: where the
// Strandel server keeps its cluster settings, which role the installed
// server has, how the command line overrides the choice, and the property
// text (ClusterProperties) handed to Windows Installer. Free of Win32;
// the page (cluster_page.h) feeds it the files and the controls.
#pragma once

#include <string>
#include <vector>

#include "support/ini_file.h"

namespace servers {

// The role of a Strandel server in a cluster; the values are those the page
// and its radio buttons use.
enum class ClusterRole : int {
    StandAlone = 0,
    Master = 1,
    Worker = 2,
};

// What the installed server has, before the configuration files are read.
inline constexpr const wchar_t* kDefaultMasterHost = L"0.0.0.0";
inline constexpr const wchar_t* kDefaultMasterPort = L"4645";

// A role with the master interface's address and port (texts as the files,
// the command line or the port edit give them).
struct ClusterSettings {
    ClusterRole role = ClusterRole::StandAlone;
    std::wstring host = kDefaultMasterHost;
    std::wstring port = kDefaultMasterPort;

    bool operator==(const ClusterSettings&) const = default;
};

// The two files that tell the installed server's role: the server's INI
// file and the marker whose presence makes it a worker. Both empty when no
// package is a Strandel server.
struct ClusterConfigFiles {
    std::wstring iniFile;      // ...\StrandelServer<major>\data\strandel.ini
    std::wstring workerMarker; // ...\StrandelServer<major>\data\master.cfg
};

// The files of the first product name (in package order) that contains
// "Strandel Server" (case-sensitive), below `commonDataFolder` (the maker's
// folder, with or without a trailing backslash). The major version comes
// from the product-name parse.
[[nodiscard]] ClusterConfigFiles
ClusterConfigFilesFor(const std::wstring& commonDataFolder,
                      const std::vector<std::wstring>& productNames);

// The settings the installed server has. `ini` is the server's INI file,
// read or not: when loaded, "Master::port" other than exactly "0" makes the
// server a master with that port, and "Master::host" gives the host. An
// existing worker marker makes it a worker whatever the INI says.
[[nodiscard]] ClusterSettings FoundClusterSettings(const support::ZEDEIniFileBase& ini,
                                                   bool workerMarkerExists);

// Applies the command-line properties (name=value texts, in order) to
// `settings`. An item counts when the text before its first "_" is "SN"
// (any case) and it has an "=" after that "_"; its value is trimmed of
// blanks and tabs and loses one pair of enclosing double quotes. Names:
// "Master.Host" (exact case) sets the host and makes a master;
// "Master_Port" (any case) sets the port and makes a master;
// "Cluster_Role" (any case) with "Standalone", "Master" or "Worker" (any
// case) sets the role; any other value or name changes nothing.
void ApplyClusterCommandLine(ClusterSettings& settings,
                             const std::vector<std::wstring>& commandLineProperties);

// The property text for the role the user leaves the page with. `chosen`
// holds the role, the host, and the port as the port edit shows it (used
// for a master only; the other roles send port "0"). `found` is what the
// installed server has. Port and host are sent when the master settings
// change: the role stays master with another port (exact text comparison),
// or the role moves to or from master. "SN_Worker_Configure=1 " is sent when
// the role moves to worker. The role itself is always sent last. Every item
// ends with one blank; port and host are quoted the msiexec way.
[[nodiscard]] std::wstring ComposeClusterProperties(const ClusterSettings& chosen,
                                                    const ClusterSettings& found);

} // namespace servers
