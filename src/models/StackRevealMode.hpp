#pragma once

// Along which edge the windows of a stack stay visible.

#include "models/RawEnum.hpp"

namespace quillmar {

enum class StackRevealMode {
    automatic, // stored as "Automatic"
    top,
    left,
};

template <>
struct RawEnumTraits<StackRevealMode> {
    static constexpr std::array<std::string_view, 3> rawValues{"Automatic", "Title bars", "Left edges"};
};

} // namespace quillmar
