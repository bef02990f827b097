#pragma once

// A key combination. Equality and hashing ignore the label, so the same keys shown differently
// still count as one binding.

#include "models/HashCombine.hpp"

#include <cstdint>
#include <string>

namespace quillmar {

// The modifier bits shortcuts are saved with.
namespace ShortcutModifier {
inline constexpr std::uint32_t command = 0x100;
inline constexpr std::uint32_t shift = 0x200;
inline constexpr std::uint32_t option = 0x800;
inline constexpr std::uint32_t control = 0x1000;
} // namespace ShortcutModifier

struct Shortcut {
    std::uint32_t key = 0;       // virtual key code
    std::uint32_t modifiers = 0; // command 0x100, shift 0x200, option 0x800, control 0x1000
    std::string label{};         // such as "⌃⌥P"

    friend bool operator==(const Shortcut& a, const Shortcut& b) {
        return a.key == b.key && a.modifiers == b.modifiers;
    }
};

} // namespace quillmar

template <>
struct std::hash<quillmar::Shortcut> {
    std::size_t operator()(const quillmar::Shortcut& shortcut) const noexcept {
        std::size_t seed = 0;
        quillmar::hashCombine(seed, shortcut.key);
        quillmar::hashCombine(seed, shortcut.modifiers);
        return seed;
    }
};
