// The cluster configuration decisions: the installed role read from the
// server's INI file and worker marker, the command-line overrides, and the
// property text for each change of role.
#include "servers/cluster_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using servers::ClusterConfigFiles;
using servers::ClusterRole;
using servers::ClusterSettings;

// Wraps the INI text with support::ZEDEIniFile::FromBytes and passes it, with the marker flag, to
// FoundClusterSettings.
ClusterSettings Found(const char* ini, bool workerMarker) {
    return servers::FoundClusterSettings(support::ZEDEIniFile::FromBytes(ini), workerMarker);
}

TEST(ClusterConfigFiles, FirstStrandelServerPackageGivesTheFolder) {
    // The first package name containing "Strandel Server" gives the folder StrandelServer2019
    // under the base folder, holding data\strandel.ini and data\master.cfg; the later 2021 package
    // is not used.
    const ClusterConfigFiles files = servers::ClusterConfigFilesFor(
        L"C:\\ProgramData\\Tarsyn\\",
        {L"Tarsyn Lumetra 3.1", L"Tarsyn Strandel Server 2019 rel. 3 Advanced Edition",
         L"Tarsyn Strandel Server 2021"});
    EXPECT_EQ(files.iniFile, L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\strandel.ini");
    EXPECT_EQ(files.workerMarker, L"C:\\ProgramData\\Tarsyn\\StrandelServer2019\\data\\master.cfg");

    const ClusterConfigFiles none = servers::ClusterConfigFilesFor(
        L"C:\\ProgramData\\Tarsyn", {L"Tarsyn strandel server 2019", L"Tarsyn Pellucor Server 7"});
    // The lower-case product name finds no package, so both paths stay empty.
    EXPECT_TRUE(none.iniFile.empty()) << "the product name is compared with its case";
    EXPECT_TRUE(none.workerMarker.empty());
}

TEST(FoundClusterSettings, RoleHostAndPortFromTheFiles) {
    struct Case {
        const char* what;
        const char* ini;
        bool workerMarker;
        ClusterSettings expected;
    };
    const Case cases[] = {
        {"fresh machine", "", false, {ClusterRole::StandAlone, L"0.0.0.0", L"4645"}},
        {"master",
         "[Master]\r\nport=4700\r\nhost=10.0.0.5\r\n",
         false,
         {ClusterRole::Master, L"10.0.0.5", L"4700"}},
        {"port 0 means no master interface",
         "[Master]\nport=0\nhost=10.0.0.5\n",
         false,
         {ClusterRole::StandAlone, L"10.0.0.5", L"4645"}},
        {"port 00 is a port",
         "[master]\nPORT=00\n",
         false,
         {ClusterRole::Master, L"0.0.0.0", L"00"}},
        {"keys of another section", "[Other]\nport=4700\n", false, {}},
        {"worker marker wins over the INI",
         "[Master]\nport=4700\n",
         true,
         {ClusterRole::Worker, L"0.0.0.0", L"4700"}},
        {"worker marker alone", "", true, {ClusterRole::Worker, L"0.0.0.0", L"4645"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(c.ini, c.workerMarker), c.expected) << c.what;
    }
}

TEST(ApplyClusterCommandLine, OverridesInAnyCaseWithQuotesAndBlanks) {
    struct Case {
        const char* what;
        std::vector<std::wstring> properties;
        ClusterSettings expected;
    };
    // Every case starts from this master, so an override that changes nothing shows as `start`.
    const ClusterSettings start{ClusterRole::Master, L"10.0.0.5", L"4700"};
    // The "SN_" prefix, the key and the role value compare in any case; blanks and surrounding
    // quotes are stripped, and unknown roles are ignored. A port sets the role to Master even
    // after an explicit Worker. "SN_Master.Host" is compared with its case. Items apply in order,
    // so later ones win, and a lone quote is kept as the value.
    const Case cases[] = {
        {"role worker, any case",
         {L"sn_cluster_role=wORKER"},
         {ClusterRole::Worker, L"10.0.0.5", L"4700"}},
        {"role stand-alone",
         {L"SN_Cluster_Role=Standalone"},
         {ClusterRole::StandAlone, L"10.0.0.5", L"4700"}},
        {"quoted and padded role",
         {L"SN_CLUSTER_ROLE= \t\"Worker\" "},
         {ClusterRole::Worker, L"10.0.0.5", L"4700"}},
        {"unknown role changes nothing", {L"SN_Cluster_Role=Primary"}, start},
        {"quoted port", {L"SN_Master_Port=\"4800\""}, {ClusterRole::Master, L"10.0.0.5", L"4800"}},
        {"port in any case makes a master",
         {L"SN_Cluster_Role=Worker", L"sn_MASTER_port=4900"},
         {ClusterRole::Master, L"10.0.0.5", L"4900"}},
        {"host",
         {L"SN_Master.Host=\"192.168.1.2\""},
         {ClusterRole::Master, L"192.168.1.2", L"4700"}},
        {"host name is compared with its case", {L"SN_master.host=192.168.1.2"}, start},
        {"later items win",
         {L"SN_Cluster_Role=Worker", L"SN_Cluster_Role=Standalone"},
         {ClusterRole::StandAlone, L"10.0.0.5", L"4700"}},
        {"other prefixes, no underscore, no equals",
         {L"SNX_Cluster_Role=Worker", L"HV_Cluster_Role=Worker", L"SNCluster_Role=Worker",
          L"SN_Cluster_Role", L"FOO=SN_Cluster_Role=Worker"},
         start},
        {"a lone quote stays", {L"SN_Master_Port=\""}, {ClusterRole::Master, L"10.0.0.5", L"\""}},
    };
    for (const Case& c : cases) {
        ClusterSettings settings = start;
        servers::ApplyClusterCommandLine(settings, c.properties);
        EXPECT_EQ(settings, c.expected) << c.what;
    }
}

TEST(ComposeClusterProperties, OnlyChangesOfTheMasterSettingsAreSent) {
    struct Case {
        const char* what;
        ClusterSettings found;
        ClusterSettings chosen;
        const wchar_t* expected;
    };
    // Default-constructed settings stand for a machine with no cluster configuration.
    const ClusterSettings fresh{};
    const ClusterSettings master{ClusterRole::Master, L"10.0.0.5", L"4700"};
    const ClusterSettings worker{ClusterRole::Worker, L"0.0.0.0", L"4645"};
    // Every item ends in a blank, and the role always comes last. Port and host are sent when the
    // port changes, when leaving Master (with port "0"), or when becoming Master. Becoming a
    // worker from another role adds SN_Worker_Configure=1, and a worker's port field is ignored.
    // Quotes inside a value are doubled, so the host a" FOO="1 stays one value rather than a
    // second property.
    const Case cases[] = {
        {"fresh machine, unchanged", fresh, fresh, L"SN_Cluster_Role=\"Standalone\" "},
        {"master unchanged", master, master, L"SN_Cluster_Role=\"Master\" "},
        {"master with another port",
         master,
         {ClusterRole::Master, L"10.0.0.5", L"4800"},
         L"SN_Master_Port=\"4800\" SN_Master_Host=\"10.0.0.5\" SN_Cluster_Role=\"Master\" "},
        {"master switched to worker",
         master,
         {ClusterRole::Worker, L"10.0.0.5", L"4700"},
         L"SN_Master_Port=\"0\" SN_Master_Host=\"10.0.0.5\" SN_Worker_Configure=1 "
         L"SN_Cluster_Role=\"Worker\" "},
        {"master switched to stand-alone",
         master,
         {ClusterRole::StandAlone, L"10.0.0.5", L"4700"},
         L"SN_Master_Port=\"0\" SN_Master_Host=\"10.0.0.5\" SN_Cluster_Role=\"Standalone\" "},
        {"stand-alone made master keeps the found port",
         fresh,
         {ClusterRole::Master, L"0.0.0.0", L"4645"},
         L"SN_Master_Port=\"4645\" SN_Master_Host=\"0.0.0.0\" SN_Cluster_Role=\"Master\" "},
        {"stand-alone made worker",
         fresh,
         {ClusterRole::Worker, L"0.0.0.0", L"4645"},
         L"SN_Worker_Configure=1 SN_Cluster_Role=\"Worker\" "},
        {"worker made stand-alone", worker, fresh, L"SN_Cluster_Role=\"Standalone\" "},
        {"worker unchanged", worker, worker, L"SN_Cluster_Role=\"Worker\" "},
        {"worker keeps its role whatever the port field holds",
         worker,
         {ClusterRole::Worker, L"0.0.0.0", L"4999"},
         L"SN_Cluster_Role=\"Worker\" "},
        {"a quote in the host stays inside its value",
         master,
         {ClusterRole::Master, L"a\" FOO=\"1", L"4800"},
         L"SN_Master_Port=\"4800\" SN_Master_Host=\"a\"\" FOO=\"\"1\" SN_Cluster_Role=\"Master\" "},
    };
    for (const Case& c : cases) {
        // The chosen settings come first and the found ones second.
        EXPECT_EQ(servers::ComposeClusterProperties(c.chosen, c.found), c.expected) << c.what;
    }
}

// The path from the files through the command line to the property text,
// as the page runs it for one activation.
TEST(ClusterDecisions, CommandLineRoleOverridesTheFilesEveryTime) {
    const ClusterSettings found = Found("[Master]\nport=4700\nhost=10.0.0.5\n", false);
    ClusterSettings chosen = found;
    chosen.role = ClusterRole::StandAlone; // the user's earlier radio choice
    // The command line is applied after the user's radio choice, so its role wins over both the
    // file and that choice.
    servers::ApplyClusterCommandLine(chosen, {L"Sn_Cluster_Role=\"worker\""});
    EXPECT_EQ(chosen.role, ClusterRole::Worker);
    // Leaving Master sends port "0" with the found host, and becoming a worker adds
    // SN_Worker_Configure=1.
    EXPECT_EQ(servers::ComposeClusterProperties(chosen, found),
              L"SN_Master_Port=\"0\" SN_Master_Host=\"10.0.0.5\" SN_Worker_Configure=1 "
              L"SN_Cluster_Role=\"Worker\" ");
}

} // namespace
