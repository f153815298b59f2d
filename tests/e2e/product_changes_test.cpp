// The flicker rule of the product watcher: a table of change sequences with
// their times, as the watcher records them.
#include "tests/e2e/product_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quiet_e2e {
namespace {

struct FlickerCase {
    const char* name;
    std::vector<ProductChange> seen;
    std::vector<std::string> kept;
};

class WithoutFlickerTest : public ::testing::TestWithParam<FlickerCase> {};

TEST_P(WithoutFlickerTest, DropsOnlyUndoneChangesWithinOneCall) {
    EXPECT_EQ(WithoutFlicker(GetParam().seen), GetParam().kept);
}

// Times as seen under Wine: a flicker spans 10 to 92 ms, a real removal,
// reinstallation and removal at least 150 ms.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WithoutFlickerTest,
    ::testing::Values(
        FlickerCase{"Empty", {}, {}},
        FlickerCase{"PlainInstalls", {{"+a", 1000}, {"+b", 1336}}, {"+a", "+b"}},
        FlickerCase{"InstallFlickers", {{"+a", 1000}, {"-a", 1005}, {"+a", 1013}}, {"+a"}},
        FlickerCase{"RemovalFlickers", {{"-a", 1000}, {"+a", 1008}, {"-a", 1024}}, {"-a"}},
        // Remove, install again, remove: three installer calls, every change
        // stays, also when the calls are quick.
        FlickerCase{"RemoveReinstallRemoveKept",
                    {{"-a", 1000}, {"+a", 1100}, {"-a", 1150}},
                    {"-a", "+a", "-a"}},
        FlickerCase{"InstallRemoveInstallKept",
                    {{"+a", 1000}, {"-a", 1050}, {"+a", 1150}},
                    {"+a", "-a", "+a"}},
        // The whole pattern must fit: a quick undo followed by a late redo is
        // two calls.
        FlickerCase{"QuickUndoLateRedoKept",
                    {{"+a", 1000}, {"-a", 1005}, {"+a", 1300}},
                    {"+a", "-a", "+a"}},
        FlickerCase{
            "LoadedMachineFlickerDropped", {{"-a", 1000}, {"+a", 1024}, {"-a", 1092}}, {"-a"}},
        FlickerCase{"AtTheLimitDropped", {{"+a", 1000}, {"-a", 1020}, {"+a", 1100}}, {"+a"}},
        FlickerCase{
            "JustOverTheLimitKept", {{"+a", 1000}, {"-a", 1020}, {"+a", 1101}}, {"+a", "-a", "+a"}},
        // Another product's change in between: not a flicker of one product.
        FlickerCase{"OtherProductBetweenKept",
                    {{"+a", 1000}, {"-a", 1005}, {"+b", 1010}, {"+a", 1015}},
                    {"+a", "-a", "+b", "+a"}},
        // A removal whose flicker is followed by the next removal.
        FlickerCase{"FlickerThenNextRemoval",
                    {{"-c", 1000},
                     {"+c", 1007},
                     {"-c", 1016},
                     {"-b", 1100},
                     {"-a", 1150},
                     {"+a", 1156},
                     {"-a", 1162}},
                    {"-c", "-b", "-a"}},
        // A failed removal rolled back: the removal's flicker goes, the
        // reinstallation that follows quickly stays.
        FlickerCase{"FlickerBeforeRealReinstall",
                    {{"-c", 1000},
                     {"+c", 1008},
                     {"-c", 1024},
                     {"-b", 1348},
                     {"+b", 1356},
                     {"-b", 1374},
                     {"+b", 1670},
                     {"+c", 1930}},
                    {"-c", "-b", "+b", "+c"}},
        // Repeated flicker collapses step by step.
        FlickerCase{"RepeatedFlicker",
                    {{"+a", 1000}, {"-a", 1005}, {"+a", 1010}, {"-a", 1015}, {"+a", 1020}},
                    {"+a"}}),
    [](const ::testing::TestParamInfo<FlickerCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quiet_e2e
