// Which text each page shows, and the layout choices that depend on the
// product name: the decisions of the Welcome, Sub-packages, Unpack and
// Finish pages, as plain data. The page windows (welcome_page.h and the
// others) only load the chosen strings and place the controls.
//
// Pure logic, free of Win32. Every page tests the run modes in the same
// order: repair, then uninstall, then maintenance, and treats the rest as a
// new installation.
#pragma once

#include <cstddef>
#include <string>

#include "wizard/page_plan.h"

namespace wizard {

// ------------------------------------------------------------ Welcome page

// The mode paragraph: the repair, uninstall or modify text, or for a new
// installation `newInstallTextId` (chosen by the operating-system check).
[[nodiscard]] unsigned WelcomeParagraphId(const RunModes& modes, unsigned newInstallTextId);

// The language selector shows on the Welcome page of a multi-language
// launcher in a new installation only.
[[nodiscard]] bool WelcomeShowsLanguageSelector(bool multiLanguage, const RunModes& modes);

// The product name line uses the small bold font for names longer than 50
// characters, the heading font otherwise.
[[nodiscard]] constexpr bool WelcomeUsesSmallNameFont(std::size_t nameLength) {
    return nameLength > 50;
}

// ------------------------------------------------------------ Sub-packages page

// The optional packages are those with indexes 2 to 6; package 1 is never
// offered, later packages keep their selection.
inline constexpr int kFirstOptionalPackage = 2;
inline constexpr int kMaxOptionalPackages = 5;

// How many check boxes a launcher with `packageCount` packages shows.
[[nodiscard]] constexpr int OptionalPackageCount(int packageCount) {
    const int optional = packageCount - kFirstOptionalPackage;
    return optional < 0 ? 0 : (optional > kMaxOptionalPackages ? kMaxOptionalPackages : optional);
}

[[nodiscard]] unsigned SubPackagesDescriptionId(const RunModes& modes);

// ------------------------------------------------------------ Unpack page

// "... is extracting the installer database." for one package, the plural
// text for more.
[[nodiscard]] unsigned UnpackDescriptionId(int packageCount);

// Bottom of the status line (and top of the progress bar) in page pixels:
// a product name of 50 characters or more leaves room for a second line.
[[nodiscard]] constexpr int UnpackStatusBottom(std::size_t productNameLength) {
    return productNameLength >= 50 ? 134 : 115;
}

// `text` without its trademark signs (U+2122).
[[nodiscard]] std::wstring WithoutTrademarkSigns(std::wstring text);

// ------------------------------------------------------------ Finish page

// String ids of the Finish page; 0 for the detail paragraph means it stays
// empty.
struct FinishTexts {
    unsigned title = 0;
    unsigned message = 0; // formatted with the product name
    unsigned detail = 0;  // formatted with the product name; 0: empty
};

// The run succeeded when the error record's code is 0, reported or not.
[[nodiscard]] FinishTexts FinishTextsFor(const RunModes& modes, bool succeeded);

} // namespace wizard
