/*
 * Supplies the launcher's package-folder steps and the Unpack page's extraction job.
 * PackageFolderSteps prepares the protected base folder under the all-users application-data
 * folder, protects an existing package folder and its files, and deletes the folders of packages
 * whose product is not installed. PackageExtractionJob works in two calls. BuildList takes a
 * snapshot of each package's selection, file, transform need and cabinet size and keeps the
 * resulting list in items_. Run then extracts those items through ExtractPackage, reusing the
 * transformAllowed_ that BuildList computed. ExtractPackage is also called by the installer host
 * when it extracts a package again.
 */
#include "app/package_extraction.h"

#include <shlobj.h>

#include <optional>

#include "extract/cabinet_extractor.h"
#include "extract/extraction_plan.h"
#include "extract/package_files.h"
#include "launcher/setup_error.h"
#include "support/file_utilities.h"
#include "support/folder_security.h"
#include "support/text.h"
#include "wizard/wizard_dialog.h"

namespace extract {

namespace {

constexpr unsigned kReadingPackageString = 5; // "Reading contents of package %s"

// Creates or repairs a folder of the package cache (see
// PrepareProtectedFolder). For a folder that cannot be made safe, answers
// the record that ends the run: "Installation failed." with the Windows
// error.
std::optional<launcher::SetupError> Protect(const std::wstring& path) {
    // PrepareProtectedFolder can move an unsuitable entry aside and still succeed, so the move is
    // logged before the result is checked.
    const support::ProtectedFolderResult result = support::PrepareProtectedFolder(path);
    if (!result.movedAsideTo.empty()) {
        launcher::WriteLog(2,
                           L"KOV (c): %s was not a folder only administrators can change; "
                           L"moved aside to %s.\r\n",
                           path.c_str(), result.movedAsideTo.c_str());
    }
    if (result.ok()) {
        return std::nullopt;
    }
    launcher::WriteLog(1,
                       L"KOV (c): The folder %s cannot be protected against changes by other "
                       L"users (error %u).\r\n",
                       path.c_str(), static_cast<unsigned>(result.error));
    // The detail field carries the Windows error from the folder preparation.
    return launcher::SetupError{launcher::kCodeInstallationFailed, result.error, false};
}

class PackageFolderSteps final : public launcher::PackageFolders {
public:
    launcher::PreparedBaseFolder PrepareBaseFolder() override {
        // A zeroed MAX_PATH buffer, the size SHGetFolderPathW requires for its output.
        wchar_t base[MAX_PATH] = {};
        if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                      base))) {
            // Without it package folders would land in the current folder,
            // which anyone may have written to.
            launcher::WriteLog(1,
                               L"KOV (c): The all-users application data folder is unknown.\r\n");
            // Returns an empty folder together with the failure, the same shape as a failed
            // Protect below.
            return {support::FolderPath(), launcher::SetupError{launcher::kCodeInstallationFailed,
                                                                ERROR_PATH_NOT_FOUND, false}};
        }
        const std::wstring folder = std::wstring(base) + L"\\Tarsyn";
        std::optional<launcher::SetupError> failure = Protect(folder);
        if (failure) {
            return {support::FolderPath(), failure};
        }
        return {support::FolderPath(folder), std::nullopt};
    }

    std::optional<launcher::SetupError>
    PreparePackageFolder(const support::FolderPath& folder) override {
        const std::wstring path = folder.Text();
        // Only a folder that is plainly absent is skipped. Any other attribute failure, such as
        // access denied, still goes through Protect.
        if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetLastError() == ERROR_FILE_NOT_FOUND) {
            return std::nullopt; // made protected when the package is extracted
        }
        if (std::optional<launcher::SetupError> failure = Protect(path)) {
            return failure;
        }
        // What an earlier run (or someone else) left inside gets the same
        // protection, or goes.
        for (const std::wstring& file : support::FindFiles(folder, L"*")) {
            // A false result is logged as the file having been removed from the folder.
            if (!support::ProtectOrDeleteFile(file)) {
                launcher::WriteLog(3, L"KOV (c): Removed %s from the package folder.\r\n",
                                   file.c_str());
            }
        }
        return std::nullopt;
    }
    void DeletePackageFolders(const launcher::PackageRecords& packages, int firstPackage,
                              const launcher::InstalledProductQuery& products) override {
        // Starts at firstPackage, so the folders of earlier packages are left untouched.
        for (int i = firstPackage; i < static_cast<int>(packages.size()); ++i) {
            const launcher::PackageState& package = *packages.at(i);
            // Installed products keep their folder: the uninstall entry
            // points at the launcher copy in it and repairs read its .msi.
            if (products.IsProductInstalled(package)) {
                continue;
            }
            const support::FolderPath& folder = package.ExtractionFolder();
            // Packages that were never given a folder, or whose folder is already gone, are
            // skipped without a log line.
            if (folder.Empty() || !support::Exists(folder)) {
                continue;
            }
            const std::wstring text = folder.Text();
            launcher::WriteLog(3, L"KOV (c): Deleting MSI folder %s\r\n", text.c_str());
            // The "Deleted" line follows only a successful DeleteFolderTree; after a failure, only
            // the "Deleting" line is in the log.
            if (support::DeleteFolderTree(text)) {
                launcher::WriteLog(3, L"KOV (c): Deleted MSI folder %s\r\n", text.c_str());
            }
        }
    }
};

// Reports through `found` whether the package's cabinet resource exists, and returns its size in
// bytes, or 0 when it is absent.
std::uint32_t CabinetBytes(HMODULE module, const std::wstring& resource, bool& found) {
    HRSRC handle =
        ::FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(kPackageResourceType));
    found = handle != nullptr;
    return found ? ::SizeofResource(module, handle) : 0;
}

class PackageExtractionJob final : public wizard::ExtractionJob {
public:
    explicit PackageExtractionJob(launcher::CSetupApp& app) : app_(app) {}

    void BuildList(wizard::CWizardDialog& wizard) override {
        // Computed once here and reused by Run, so the extraction sees the wizard mode as it was
        // when the list was built.
        transformAllowed_ = wizard.IsNewInstall() || wizard.IsMaintenance();
        const launcher::SetupLanguage* language = app_.Languages().Selected();
        const bool writesTransform =
            language != nullptr && WritesLanguageTransform(app_.IsMultiLanguage(),
                                                           transformAllowed_, language->languageId);
        std::vector<PackageCandidate> candidates;
        for (int i = 0; i < app_.PackageCount(); ++i) {
            const launcher::PackageState& package = app_.Package(i);
            PackageCandidate candidate;
            candidate.selected = package.IsSelected();
            candidate.hasPackageFile = !package.PackageFile().empty();
            // Set only when the selected language writes a transform and the package already has a
            // file, has a transform pattern, and its product is not yet installed.
            candidate.newInstallNeedsTransform = writesTransform && candidate.hasPackageFile &&
                                                 !package.TransformPattern().empty() &&
                                                 !app_.Products().IsProductInstalled(package);
            candidate.resourceSize =
                CabinetBytes(app_.Module(), package.PackageResourceName(), candidate.resourceFound);
            candidates.push_back(candidate);
        }
        // The list is built from the snapshot and the repair flag, and is kept in items_ for Run.
        items_ = BuildExtractionList(candidates, wizard.IsRepair());
    }

    std::uint32_t Run(wizard::UnpackStatus& status, ExtractionProgressHandler& progress,
                      const std::atomic<bool>& cancel) override {
        return RunExtractionList(
            items_, progress, cancel,
            [&](int index) {
                // Each item is extracted with the live progress sink, the cancel flag and the
                // Unpack page's status.
                return ExtractPackage(app_, index, &progress, cancel, transformAllowed_, &status);
            },
            [](int level, const std::wstring& line) {
                // Log lines from the list runner go to the setup log, again as the argument of %s.
                launcher::WriteLog(level, L"%s", line.c_str());
            });
    }

private:
    launcher::CSetupApp& app_;
    std::vector<ExtractionItem> items_;
    bool transformAllowed_ = false;
};

} // namespace

std::unique_ptr<launcher::PackageFolders> MakePackageFolders() {
    return std::make_unique<PackageFolderSteps>();
}

std::unique_ptr<wizard::ExtractionJob> MakeExtractionJob(launcher::CSetupApp& app) {
    return std::make_unique<PackageExtractionJob>(app);
}

std::uint32_t ExtractPackage(launcher::CSetupApp& app, int index,
                             ZEDECabinetProgressCallbacks* sink, const std::atomic<bool>& cancel,
                             bool transformAllowed, wizard::UnpackStatus* status) {
    launcher::PackageState& package = app.Package(index);
    // An empty package file means the cabinet has not been extracted yet; a package that already
    // has a file only gets its transform.
    const bool extractCabinet = package.PackageFile().empty();
    // Once cancel is set, the log line and the status line are skipped, but ExtractPackageFiles
    // still runs and receives the cancel flag.
    if (extractCabinet && !cancel.load()) {
        launcher::WriteLog(2, L"KOV (c): Extracting resource: %s\r\n",
                           package.PackageResourceName().c_str());
        // Null when the installer host extracts a package again.
        if (status != nullptr) {
            status->SetStatusLine(
                launcher::LoadSetupString(kReadingPackageString, package.ProductName().c_str()));
        }
    }
    TransformRequest transform;
    const launcher::SetupLanguage* language = app.Languages().Selected();
    // Needs all three: a selected language, a transform pattern for this package, and
    // WritesLanguageTransform agreeing for this mode.
    if (language != nullptr && !package.TransformPattern().empty() &&
        WritesLanguageTransform(app.IsMultiLanguage(), transformAllowed, language->languageId)) {
        transform.write = true;
        transform.resourceName =
            support::Format(package.TransformPattern().c_str(), language->languageIdText.c_str());
        transform.language = static_cast<WORD>(language->languageId);
        transform.fileName = LanguageTransformFileName(language->transformSuffix);
    }
    const PackageFilesResult result =
        ExtractPackageFiles(package.PackageResourceName(), package.ExtractionFolder().Text(),
                            extractCabinet, sink, cancel, transform);
    // Record fields are overwritten only with non-empty results, so an extraction that yields
    // nothing keeps the earlier names.
    if (!result.packageFile.empty()) {
        package.SetPackageFile(result.packageFile);
    }
    if (!result.transformFile.empty()) {
        package.SetTransformFile(result.transformFile);
    }
    return result.code;
}

} // namespace extract
