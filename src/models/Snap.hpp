#pragma once

// The snap positions a window can be sent to.

#include "models/RawEnum.hpp"
#include "models/Rect.hpp"

#include <optional>

namespace quillmar {

enum class Snap {
    left,
    right,
    top,
    bottom,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    leftThird,
    centerThird,
    rightThird,
    leftTwo,
    rightTwo,
    topThird,
    middleThird,
    bottomThird,
    maximize,
    center,
    restore,
};

template <>
struct RawEnumTraits<Snap> {
    static constexpr std::array<std::string_view, 19> rawValues{
        "Left Half",    "Right Half",      "Top Half",         "Bottom Half", "Top Left",
        "Top Right",    "Bottom Left",     "Bottom Right",     "Left Third",  "Center Third",
        "Right Third",  "Left Two Thirds", "Right Two Thirds", "Top Third",   "Middle Third",
        "Bottom Third", "Maximize",        "Center",           "Restore",
    };
};

// The part of the tiling area the position covers, as fractions (origin top-left, y downwards).
// None for `center` and `restore`, which keep the window's size or return it to a saved frame.
std::optional<Rect> unitRect(Snap snap);

} // namespace quillmar
