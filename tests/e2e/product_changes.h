// The installed-state changes a product watcher saw during a launcher run,
// and how the flicker of one installer call is told from real calls. Free
// of Windows so that the rule has a host table of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quiet_e2e {

// One change as seen: "+<file>" when a product appeared, "-<file>" when it
// went, and when it was seen (milliseconds on a steady clock).
struct ProductChange {
    std::string change;
    std::uint64_t atMs = 0;
};

// How long a flicker of the registration lasts at most, in milliseconds.
// Within one installer call Windows Installer may rewrite a product's
// registration, so a product shows as absent, present, absent while it is
// removed (and the reverse while it is installed). Under Wine such a
// flicker spanned 10 to 26 ms from its first change to the last, and up to
// 92 ms on a loaded machine. A real removal, reinstallation and removal of
// one product holds a whole installer call between its changes and spans
// more: an installation of a recorder package took 50 to 350 ms, a removal
// at least 50 ms. Neither Windows nor Wine marks where one installer call
// ends, so time is what tells them apart.
inline constexpr std::uint64_t kFlickerMs = 100;

// The changes without flicker: "+x -x +x" becomes "+x" (and "-x +x -x"
// becomes "-x") when the three changes follow one another directly and fall
// within `flickerMs`; repeated until none is left. The same pattern spread
// over more time is a real sequence of installer calls (a removal, a
// reinstallation, a removal) and stays.
inline std::vector<std::string> WithoutFlicker(std::vector<ProductChange> changes,
                                               std::uint64_t flickerMs = kFlickerMs) {
    const auto sameProduct = [](const ProductChange& a, const ProductChange& b) {
        return a.change.substr(1) == b.change.substr(1);
    };
    for (std::size_t i = 0; i + 2 < changes.size();) {
        const ProductChange& first = changes[i];
        const ProductChange& undo = changes[i + 1];
        const ProductChange& redo = changes[i + 2];
        if (first.change == redo.change && undo.change != first.change &&
            sameProduct(first, undo) && redo.atMs - first.atMs <= flickerMs) {
            changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          changes.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            i = i > 0 ? i - 1 : 0;
        } else {
            ++i;
        }
    }
    std::vector<std::string> result;
    result.reserve(changes.size());
    for (const ProductChange& change : changes) {
        result.push_back(change.change);
    }
    return result;
}

} // namespace quiet_e2e
