/*
 * Pairs each tiling layout with its raw string by position: mainStack, value 3, matches "Main and
 * Stack", so both orders must agree.
 */
#pragma once

// The automatic tiling layouts.

#include "models/RawEnum.hpp"

namespace quillmar {

enum class Tiling {
    grid,
    columns,
    rows,
    mainStack,
    masterGrid,
    monocle,
    manual,
};

template <>
struct RawEnumTraits<Tiling> {
    static constexpr std::array<std::string_view, 7> rawValues{
        "Grid", "Columns", "Rows", "Main and Stack", "Master and Grid", "Monocle", "Manual",
    };
};

} // namespace quillmar
