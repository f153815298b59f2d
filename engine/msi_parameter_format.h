// The parameter format of SQL statements on package databases: a text made
// of two-character items, "%s" for a string and "%d" for an integer, one per
// '?' of the SQL text, in order. Plain logic, no Windows Installer.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class ParameterKind {
    String,  // "%s"
    Integer, // "%d"
    Unknown, // any other pair: its record field stays null
};

// The items of `format`: one per whole pair of characters, so an odd last
// character is ignored. Empty for a null format or one shorter than two
// characters (the statement then runs without a parameter record).
[[nodiscard]] std::vector<ParameterKind> ParseParameterFormat(const wchar_t* format);

} // namespace engine
