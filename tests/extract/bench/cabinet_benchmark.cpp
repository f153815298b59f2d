// Cabinet extraction benchmark (run by run-benchmark.sh, not a test).
//
//   cabinet_benchmark embed OUT.exe CABINET   copy of this program carrying
//                                             CABINET as package resource
//                                             PACKAGE_0 (length prefix first)
//   cabinet_benchmark run FOLDER              extracts PACKAGE_0 into FOLDER
//
// "run" prints the extraction time in seconds and the private bytes above
// the level before the extraction started (peak, sampled on every read).
#include <windows.h>

#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "extract/cabinet_extractor.h"

namespace {

// When GetProcessMemoryInfo fails, the counters stay zeroed and the function returns 0.
std::size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(),
                           reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    // Private bytes; PagefileUsage where the system leaves PrivateUsage at 0.
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

// Ignores progress and samples private bytes on every read, keeping the largest value seen in
// peak.
class PeakSampler final : public extract::ZEDECabinetProgressCallbacks {
public:
    void OnProgressPercent(unsigned) override {}
    void OnBytesRead(std::uint32_t) override {
        const std::size_t now = PrivateBytes();
        peak = now > peak ? now : peak;
    }
    int GetProgressRange() override { return 30; }
    std::size_t peak = 0;
};

// Writes the bytes unchanged to the standard output handle; the result of WriteFile is ignored.
void Print(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

// Returns 2 when the program cannot be copied, 3 when the resource update fails, and 0 on success.
int Embed(const wchar_t* output, const wchar_t* cabinetPath) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!::CopyFileW(self, output, FALSE)) {
        return 2;
    }
    std::ifstream in(cabinetPath, std::ios::binary);
    // Four placeholder bytes for the length prefix; the cabinet bytes follow them, and an
    // unreadable cabinet leaves the length at 0.
    std::vector<char> bytes(4);
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - 4);
    // Byte i gets bits 8*i to 8*i+7, least significant first; for example, a 1000-byte cabinet
    // gives E8 03 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(length >> (8 * i));
    }
    HANDLE update = ::BeginUpdateResourceW(output, FALSE);
    if (update == nullptr ||
        !::UpdateResourceW(update, MAKEINTRESOURCEW(extract::kPackageResourceType), L"PACKAGE_0",
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), bytes.data(),
                           static_cast<DWORD>(bytes.size())) ||
        !::EndUpdateResourceW(update, FALSE)) {
        return 3;
    }
    return 0;
}

int Run(const wchar_t* folder) {
    ::CreateDirectoryW(folder, nullptr);
    // The baseline is taken before the extractor exists. Peak starts at the baseline, so the
    // unsigned peak minus idle cannot wrap.
    const std::size_t idle = PrivateBytes();
    PeakSampler sampler;
    sampler.peak = idle;
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    bool extracted = false;
    {
        extract::CabinetExtractor extractor(L"Package.cab", L"PACKAGE_0", folder);
        extracted = extractor.Extract(&sampler);
    }
    ::QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    char line[256];
    std::snprintf(line, sizeof line,
                  "extracted=%d seconds=%.3f idle_private=%zu peak_above_idle=%zu\n",
                  extracted ? 1 : 0, seconds, idle, sampler.peak - idle);
    Print(line);
    return extracted ? 0 : 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    // Accepts only "embed OUT CABINET" (argc 4) or "run FOLDER" (argc 3); anything else prints the
    // usage line and returns 2.
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argc == 4 && std::wstring(argv[1]) == L"embed") {
        return Embed(argv[2], argv[3]);
    }
    if (argc == 3 && std::wstring(argv[1]) == L"run") {
        return Run(argv[2]);
    }
    Print("usage: cabinet_benchmark embed OUT.exe CABINET | run FOLDER\n");
    return 2;
}
