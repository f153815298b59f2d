// maketransform.exe BASE.msi CHANGED.msi OUTPUT.mst [/validate=N] [/suppress=N]
//
// Writes the difference between two packages as a Windows Installer
// transform, for example to give setup.exe with TRANSFORMS=OUTPUT.mst or to
// ship a translation. /validate= and /suppress= replace the transform's
// validation flags (default 2: the product code must match) and its
// suppressed errors (default 0; the code-page change is always suppressed
// when the two packages have different code pages); N is decimal or 0x-hex.
// Exit code 0 on success (a line with the transform's size and contents on
// standard output), 1 when the transform cannot be made (the reason on
// standard error), 2 on a usage error.
#include "tools/transform/transform_writer.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Print(DWORD stream, const std::string& text) {
    HANDLE handle = ::GetStdHandle(stream);
    DWORD written = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

bool ParseFlags(const wchar_t* text, std::uint16_t& flags) {
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text, &end, 0);
    if (end == text || *end != L'\0' || value > 0xFFFF) {
        return false;
    }
    flags = static_cast<std::uint16_t>(value);
    return true;
}

int Usage() {
    Print(STD_ERROR_HANDLE,
          "usage: maketransform BASE.msi CHANGED.msi OUTPUT.mst [/validate=N] [/suppress=N]\n"
          "Writes the changes from BASE.msi to CHANGED.msi as a transform.\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    transform::TransformOptions options;
    std::wstring files[3];
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument.rfind(L"/validate=", 0) == 0) {
            if (!ParseFlags(argv[i] + 10, options.validation)) {
                return Usage();
            }
        } else if (argument.rfind(L"/suppress=", 0) == 0) {
            if (!ParseFlags(argv[i] + 10, options.suppressedErrors)) {
                return Usage();
            }
        } else if (fileCount < 3) {
            files[fileCount++] = argument;
        } else {
            return Usage();
        }
    }
    if (fileCount != 3) {
        return Usage();
    }
    transform::TransformFacts facts;
    std::string problem;
    if (!transform::WriteTransform(files[0], files[1], files[2], options, facts, problem)) {
        Print(STD_ERROR_HANDLE, "maketransform: " + problem + "\n");
        return 1;
    }
    Print(STD_OUTPUT_HANDLE, "maketransform: " + std::to_string(facts.size) + " bytes, code page " +
                                 std::to_string(facts.codePage) + ", " +
                                 std::to_string(facts.tablesChanged) + " table(s) changed, " +
                                 std::to_string(facts.tablesAdded) + " added, " +
                                 std::to_string(facts.rowsInserted) + " row(s) inserted, " +
                                 std::to_string(facts.rowsUpdated) + " updated, " +
                                 std::to_string(facts.rowsDeleted) + " deleted\n");
    return 0;
}
