// A scratch folder for configuration-file tests, removed afterwards. On
// Windows its name holds a non-ASCII character, so that opening by a wide
// path is exercised.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace config_test {

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::wstring name = L"config-test-";
#ifdef _WIN32
        name += L"\u00e9-";
#endif
        for (const char c : std::string(info->name())) {
            name += (c == '/' ? L'_' : static_cast<wchar_t>(c));
        }
        folder_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Full path of `name` in the folder, as the readers take it.
    [[nodiscard]] std::wstring PathOf(const std::wstring& name) const {
        return (folder_ / name).wstring();
    }
    std::wstring Write(const std::wstring& name, std::string_view bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return PathOf(name);
    }
    [[nodiscard]] std::string Read(const std::wstring& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_;
};

} // namespace config_test
