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
    EXPECT_EQ(WithoutFlicker(GetParam().seen, 500), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, WithoutFlickerTest,
    ::testing::Values(
        FlickerCase{"Empty", {}, {}},
        FlickerCase{"InstallFlickers", {{"+a", 1000}, {"-a", 1010}, {"+a", 1030}}, {"+a"}},
        FlickerCase{"PlainInstalls", {{"+a", 1000}, {"+b", 1010}}, {"+a", "+b"}},
        FlickerCase{"RemovalUndoneBriefly", {{"-a", 1000}, {"+a", 1100}, {"-a", 1200}}, {"-a"}},
        // Remove, install again, remove: three installer calls, each far
        // longer than a flicker, so every change stays.
        FlickerCase{"RemoveReinstallRemoveKept",
                    {{"-a", 1000}, {"+a", 4000}, {"-a", 7000}},
                    {"-a", "+a", "-a"}},
        FlickerCase{"InstallRemoveInstallKept",
                    {{"+a", 1000}, {"-a", 2600}, {"+a", 4100}},
                    {"+a", "-a", "+a"}},
        // The whole pattern must fit: a quick undo followed by a late redo is
        // two calls.
        FlickerCase{"QuickUndoLateRedoKept",
                    {{"+a", 1000}, {"-a", 1020}, {"+a", 3000}},
                    {"+a", "-a", "+a"}},
        FlickerCase{"AtTheLimitDropped", {{"+a", 1000}, {"-a", 1200}, {"+a", 1500}}, {"+a"}},
        FlickerCase{
            "JustOverTheLimitKept", {{"+a", 1000}, {"-a", 1200}, {"+a", 1501}}, {"+a", "-a", "+a"}},
        // Another product's change in between: not a flicker of one product.
        FlickerCase{"OtherProductBetweenKept",
                    {{"+a", 1000}, {"-a", 1010}, {"+b", 1020}, {"+a", 1030}},
                    {"+a", "-a", "+b", "+a"}},
        FlickerCase{
            "TwoProductsEachFlicker",
            {{"+c", 1000}, {"-c", 1005}, {"+c", 1010}, {"+b", 3000}, {"-b", 3005}, {"+b", 3010}},
            {"+c", "+b"}},
        // A flicker inside the roll-back of a real removal: the removal and
        // the reinstallation stay, the flicker goes.
        FlickerCase{
            "FlickerInsideRealSequence",
            {{"-c", 1000}, {"-b", 3000}, {"+b", 6000}, {"-b", 6010}, {"+b", 6020}, {"+c", 9000}},
            {"-c", "-b", "+b", "+c"}},
        // Repeated flicker collapses step by step.
        FlickerCase{"RepeatedFlicker",
                    {{"+a", 1000}, {"-a", 1010}, {"+a", 1020}, {"-a", 1030}, {"+a", 1040}},
                    {"+a"}}),
    [](const ::testing::TestParamInfo<FlickerCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quiet_e2e
