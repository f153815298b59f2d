// Tests on the small disk of the disk-full fixture (diskfull-fixture.sh): it
// mounts a 2 MB file system and maps it as a drive of the prefix; its status
// file says which ("ok Q:"), or why not. A suite derives from SmallDiskTest
// and finds the drive in drive_. Without the disk its tests are skipped with
// the reason; where the fixture could have mounted one (as root) and did not,
// they fail. Windows build only; header only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/common/build_tree.h"

namespace extract::test {

class SmallDiskTest : public testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path status =
            testsupport::BuildTreePath() / "payload-diskfull" / "status";
        std::ifstream in(status);
        std::string word;
        std::string drive;
        if (!(in >> word) || word != "ok" || !(in >> drive)) {
            std::string reason;
            std::getline(std::ifstream(status), reason);
            // The fixture writes "fail:" where it could have mounted (as root).
            ASSERT_FALSE(reason.starts_with("fail:")) << reason;
            GTEST_SKIP() << "no small disk to fill: "
                         << (reason.empty() ? "fixture did not run" : reason);
        }
        drive_ = std::wstring(drive.begin(), drive.end());
    }

    std::wstring drive_; // the small disk's drive, "Q:"
};

} // namespace extract::test
