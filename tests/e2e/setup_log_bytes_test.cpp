// The searches and the order check of the setup log, over logs made of
// launcher lines (UTF-16LE, at either alignment) and Windows Installer text
// (8-bit), as Windows and Wine leave them.
#include "tests/e2e/setup_log_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quiet_e2e {
namespace {

std::string Utf16(const std::string& ascii) {
    std::string bytes;
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// A log: launcher lines (L:...) in UTF-16LE, installer text (I:...) as is.
SetupLogBytes Log(const std::vector<std::string>& parts) {
    SetupLogBytes log;
    for (const std::string& part : parts) {
        log.logBytes += part.rfind("L:", 0) == 0 ? Utf16(part.substr(2)) : part.substr(2);
    }
    return log;
}

TEST(SetupLogBytes, FindsBothEncodingsAtAnyAlignment) {
    // 21 bytes of installer text put "one" at an odd offset, one more byte
    // puts "two" at an even one.
    const SetupLogBytes log = Log({"I:=== Logging started x", "L:one", "I:y", "L:two"});
    EXPECT_EQ(log.Find(L"Logging started"), 4u);
    EXPECT_EQ(log.Find(L"one"), 21u);
    EXPECT_EQ(log.Find(L"two"), 28u);
    EXPECT_EQ(log.Find(L"one", 22), kNotFound);
    EXPECT_FALSE(log.Holds(L"three"));
    EXPECT_EQ(log.LauncherLines(), "onetwo");
}

struct OrderCase {
    const char* name;
    std::vector<std::string> log;
    std::vector<std::wstring> before;
    std::vector<std::wstring> after;
    bool underWine;
    std::string problem;
    std::vector<std::string> unchecked;
};

class LogOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(LogOrderTest, ChecksWhatTheLogCanHold) {
    const OrderCase& c = GetParam();
    const LogOrder order = CheckLogOrder(Log(c.log), c.before, c.after, c.underWine);
    EXPECT_EQ(order.problem, c.problem);
    EXPECT_EQ(order.unchecked, c.unchecked);
}

// A run of two installer calls: launcher lines before each, installer text,
// the launcher's last lines. Under Wine the second call's log overwrote the
// first line.
const std::vector<std::string> kWindowsLog = {"L:start\r\n",     "L:install A\r\n", "I:log A",
                                              "L:install B\r\n", "I:log B",         "L:exit\r\n",
                                              "L:stopped"};
const std::vector<std::string> kWineLog = {"I:log B...........", "L:install B\r\n", "L:exit\r\n",
                                           "L:stopped"};

INSTANTIATE_TEST_SUITE_P(
    Logs, LogOrderTest,
    ::testing::Values(OrderCase{"WindowsAllInOrder",
                                kWindowsLog,
                                {L"install A", L"install B"},
                                {L"exit", L"stopped"},
                                false,
                                "",
                                {}},
                      OrderCase{"WindowsMissingLineFails",
                                kWineLog,
                                {L"install A", L"install B"},
                                {L"exit", L"stopped"},
                                false,
                                "missing: install A",
                                {}},
                      OrderCase{"WineMissingEarlyLineIsUnchecked",
                                kWineLog,
                                {L"install A", L"install B"},
                                {L"exit", L"stopped"},
                                true,
                                "",
                                {"install A"}},
                      OrderCase{"WineMissingLastLineFails",
                                kWineLog,
                                {L"install B"},
                                {L"exit", L"rolled back", L"stopped"},
                                true,
                                "missing: rolled back",
                                {}},
                      OrderCase{"WineOutOfOrderFails",
                                kWindowsLog,
                                {L"install B", L"install A"},
                                {L"exit"},
                                true,
                                "out of order: install A",
                                {}},
                      OrderCase{"AfterPartOutOfOrderFails",
                                kWindowsLog,
                                {},
                                {L"stopped", L"exit"},
                                true,
                                "out of order: exit",
                                {}},
                      // A run whose lines are all gone under Wine: the last lines are
                      // still required.
                      OrderCase{"WineEmptyLogFails",
                                {"I:log B"},
                                {L"install A"},
                                {L"exit"},
                                true,
                                "missing: exit",
                                {"install A"}},
                      OrderCase{"NoAnchorIsAProblem",
                                kWindowsLog,
                                {L"install A"},
                                {},
                                true,
                                "no line after the last installer call to anchor the check",
                                {}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(NotLogged, UnderWineOnlyThePartAfterTheLastCallCounts) {
    const SetupLogBytes windows = Log(kWindowsLog);
    const SetupLogBytes wine = Log(kWineLog);
    const std::size_t windowsTail =
        CheckLogOrder(windows, {}, {L"exit", L"stopped"}, false).afterLastCall;
    const std::size_t wineTail = CheckLogOrder(wine, {}, {L"exit", L"stopped"}, true).afterLastCall;
    ASSERT_NE(wineTail, kNotFound);
    // Windows: the whole log.
    EXPECT_FALSE(NotLogged(windows, L"install A", windowsTail, false));
    EXPECT_TRUE(NotLogged(windows, L"ERROR", windowsTail, false));
    // Wine: a line before the last call does not count, one after it does.
    EXPECT_TRUE(NotLogged(wine, L"install B", wineTail, true));
    EXPECT_FALSE(NotLogged(wine, L"stopped", wineTail, true));
    // Without the anchor nothing can be said to be absent.
    EXPECT_FALSE(NotLogged(wine, L"ERROR", kNotFound, true));
}

} // namespace
} // namespace quiet_e2e
