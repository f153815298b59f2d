// packer.exe LAUNCHER MANIFEST OUTPUT
//
// Makes a finished setup: copies the launcher, adds the packages, transforms,
// names, codes and settings the manifest describes as resources, and puts
// the result at OUTPUT. Exit code 0 on success, 1 on any error (with a
// message on standard error that names the file and, where there is one,
// the manifest line), 2 on a usage error.
#include "tools/packer/launcher_image.h"
#include "tools/packer/manifest.h"
#include "tools/packer/packer_win.h"
#include "tools/packer/resource_plan.h"
#include "tools/transform/transform_writer.h"

#include <windows.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Console text goes out as UTF-16 on a console and as UTF-8 into pipes and
// files, so both a person and a calling program read it.
void Print(DWORD stream, const std::string& utf8) {
    HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = packer::Widen(utf8);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

int Fail(const std::string& message) {
    Print(STD_ERROR_HANDLE, "packer: " + message + "\n");
    return 1;
}

int Fail(const packer::ManifestError& error) {
    return Fail(error.Format());
}

// Multi-language setups that lack a transform the launcher's check (/v)
// asks for still pack, so such setups can be made on purpose; say so.
void WarnAboutMissingTransforms(const packer::Manifest& manifest, const std::string& file) {
    if (manifest.form != packer::LauncherForm::MultiLanguage) {
        return;
    }
    for (std::size_t i = 0; i < manifest.packages.size(); ++i) {
        for (const std::uint16_t language : {1031, 1034, 1036, 1041}) {
            bool found = false;
            for (const auto& transform : manifest.packages[i].transforms) {
                found = found || transform.language == language;
            }
            if (!found) {
                Print(STD_ERROR_HANDLE, "packer: warning: " + file + ":" +
                                            std::to_string(manifest.packages[i].line) +
                                            ": package " + std::to_string(i) +
                                            " has no transform " + std::to_string(language) + "\n");
            }
        }
    }
}

bool ReadManifest(const std::string& path, packer::Manifest& manifest,
                  packer::ManifestError& error) {
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!packer::ReadWholeFile(path, bytes, problem)) {
        error = {path, 0, problem};
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    return packer::ParseManifest(text, path, packer::FolderOf(path), manifest, error);
}

bool CollectFacts(const packer::Manifest& manifest, const std::string& file,
                  std::vector<packer::PackageFacts>& facts, packer::ManifestError& error) {
    for (const packer::PackageEntry& package : manifest.packages) {
        packer::PackageFacts read;
        std::string problem;
        if (!packer::ReadPackageFacts(package.msi.text, read, problem)) {
            error = {file, package.msi.line, problem};
            return false;
        }
        if (package.productName) {
            read.productName = package.productName->text;
        }
        if (package.productCode) {
            read.productCode = package.productCode->text;
        }
        if (package.packageCode) {
            read.packageCode = package.packageCode->text;
        }
        facts.push_back(std::move(read));
    }
    return true;
}

// Files named by the manifest are checked before anything is written, so a
// mistake is reported against its line.
bool CheckFilesReadable(const packer::Manifest& manifest, const std::string& file,
                        packer::ManifestError& error) {
    auto readable = [](const std::string& path) {
        HANDLE handle = CreateFileW(packer::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        CloseHandle(handle);
        return true;
    };
    auto check = [&](const std::string& path, int line, const char* what) {
        if (readable(path)) {
            return true;
        }
        error = {file, line, std::string("cannot read ") + what + " " + path};
        return false;
    };
    auto isCabinet = [&](const packer::LineValue& cabinet) {
        std::vector<std::uint8_t> bytes;
        std::string problem;
        if (packer::ReadWholeFile(cabinet.text, bytes, problem) && bytes.size() >= 4 &&
            bytes[0] == 'M' && bytes[1] == 'S' && bytes[2] == 'C' && bytes[3] == 'F') {
            return true;
        }
        error = {file, cabinet.line, cabinet.text + " is not a cabinet file"};
        return false;
    };
    for (const packer::PackageEntry& package : manifest.packages) {
        if (!check(package.msi.text, package.msi.line, "package") ||
            (package.cabinet && (!check(package.cabinet->text, package.cabinet->line, "cabinet") ||
                                 !isCabinet(*package.cabinet)))) {
            return false;
        }
        for (const auto& transform : package.transforms) {
            if (!check(transform.path, transform.line, "transform")) {
                return false;
            }
        }
    }
    return !manifest.icon || check(manifest.icon->text, manifest.icon->line, "icon");
}

// A launcher that already carries a signature cannot take resources: the
// signature would no longer match. Checked before any package is read.
bool CheckLauncher(const std::string& launcher, std::string& problem) {
    std::vector<std::uint8_t> image;
    if (!packer::ReadWholeFile(launcher, image, problem)) {
        return false;
    }
    const packer::LauncherImageCheck check = packer::CheckLauncherImage(image);
    problem = packer::LauncherImageProblem(check, launcher);
    return check == packer::LauncherImageCheck::Usable;
}

// Transforms generated from translated packages, in temporary files that
// go when the packer ends.
class GeneratedTransforms {
public:
    GeneratedTransforms() = default;
    GeneratedTransforms(const GeneratedTransforms&) = delete;
    GeneratedTransforms& operator=(const GeneratedTransforms&) = delete;
    ~GeneratedTransforms() {
        for (const std::wstring& file : files_) {
            DeleteFileW(file.c_str());
        }
    }

    // Makes the transform of every translated package in `manifest` and
    // names it in the entry instead of the package.
    bool Make(packer::Manifest& manifest, const std::string& file, packer::ManifestError& error) {
        for (std::size_t i = 0; i < manifest.packages.size(); ++i) {
            packer::PackageEntry& package = manifest.packages[i];
            for (packer::TransformEntry& entry : package.transforms) {
                if (!entry.translatedPackage) {
                    continue;
                }
                wchar_t folder[MAX_PATH + 1] = {};
                wchar_t temporary[MAX_PATH + 1] = {};
                if (GetTempPathW(MAX_PATH, folder) == 0 ||
                    GetTempFileNameW(folder, L"mst", 0, temporary) == 0) {
                    error = {file, entry.line, "cannot make a temporary file for the transform"};
                    return false;
                }
                files_.emplace_back(temporary);
                transform::TransformFacts facts;
                std::string problem;
                if (!transform::WriteTransform(packer::Widen(package.msi.text),
                                               packer::Widen(entry.path), temporary, {}, facts,
                                               problem)) {
                    error = {file, entry.line,
                             "cannot make the transform from " + package.msi.text + " to " +
                                 entry.path + ": " + problem};
                    return false;
                }
                Print(STD_OUTPUT_HANDLE, "packer: transform " + std::to_string(entry.language) +
                                             " of package " + std::to_string(i) + ": " +
                                             std::to_string(facts.size) + " bytes from " +
                                             entry.path + "\n");
                entry.path = packer::Narrow(temporary);
            }
        }
        return true;
    }

private:
    std::vector<std::wstring> files_;
};

int Run(const std::string& launcher, const std::string& manifestPath, const std::string& output) {
    if (std::string problem; !CheckLauncher(launcher, problem)) {
        return Fail(problem);
    }
    packer::Manifest manifest;
    packer::ManifestError error;
    if (!ReadManifest(manifestPath, manifest, error) ||
        !CheckFilesReadable(manifest, manifestPath, error)) {
        return Fail(error);
    }
    GeneratedTransforms generated;
    if (!generated.Make(manifest, manifestPath, error)) {
        return Fail(error);
    }
    std::vector<packer::PackageFacts> facts;
    std::vector<packer::PlannedResource> plan;
    if (!CollectFacts(manifest, manifestPath, facts, error) ||
        !packer::PlanResources(manifest, facts, manifestPath, plan, error)) {
        return Fail(error);
    }
    if (manifest.icon) {
        std::vector<std::uint8_t> ico;
        std::string problem;
        if (!packer::ReadWholeFile(manifest.icon->text, ico, problem) ||
            !packer::PlanIcon(ico, plan, problem)) {
            return Fail(packer::ManifestError{manifestPath, manifest.icon->line, problem});
        }
    }
    WarnAboutMissingTransforms(manifest, manifestPath);
    std::vector<packer::PackageCabinetSource> cabinets;
    for (const packer::PackageEntry& package : manifest.packages) {
        cabinets.push_back({package.msi.text, package.cabinet ? package.cabinet->text : ""});
    }
    std::string problem;
    if (!packer::WriteLauncher(launcher, output, plan, cabinets, problem)) {
        return Fail(problem);
    }
    Print(STD_OUTPUT_HANDLE, "packer: wrote " + output + " with " +
                                 std::to_string(manifest.packages.size()) + " package(s)\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        Print(STD_ERROR_HANDLE, "usage: packer LAUNCHER.exe MANIFEST OUTPUT.exe\n"
                                "Adds the packages a manifest describes to a copy of the "
                                "launcher and writes the finished setup to OUTPUT.exe.\n");
        return 2;
    }
    // Packages are held in memory while the resources are written; a set too
    // large for the address space ends here, after the temporary copy has
    // been removed by the unwinding.
    try {
        return Run(packer::Narrow(argv[1]), packer::Narrow(argv[2]), packer::Narrow(argv[3]));
    } catch (const std::bad_alloc&) {
        return Fail("out of memory: the packages are too large to pack in one setup");
    }
}
