// What the wizard needs from the application object: the package records,
// the parsed command line, the language table with every text, the error
// record with its report, the setup log and the message pump. The
// application object implements it; tests implement it with fixtures.
// Free of Win32.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/command_line.h"
#include "launcher/language_table.h"
#include "launcher/package_state.h"
#include "launcher/setup_error.h"

namespace wizard {

class WizardContext {
public:
    virtual ~WizardContext() = default;

    [[nodiscard]] virtual const launcher::CSetupAppCommandLineInfo& CommandLine() const = 0;
    // The table stays the same object for the whole run; the wizard selects
    // languages in it when the user switches.
    [[nodiscard]] virtual launcher::LanguageTable& Languages() = 0;
    // The launcher carries the language transforms and offers a choice.
    [[nodiscard]] virtual bool IsMultiLanguage() const = 0;
    // The master product's name (the PRODUCT_NAME_0 resource), for titles.
    [[nodiscard]] virtual std::wstring ProductName() const = 0;

    [[nodiscard]] virtual int PackageCount() const = 0;
    // `index` in [0, PackageCount()).
    [[nodiscard]] virtual launcher::PackageState& Package(int index) = 0;
    // Asks the installer afresh whether the product of package `index` is
    // registered as installed.
    [[nodiscard]] virtual bool IsProductInstalled(int index) const = 0;

    // The error record. Workers store through SetSetupResult from their own
    // thread; everything else runs on the UI thread.
    [[nodiscard]] virtual launcher::SetupError Error() const = 0;
    virtual void SetError(const launcher::SetupError& error) = 0;
    // Code stored with detail 0, not yet reported.
    virtual void SetSetupResult(std::uint32_t code) = 0;
    // Logs the pending failure and, unless the UI level forbids message
    // boxes, shows it; the record becomes reported.
    virtual void ReportSetupError() = 0;

    // One setup-log line, complete with its "KOV (c): " prefix and "\r\n",
    // at level 1, 2 or 3.
    virtual void WriteLog(int level, const std::wstring& line) = 0;

    // Takes one message from the UI thread's queue (waiting for one) and
    // dispatches it; false when it was the quit message, which is consumed.
    [[nodiscard]] virtual bool PumpMessage() = 0;
};

} // namespace wizard
