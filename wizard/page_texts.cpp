/*
 * Maps run modes and counts to string ids, and makes small text edits for the pages. Each function
 * tests repair first, so a run with both /x and /f gets the repair text.
 */
#include "wizard/page_texts.h"

#include <algorithm>

#include "resources/string_ids.h"

namespace wizard {

using namespace string_ids;

unsigned WelcomeParagraphId(const RunModes& modes, unsigned newInstallTextId) {
    if (IsRepair(modes)) {
        return kStrWelcomeRepair;
    }
    if (IsUninstall(modes)) {
        return kStrWelcomeUninstall;
    }
    if (IsMaintenance(modes)) {
        return kStrWelcomeModify;
    }
    return newInstallTextId;
}

bool WelcomeShowsLanguageSelector(bool multiLanguage, const RunModes& modes) {
    // Switching the language of an installed product would leave it with two
    // languages: only a new installation offers the choice.
    return multiLanguage && IsNewInstall(modes);
}

unsigned SubPackagesDescriptionId(const RunModes& modes) {
    if (IsRepair(modes)) {
        return kStrSubPackagesRepair;
    }
    if (IsUninstall(modes)) {
        return kStrSubPackagesUninstall;
    }
    if (IsMaintenance(modes)) {
        return kStrSubPackagesModify;
    }
    return kStrSubPackagesInstall;
}

unsigned UnpackDescriptionId(int packageCount) {
    // Zero or one package both give the singular text.
    return packageCount > 1 ? kStrUnpackDescriptionMany : kStrUnpackDescriptionOne;
}

std::wstring WithoutTrademarkSigns(std::wstring text) {
    // The erase-remove idiom drops every U+2122, so a name with two signs loses both, and the
    // remaining characters keep their order.
    text.erase(std::remove(text.begin(), text.end(), L'\u2122'), text.end());
    return text;
}

FinishTexts FinishTextsFor(const RunModes& modes, bool succeeded) {
    FinishTexts texts;
    // The title depends on success alone; the mode chooses only the message and the detail.
    texts.title = succeeded ? kStrFinishTitleSucceeded : kStrFinishTitleAborted;
    if (IsRepair(modes)) {
        texts.message = succeeded ? kStrFinishRepaired : kStrFinishRepairInterrupted;
    } else if (IsUninstall(modes)) {
        texts.message = succeeded ? kStrFinishUninstalled : kStrFinishUninstallInterrupted;
        // Only the uninstall and new-installation modes ever get a detail paragraph, and only on
        // failure; repair and modify keep it at 0, which leaves it empty.
        texts.detail = succeeded ? 0 : kStrFinishNotModified;
    } else if (IsMaintenance(modes)) {
        texts.message = succeeded ? kStrFinishModified : kStrFinishModifyInterrupted;
    } else {
        texts.message = succeeded ? kStrFinishInstalled : kStrFinishInstallInterrupted;
        texts.detail = succeeded ? 0 : kStrFinishNotModifiedInstallLater;
    }
    return texts;
}

} // namespace wizard
