// Which texts the wizard's pages choose in each run mode, and the layout
// choices that depend on the product name.
#include <gtest/gtest.h>

#include "resources/string_ids.h"
#include "wizard/page_texts.h"

namespace wizard {
namespace {

using namespace string_ids;

// One row per run mode. `welcome` is the paragraph expected when kStrWelcomeVista is passed in as
// the system check's choice. The two FinishTexts hold title, message and detail, where a detail of
// 0 means none. `selector` is the expectation for a multi-language launcher only.
struct ModeCase {
    const char* what;
    RunModes modes;
    unsigned welcome; // with new-install text 1043
    unsigned subPackages;
    FinishTexts succeeded;
    FinishTexts failed;
    bool selector; // in a multi-language launcher
};

// Repair wins over uninstall, uninstall over maintenance; an installed
// product without /x or /f is maintenance, anything else a new install.
const ModeCase kModes[] = {
    {"new install",
     {false, false, false},
     kStrWelcomeVista,
     kStrSubPackagesInstall,
     {kStrFinishTitleSucceeded, kStrFinishInstalled, 0},
     {kStrFinishTitleAborted, kStrFinishInstallInterrupted, kStrFinishNotModifiedInstallLater},
     true},
    {"maintenance",
     {false, false, true},
     kStrWelcomeModify,
     kStrSubPackagesModify,
     {kStrFinishTitleSucceeded, kStrFinishModified, 0},
     {kStrFinishTitleAborted, kStrFinishModifyInterrupted, 0},
     false},
    {"repair",
     {false, true, true},
     kStrWelcomeRepair,
     kStrSubPackagesRepair,
     {kStrFinishTitleSucceeded, kStrFinishRepaired, 0},
     {kStrFinishTitleAborted, kStrFinishRepairInterrupted, 0},
     false},
    {"uninstall",
     {true, false, true},
     kStrWelcomeUninstall,
     kStrSubPackagesUninstall,
     {kStrFinishTitleSucceeded, kStrFinishUninstalled, 0},
     {kStrFinishTitleAborted, kStrFinishUninstallInterrupted, kStrFinishNotModified},
     false},
    {"uninstall of a product that is not installed",
     {true, false, false},
     kStrWelcomeUninstall,
     kStrSubPackagesUninstall,
     {kStrFinishTitleSucceeded, kStrFinishUninstalled, 0},
     {kStrFinishTitleAborted, kStrFinishUninstallInterrupted, kStrFinishNotModified},
     false},
    {"/f and /x together: repair first",
     {true, true, true},
     kStrWelcomeRepair,
     kStrSubPackagesRepair,
     {kStrFinishTitleSucceeded, kStrFinishRepaired, 0},
     {kStrFinishTitleAborted, kStrFinishRepairInterrupted, 0},
     false},
    {"repair of a product that is not installed",
     {false, true, false},
     kStrWelcomeRepair,
     kStrSubPackagesRepair,
     {kStrFinishTitleSucceeded, kStrFinishRepaired, 0},
     {kStrFinishTitleAborted, kStrFinishRepairInterrupted, 0},
     false},
};

// Comparing field by field lets a failure name which of title, message or detail differs, together
// with the mode label.
void ExpectSame(const FinishTexts& actual, const FinishTexts& expected, const char* what) {
    EXPECT_EQ(actual.title, expected.title) << what;
    EXPECT_EQ(actual.message, expected.message) << what;
    EXPECT_EQ(actual.detail, expected.detail) << what;
}

// Every text choice is checked against each mode row. The language selector needs both a
// multi-language launcher and the new-install mode; with a single language it is always hidden.
TEST(PageTexts, EveryPageChoosesByTheSameModeOrder) {
    for (const ModeCase& c : kModes) {
        EXPECT_EQ(WelcomeParagraphId(c.modes, kStrWelcomeVista), c.welcome) << c.what;
        EXPECT_EQ(SubPackagesDescriptionId(c.modes), c.subPackages) << c.what;
        ExpectSame(FinishTextsFor(c.modes, true), c.succeeded, c.what);
        ExpectSame(FinishTextsFor(c.modes, false), c.failed, c.what);
        EXPECT_EQ(WelcomeShowsLanguageSelector(true, c.modes), c.selector) << c.what;
        EXPECT_FALSE(WelcomeShowsLanguageSelector(false, c.modes)) << c.what;
    }
}

// In new-install mode (all three flags false), WelcomeParagraphId passes the given id straight
// through, whichever id the system check picked.
TEST(PageTexts, NewInstallParagraphIsTheOneTheSystemCheckChose) {
    for (unsigned id : {kStrWelcomeDefault, kStrWelcomeWinXpSp3, kStrWelcomeVista, kStrWelcomeWin7,
                        kStrWelcomeWin7Sp1}) {
        EXPECT_EQ(WelcomeParagraphId(RunModes{}, id), id);
    }
}

// The two limits differ by one. At length 50 the name keeps its normal font while the status
// bottom already moves from 115 to 134; at 51 both have changed.
TEST(PageTexts, ProductNameLengthLimits) {
    struct Case {
        std::size_t length;
        bool smallFont;
        int statusBottom;
    };
    // The Welcome page switches fonts above 50 characters; the Unpack page
    // makes room for a second line from 50 on.
    const Case cases[] = {
        {0, false, 115}, {49, false, 115}, {50, false, 134}, {51, true, 134}, {200, true, 134}};
    for (const Case& c : cases) {
        EXPECT_EQ(WelcomeUsesSmallNameFont(c.length), c.smallFont) << c.length;
        EXPECT_EQ(UnpackStatusBottom(c.length), c.statusBottom) << c.length;
    }
}

// The result equals the package count minus two, clamped to the range 0 to 5. Three packages give
// 1 box, seven give 5, and eight or more stay at 5.
TEST(PageTexts, OptionalPackagesAreTwoToSix) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {7, 5}, {8, 5}, {20, 5}};
    for (const auto& [packages, boxes] : cases) {
        EXPECT_EQ(OptionalPackageCount(packages), boxes) << packages;
    }
}

// UnpackDescriptionId picks the single-package text only for exactly one package.
// WithoutTrademarkSigns removes every U+2122, even when nothing else remains, but keeps U+00AE.
TEST(PageTexts, UnpackDescriptionAndTrademarkSigns) {
    EXPECT_EQ(UnpackDescriptionId(1), kStrUnpackDescriptionOne);
    EXPECT_EQ(UnpackDescriptionId(2), kStrUnpackDescriptionMany);
    EXPECT_EQ(UnpackDescriptionId(9), kStrUnpackDescriptionMany);
    EXPECT_EQ(WithoutTrademarkSigns(L"Tarsyn\u2122 Lumetra\u2122 - Installer"),
              L"Tarsyn Lumetra - Installer");
    EXPECT_EQ(WithoutTrademarkSigns(L"\u2122\u2122"), L"");
    EXPECT_EQ(WithoutTrademarkSigns(L"T\u00aeM"), L"T\u00aeM") << "other signs stay";
}

} // namespace
} // namespace wizard
