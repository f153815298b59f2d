/*
 * Runs StripLocalAccountPrefix over stored account names and checks the shown form. Only a leading
 * ".\" is removed, so ".\svc" becomes "svc" and ".\" becomes empty. "..\svc", ".svc", ".",
 * built-in and domain accounts come back unchanged.
 */
#include "servers/service_config.h"

#include <gtest/gtest.h>

namespace {

struct AccountCase {
    const wchar_t* stored;
    const wchar_t* shown;
};

class LocalAccountPrefix : public ::testing::TestWithParam<AccountCase> {};

TEST_P(LocalAccountPrefix, IsDroppedOnlyFromLocalAccounts) {
    EXPECT_EQ(servers::StripLocalAccountPrefix(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, LocalAccountPrefix,
    ::testing::Values(AccountCase{L".\\svc", L"svc"}, AccountCase{L"LocalSystem", L"LocalSystem"},
                      AccountCase{L"NT AUTHORITY\\LocalService", L"NT AUTHORITY\\LocalService"},
                      AccountCase{L"DOMAIN\\svc", L"DOMAIN\\svc"}, AccountCase{L".svc", L".svc"},
                      AccountCase{L"..\\svc", L"..\\svc"}, AccountCase{L".\\", L""},
                      AccountCase{L".", L"."}, AccountCase{L"", L""}));

} // namespace
